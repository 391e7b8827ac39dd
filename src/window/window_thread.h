// The thread that owns one float window and its content window, from creation to the end of the
// message loop.
#pragma once

#include <windows.h>

#include <memory>

#include "plugin/window_host.h"

namespace orvik {

// The creating side's handle on a running window thread, owned through WindowThreadHandle, whose
// closer closes it. Closing it leaves the thread running.
struct WindowThread {
  HANDLE handle = nullptr;
};

// Runs the window's life (window_lifecycle.h) with the system's windows: settings, placement, the
// float window, the report through `readyEvent`, and the message loop until the float window is
// destroyed. 1 when the window was not created (or nobody waited for it any more), 0 after the loop.
DWORD WindowThreadMain(std::shared_ptr<WindowThreadParams> params);

}  // namespace orvik
