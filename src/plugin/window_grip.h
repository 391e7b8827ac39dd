// Which part of the float window's client area a point belongs to: the map, the toolbar's empty part
// that moves the window, or the outer edges that resize a window without borders.
#pragma once

#include <cstdint>

namespace orvik {

// A box in client pixels; right and bottom lie just outside it. Small enough to travel as one atomic
// word between the render thread, which lays the toolbar out, and the window thread.
struct ClientBox {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;

  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

uint64_t PackClientBox(const ClientBox& box);
ClientBox UnpackClientBox(uint64_t packed);
// The box with its edges clamped to what a ClientBox holds.
ClientBox ClientBoxOf(float left, float top, float right, float bottom);

enum class WindowPart { Map, Grip, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// How wide the resize edge of a window without borders is at a DPI: a few pixels, scaled.
int32_t ResizeEdgePixels(int32_t dpi);

// The part at client pixel (x, y) of a client area `width` by `height`. `resizeEdge` is 0 where the
// window cannot be resized by its edges (it has borders, or it is maximised or full screen); corners
// take twice the edge along each side, so that they are easy to hit. Edges win over the grip.
WindowPart PartAt(int32_t x, int32_t y, int32_t width, int32_t height, int32_t resizeEdge, const ClientBox& grip);

}  // namespace orvik
