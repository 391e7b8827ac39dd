// A 32-bit top-down DIB section with its own memory DC: the demo game draws its map into it with GDI
// and hands the pixels to a B8G8R8A8 texture.
#pragma once

#include <windows.h>

#include <cstdint>

namespace orvik::demo {

class MapCanvas {
 public:
  MapCanvas() = default;
  ~MapCanvas();
  MapCanvas(const MapCanvas&) = delete;
  MapCanvas& operator=(const MapCanvas&) = delete;

  // Makes the canvas `width` by `height` (a new, blank bitmap when the size changes). False when the
  // bitmap cannot be made; the canvas is then empty.
  bool Resize(int width, int height);
  // GDI leaves the alpha bytes at 0; the texture gets them at 255.
  void MakeOpaque();

  HDC Dc() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const void* Pixels() const { return bits_; }
  UINT Pitch() const { return static_cast<UINT>(width_) * 4; }
  bool Empty() const { return bits_ == nullptr; }

 private:
  void Release();

  HDC dc_ = nullptr;            // owned memory DC
  HBITMAP bitmap_ = nullptr;    // owned DIB section, selected into dc_
  HGDIOBJ previous_ = nullptr;  // the DC's own bitmap, put back before the DIB is deleted
  uint32_t* bits_ = nullptr;    // the DIB's pixels, owned by bitmap_
  int width_ = 0;
  int height_ = 0;
};

}  // namespace orvik::demo
