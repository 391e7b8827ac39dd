// Where a float window opens: the saved position is kept only when enough of the window would lie on
// the virtual screen to grab it; sizes of zero or less fall back to the requested size.
#pragma once

#include <cstdint>

namespace orvik {

struct ScreenArea {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

constexpr int32_t kHorizontalPlacementMargin = 200;
constexpr int32_t kVerticalPlacementMargin = 50;

// False when a saved position with `windowX` >= 0 leaves too little of the window on `screen`.
bool SavedPositionFits(int32_t windowX, int32_t windowY, int32_t windowWidth, const ScreenArea& screen);

struct CreationGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The float window's outer rectangle at creation; `useDefault` stands for the system's own choice.
CreationGeometry ChooseCreationGeometry(int32_t windowX, int32_t windowY, int32_t windowWidth,
                                        int32_t windowHeight, int32_t requestedWidth,
                                        int32_t requestedHeight, int useDefault);

}  // namespace orvik
