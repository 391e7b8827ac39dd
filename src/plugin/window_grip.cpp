// The client area's parts: the resize edges of a window without borders and the toolbar's grip.
#include "plugin/window_grip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plugin/unscaled_dpi.h"

namespace orvik {
namespace {

constexpr int32_t kResizeEdgeAt96 = 6;

int16_t ToBoxEdge(float value) {
  if (!(value == value)) return 0;  // NaN
  const float clamped = std::clamp(value, static_cast<float>(std::numeric_limits<int16_t>::min()),
                                   static_cast<float>(std::numeric_limits<int16_t>::max()));
  return static_cast<int16_t>(std::lround(clamped));
}

}  // namespace

uint64_t PackClientBox(const ClientBox& box) {
  auto word = [](int16_t edge) { return static_cast<uint64_t>(static_cast<uint16_t>(edge)); };
  return word(box.left) | word(box.top) << 16 | word(box.right) << 32 | word(box.bottom) << 48;
}

ClientBox UnpackClientBox(uint64_t packed) {
  auto edge = [packed](int shift) { return static_cast<int16_t>(static_cast<uint16_t>(packed >> shift)); };
  return ClientBox{edge(0), edge(16), edge(32), edge(48)};
}

ClientBox ClientBoxOf(float left, float top, float right, float bottom) {
  return ClientBox{ToBoxEdge(left), ToBoxEdge(top), ToBoxEdge(right), ToBoxEdge(bottom)};
}

int32_t ResizeEdgePixels(int32_t dpi) {
  const int32_t scaled = (kResizeEdgeAt96 * std::max(dpi, 1) + kUnscaledDpi / 2) / kUnscaledDpi;
  return std::max(scaled, 1);
}

WindowPart PartAt(int32_t x, int32_t y, int32_t width, int32_t height, int32_t resizeEdge, const ClientBox& grip) {
  if (resizeEdge > 0 && width > 0 && height > 0) {
    const int32_t corner = 2 * resizeEdge;
    const bool left = x < resizeEdge, right = x >= width - resizeEdge;
    const bool top = y < resizeEdge, bottom = y >= height - resizeEdge;
    const bool nearLeft = x < corner, nearRight = x >= width - corner;
    const bool nearTop = y < corner, nearBottom = y >= height - corner;
    if ((top && nearLeft) || (left && nearTop)) return WindowPart::TopLeft;
    if ((top && nearRight) || (right && nearTop)) return WindowPart::TopRight;
    if ((bottom && nearLeft) || (left && nearBottom)) return WindowPart::BottomLeft;
    if ((bottom && nearRight) || (right && nearBottom)) return WindowPart::BottomRight;
    if (left) return WindowPart::Left;
    if (right) return WindowPart::Right;
    if (top) return WindowPart::Top;
    if (bottom) return WindowPart::Bottom;
  }
  return grip.Contains(x, y) ? WindowPart::Grip : WindowPart::Map;
}

}  // namespace orvik
