// The placement rule against the virtual screen. Sums are taken in 64 bits: a settings file may hold
// any 32-bit value, and the bounds must not wrap around.
#include "placement.h"

namespace orvik {

bool SavedPositionFits(int32_t windowX, int32_t windowY, int32_t windowWidth, const ScreenArea& screen) {
  const int64_t x = windowX;
  const int64_t y = windowY;
  if (x > int64_t{screen.x} + screen.width - kHorizontalPlacementMargin) return false;
  if (x < int64_t{screen.x} - windowWidth + kHorizontalPlacementMargin) return false;
  if (y < screen.y) return false;
  if (y > int64_t{screen.y} + screen.height - kVerticalPlacementMargin) return false;
  return true;
}

CreationGeometry ChooseCreationGeometry(int32_t windowX, int32_t windowY, int32_t windowWidth,
                                        int32_t windowHeight, int32_t requestedWidth,
                                        int32_t requestedHeight, int useDefault) {
  CreationGeometry geometry;
  geometry.x = windowX >= 0 ? windowX : useDefault;
  geometry.y = windowY >= 0 ? windowY : useDefault;
  geometry.width = windowWidth > 0 ? windowWidth : requestedWidth;
  geometry.height = windowHeight > 0 ? windowHeight : requestedHeight;
  return geometry;
}

}  // namespace orvik
