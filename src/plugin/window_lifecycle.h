// One window's life on its own thread, the same on Windows and in the native test host: load its
// settings, place it, make it, report, run until it is destroyed, mark it closed, give its slot back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/placement.h"
#include "plugin/settings.h"
#include "plugin/window_host.h"
#include "plugin/window_state.h"

namespace orvik {

// What the float window is made with.
struct WindowOpening {
  WindowId id = 0;
  // The record the thread holds until it ends; null when the game had destroyed the id already.
  WindowState* state = nullptr;
  std::u16string title;
  CreationGeometry geometry;
  bool maximized = false;  // made maximised at once from its restored rectangle
};

// The platform's part of the life: the system's windows on Windows, a stand-in in the native tests.
// Every call comes from the window's own thread, in the order they are listed.
class WindowPlatform {
 public:
  virtual ~WindowPlatform() = default;
  // The monitors as they are now, and the frame the window will have, for the placement rule.
  virtual const MonitorLayout& Monitors() = 0;
  virtual FrameMetrics Frame() = 0;
  // Makes the float window (not shown yet); false when it could not be made.
  virtual bool Create(const WindowOpening& opening) = 0;
  // The window was made, but nobody waits for it any more: it goes, unsaved. Nothing follows.
  virtual void Discard() = 0;
  // Finishes the window and shows it. Only a window whose id is still `registered` to its record
  // gets the content window that frames draw into.
  virtual void Show(bool registered) = 0;
  // Runs the window until it is destroyed; a close on the way saves through SaveOnClose.
  virtual void RunUntilDestroyed() = 0;
};

// The whole life: 1 when the window was not made (or nobody waited for it any more), 0 after it ran.
int RunWindowLife(std::shared_ptr<WindowThreadParams> params, WindowPlatform& platform);

// The close of a float window: the record's settings saved to its slot's file with the placement the
// window has now, the release of each press the game holds queued, and the record marked closed.
void SaveOnClose(WindowState& state, const SavedPlacement& placement);

}  // namespace orvik
