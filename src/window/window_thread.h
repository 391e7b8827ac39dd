// The thread that owns one float window and its content window, from creation to the end of the
// message loop.
#pragma once

#include <windows.h>

#include <memory>

#include "unique_handle.h"
#include "window_host.h"

namespace orvik {

// The creating side's handle on a running window thread. Closing it leaves the thread running.
class WindowThread {
 public:
  explicit WindowThread(UniqueHandle handle) : handle_(std::move(handle)) {}
  HANDLE Handle() const { return handle_.Get(); }

 private:
  UniqueHandle handle_;
};

// Runs the window's life (window_lifecycle.h) with the system's windows: settings, placement, the
// float window, the report through `readyEvent`, and the message loop until the float window is
// destroyed. 1 when the window was not created (or nobody waited for it any more), 0 after the loop.
DWORD WindowThreadMain(std::shared_ptr<WindowThreadParams> params);

}  // namespace orvik
