// The placement rule. Sums are taken in 64 bits and clamped to the 32-bit screen range: a settings
// file may hold any 32-bit value, and no edge may wrap around.
#include "plugin/placement.h"

#include <algorithm>
#include <limits>

namespace orvik {
namespace {

int32_t ToScreen(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

ScreenRect RectAt(int64_t x, int64_t y, int64_t width, int64_t height) {
  return {ToScreen(x), ToScreen(y), ToScreen(x + width), ToScreen(y + height)};
}

// Along one axis: the size cut to the room from `from` to `to`, and the window moved as little as
// needed to lie within it (to its start when the room is none at all).
void FitInto(int64_t& position, int64_t& size, int64_t from, int64_t to) {
  size = std::max<int64_t>(1, std::min(size, to - from));
  position = std::max(from, std::min(position, to - size));
}

}  // namespace

CreationGeometry PlaceWindow(const SettingsValues& settings, int32_t requestedWidth, int32_t requestedHeight,
                             const FrameMetrics& frame, const MonitorLayout& monitors) {
  const struct {
    int32_t x, y, width, height;
  } saved{settings.windowX, settings.windowY, settings.windowWidth, settings.windowHeight};
  CreationGeometry geometry;
  geometry.width = saved.width > 0 ? saved.width : requestedWidth;
  geometry.height = saved.height > 0 ? saved.height : requestedHeight;
  if (saved.x == kNoSavedPosition && saved.y == kNoSavedPosition) {
    geometry.systemPlaces = true;
    return geometry;
  }
  if (saved.x == kParkedMinimized && saved.y == kParkedMinimized) {
    // Neither the place nor the size of a minimised window says anything about the player's window.
    geometry.systemPlaces = true;
    geometry.width = requestedWidth;
    geometry.height = requestedHeight;
    return geometry;
  }

  // The caption without the borders: a window closed maximised on a monitor that is gone reaches
  // into its neighbour only by its border. A window of no width (the game asked for none and the file
  // has none) is checked as one pixel wide: the system makes it its smallest size from that corner.
  const int64_t checkedWidth = std::max<int64_t>(1, geometry.width);
  const int64_t checkedHeight = std::max<int64_t>(1, geometry.height);
  ScreenRect dragStrip;
  if (frame.borderless) {
    const int64_t toolbar = std::min<int64_t>(kToolbarHeightAt96, checkedHeight);
    dragStrip = RectAt(saved.x, int64_t{saved.y} + checkedHeight - toolbar, checkedWidth, toolbar);
  } else {
    const int64_t border = std::clamp<int64_t>(frame.border, 0, (checkedWidth - 1) / 2);
    const int64_t caption = std::max<int64_t>(1, frame.caption);
    dragStrip = RectAt(int64_t{saved.x} + border, int64_t{saved.y} + border, checkedWidth - 2 * border, caption);
  }
  if (monitors.Overlapping(dragStrip)) {
    geometry.x = saved.x;
    geometry.y = saved.y;
    return geometry;
  }

  // Its monitor is gone (unplugged, or its resolution lowered): onto the nearest one, as near to the
  // old place as the work area allows, and no larger than it.
  const ScreenRect work = monitors.Nearest(RectAt(saved.x, saved.y, checkedWidth, checkedHeight)).work;
  int64_t x = saved.x, y = saved.y, width = geometry.width, height = geometry.height;
  FitInto(x, width, work.left, work.right);
  FitInto(y, height, work.top, work.bottom);
  geometry.x = ToScreen(x);
  geometry.y = ToScreen(y);
  geometry.width = ToScreen(width);
  geometry.height = ToScreen(height);
  return geometry;
}

}  // namespace orvik
