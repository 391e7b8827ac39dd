// The float window's placement as the system sees it: the monitors that exist now, the title bar's
// height, and the restored rectangle and maximised state that a close saves.
#pragma once

#include <windows.h>

#include "plugin/placement.h"
#include "plugin/settings.h"

namespace orvik {

// MonitorFromRect and GetMonitorInfoW.
class SystemMonitors final : public MonitorLayout {
 public:
  std::optional<MonitorAreas> Overlapping(const ScreenRect& rect) const override;
  MonitorAreas Nearest(const ScreenRect& rect) const override;
};

// Resize border and caption of an overlapped window, as the system draws them.
FrameMetrics OverlappedFrame();

// Where and how large the window stands when restored, in screen coordinates, also while it is
// minimised or maximised; and whether it is (or, minimised, would come back) maximised.
SavedPlacement PlacementToSave(HWND window);
// Sets the restored rectangle (screen coordinates) without moving a minimised or maximised window; a
// minimised one comes back maximised when `maximized` says so.
void KeepRestoredPlacement(HWND window, const ScreenRect& restored, bool maximized);

}  // namespace orvik
