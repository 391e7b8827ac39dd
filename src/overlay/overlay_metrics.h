// The overlay's sizes in the window's pixels at a display scale (its DPI / 96): the compass and the
// toolbar lay themselves out from one set, so that the compass keeps its place above the toolbar.
#pragma once

#include <cmath>

namespace orvik {

struct OverlayMetrics {
  float scale = 1.0f;

  // Whole pixels, so that the windows and buttons stand on the pixel grid at every scale.
  float Pixels(float at96) const { return std::round(at96 * scale); }
  // Lengths drawn inside a control (radii, line widths): not rounded.
  float Length(float at96) const { return at96 * scale; }

  float ButtonWidth() const { return Pixels(22.0f); }
  float ButtonHeight() const { return Pixels(18.0f); }
  float ButtonGap() const { return Pixels(4.0f); }
  float ToolbarPaddingX() const { return Pixels(6.0f); }
  float ToolbarPaddingY() const { return Pixels(2.0f); }
  float ToolbarSpacingX() const { return Pixels(4.0f); }
  float ToolbarSpacingY() const { return Pixels(2.0f); }
  // The buttons and their margins fill the strip exactly: 22 at 96 DPI.
  float ToolbarHeight() const { return ButtonHeight() + 2.0f * ToolbarPaddingY(); }

  // Even, so that the centre falls on a whole pixel as the pointer's positions do.
  float CompassSize() const { return 2.0f * Pixels(46.0f); }
  float CompassGap() const { return Pixels(10.0f); }  // to the right edge, above and below
  // The compass shows only in a client area taller than this: 134 at 96 DPI.
  float CompassLeastHeight() const { return ToolbarHeight() + CompassSize() + 2.0f * CompassGap(); }
};

}  // namespace orvik
