// Where a float window opens: its saved restored rectangle while the strip it is dragged by is on a
// monitor that exists now, else moved onto the nearest monitor's work area and shrunk to fit it there.
#pragma once

#include <cstdint>
#include <optional>

#include "plugin/settings_keys.h"

namespace orvik {

// A rectangle in screen pixels; right and bottom lie just outside it.
struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct MonitorAreas {
  ScreenRect monitor;
  ScreenRect work;  // without the taskbar and other docked bars
};

// The monitors as they are now; on Windows the system's MonitorFromRect answers.
class MonitorLayout {
 public:
  virtual ~MonitorLayout() = default;
  // The monitor that `rect` overlaps most; none when it overlaps no monitor.
  virtual std::optional<MonitorAreas> Overlapping(const ScreenRect& rect) const = 0;
  // The monitor nearest to `rect` (one that overlaps it, when there is one).
  virtual MonitorAreas Nearest(const ScreenRect& rect) const = 0;
};

// The position a file without one leaves in the settings; any other position was saved, negative
// ones included (monitors left of or above the primary one have negative coordinates).
inline constexpr int32_t kNoSavedPosition = -1;
// What older files hold after a close while minimised: the corner where the system parks minimised
// windows, with the size of the minimised title bar.
inline constexpr int32_t kParkedMinimized = -32000;

// The frame of an overlapped window: its resize border all round (which the player cannot grab the
// window by) and the caption below the top border (which the player drags it by). A borderless window
// has neither: the player drags it by the toolbar along the bottom of its client area.
struct FrameMetrics {
  int32_t border = 0;
  int32_t caption = 0;
  bool borderless = false;
};

// The toolbar's height at 96 DPI, as the overlay lays it out: at every larger scale the toolbar is
// taller, so this strip at a borderless window's bottom always lies within it.
inline constexpr int32_t kToolbarHeightAt96 = 22;

struct CreationGeometry {
  bool systemPlaces = false;  // the position is the system's choice (x and y are then 0)
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// From the settings' windowX, windowY, windowWidth and windowHeight. Sizes of zero or less fall back
// to the requested size. A saved position stays when some of what the player drags the window by
// (the caption, or a borderless window's toolbar) lies on a monitor.
CreationGeometry PlaceWindow(const SettingsValues& saved, int32_t requestedWidth, int32_t requestedHeight,
                             const FrameMetrics& frame, const MonitorLayout& monitors);

}  // namespace orvik
