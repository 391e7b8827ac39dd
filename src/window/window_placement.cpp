// The system's side of the placement rule, and the placement a close saves. The rule itself
// (placement.cpp) is portable; this file only asks the system about monitors, frames and the window.
#include "window/window_placement.h"

namespace orvik {
namespace {

RECT ToRect(const ScreenRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
ScreenRect FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

std::optional<MonitorAreas> AreasOf(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
  return MonitorAreas{FromRect(info.rcMonitor), FromRect(info.rcWork)};
}

}  // namespace

std::optional<MonitorAreas> SystemMonitors::Overlapping(const ScreenRect& rect) const {
  const RECT area = ToRect(rect);
  return AreasOf(MonitorFromRect(&area, MONITOR_DEFAULTTONULL));
}

MonitorAreas SystemMonitors::Nearest(const ScreenRect& rect) const {
  const RECT area = ToRect(rect);
  if (std::optional<MonitorAreas> nearest = AreasOf(MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST))) {
    return *nearest;
  }
  // No monitor information at all: the primary screen as the system metrics give it.
  const ScreenRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return {screen, screen};
}

FrameMetrics OverlappedFrame() {
  return {GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER), GetSystemMetrics(SM_CYCAPTION)};
}

namespace {

// A top-level window's restored rectangle is in workspace coordinates, which start at the top left of
// its monitor's work area; the file and the record keep screen coordinates. The offset from the one to
// the other.
POINT WorkspaceOffset(HWND window) {
  if ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0) return POINT{0, 0};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return POINT{0, 0};
  return POINT{info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top};
}

}  // namespace

SavedPlacement PlacementToSave(HWND window) {
  SavedPlacement saved;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return saved;
  RECT restored = placement.rcNormalPosition;
  const POINT offset = WorkspaceOffset(window);
  OffsetRect(&restored, offset.x, offset.y);
  saved.restored = FromRect(restored);
  saved.maximized = IsZoomed(window) || (IsIconic(window) && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
  return saved;
}

void KeepRestoredPlacement(HWND window, const ScreenRect& restored, bool maximized) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return;
  const POINT offset = WorkspaceOffset(window);
  placement.rcNormalPosition = ToRect(restored);
  OffsetRect(&placement.rcNormalPosition, -offset.x, -offset.y);
  placement.flags = maximized && IsIconic(window) ? WPF_RESTORETOMAXIMIZED : 0;
  // As it stands: minimised stays minimised, and nothing activates it.
  placement.showCmd = IsIconic(window) ? SW_SHOWMINNOACTIVE : SW_SHOWNA;
  SetWindowPlacement(window, &placement);
}

}  // namespace orvik
