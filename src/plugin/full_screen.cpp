// The full-screen rules, on monitor layouts as data so that unplugged monitors can be tested anywhere.
#include "plugin/full_screen.h"

#include <cstdint>

namespace orvik {
namespace {

bool SameRect(const ScreenRect& a, const ScreenRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Where the placement rule would open a window of this outer rectangle now.
ScreenRect PlacedByTheRule(const ScreenRect& outer, const ScreenRect& workNow, const FrameMetrics& frame,
                           const MonitorLayout& monitors) {
  SettingsValues place;
  place.windowX = outer.left;
  place.windowY = outer.top;
  place.windowWidth = static_cast<int32_t>(int64_t{outer.right} - outer.left);
  place.windowHeight = static_cast<int32_t>(int64_t{outer.bottom} - outer.top);
  CreationGeometry geometry = PlaceWindow(place, place.windowWidth, place.windowHeight, frame, monitors);
  if (geometry.systemPlaces) {  // a rectangle that happened to read as "no saved position"
    geometry.x = workNow.left;
    geometry.y = workNow.top;
  }
  return ScreenRect{geometry.x, geometry.y, static_cast<int32_t>(int64_t{geometry.x} + geometry.width),
                    static_cast<int32_t>(int64_t{geometry.y} + geometry.height)};
}

}  // namespace

ScreenRect FullScreenArea(const ScreenRect& window, const MonitorLayout& monitors) {
  return monitors.Nearest(window).monitor;
}

ScreenRect ReturnFromFullScreen(const FullScreenReturn& entry, const ScreenRect& coveredNow, const FrameMetrics& frame,
                                const MonitorLayout& monitors) {
  const MonitorAreas now = monitors.Nearest(coveredNow);
  if (SameRect(now.work, entry.work)) return entry.outer;  // its monitor is still there
  if (entry.saved.maximized) {
    const ScreenRect& o = entry.outer;
    const ScreenRect& w = entry.work;
    return ScreenRect{now.work.left + (o.left - w.left), now.work.top + (o.top - w.top),
                      now.work.right + (o.right - w.right), now.work.bottom + (o.bottom - w.bottom)};
  }
  return PlacedByTheRule(entry.outer, now.work, frame, monitors);
}

ScreenRect RestoredAfterFullScreen(const FullScreenReturn& entry, const ScreenRect& coveredNow,
                                   const FrameMetrics& frame, const MonitorLayout& monitors) {
  if (!entry.saved.maximized) return ReturnFromFullScreen(entry, coveredNow, frame, monitors);
  const MonitorAreas now = monitors.Nearest(coveredNow);
  if (SameRect(now.work, entry.work)) return entry.saved.restored;
  return PlacedByTheRule(entry.saved.restored, now.work, frame, monitors);
}

}  // namespace orvik
