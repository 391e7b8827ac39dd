// The demo map's drawing surface: a DIB section selected into a memory DC.
#include "map_canvas.h"

namespace orvik::demo {

MapCanvas::~MapCanvas() { Release(); }

// Safe to call at any stage of construction: each handle is checked before use, and resetting all
// fields lets a second call do nothing. Windows won't delete a bitmap that is still selected into
// a DC, hence the order.
void MapCanvas::Release() {
  if (dc_ != nullptr && previous_ != nullptr) SelectObject(dc_, previous_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  if (dc_ != nullptr) DeleteDC(dc_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
}

bool MapCanvas::Resize(int width, int height) {
  // An unchanged size keeps the bitmap and its old pixels, so the painter has to cover the whole
  // image each frame.
  if (width == width_ && height == height_ && bits_ != nullptr) return true;
  Release();
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the texture's rows run
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  dc_ = CreateCompatibleDC(nullptr);
  if (dc_ == nullptr) return false;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Release copes with the half-built state: previous_ is still null here, so nothing is selected
  // back.
  if (bitmap_ == nullptr || bits == nullptr) {
    Release();
    return false;
  }
  previous_ = SelectObject(dc_, bitmap_);
  bits_ = static_cast<uint32_t*>(bits);
  width_ = width;
  height_ = height;
  return true;
}

void MapCanvas::MakeOpaque() {
  if (bits_ == nullptr) return;
  // GDI may batch drawing calls; without the flush, late ones could write pixels after the loop
  // and clear their alpha again.
  GdiFlush();
  const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  for (size_t i = 0; i < count; ++i) bits_[i] |= 0xFF000000u;
}

}  // namespace orvik::demo
