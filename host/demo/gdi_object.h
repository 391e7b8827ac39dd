// Owners for GDI objects (pens, brushes, fonts) and a scope that selects one into a DC and puts the
// previous object back when it ends.
#pragma once

#include <windows.h>

#include <memory>

namespace orvik::demo {

struct GdiObjectDeleter {
  void operator()(void* object) const {
    if (object != nullptr) DeleteObject(static_cast<HGDIOBJ>(object));
  }
};
using GdiObject = std::unique_ptr<void, GdiObjectDeleter>;

class SelectedIn {
 public:
  SelectedIn(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object != nullptr ? SelectObject(dc, object) : nullptr) {}
  ~SelectedIn() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
  }
  SelectedIn(const SelectedIn&) = delete;
  SelectedIn& operator=(const SelectedIn&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

inline GdiObject SolidPen(COLORREF colour, int width) {
  LOGBRUSH brush{BS_SOLID, colour, 0};
  return GdiObject(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                static_cast<DWORD>(width < 1 ? 1 : width), &brush, 0, nullptr));
}
inline GdiObject SolidBrush(COLORREF colour) { return GdiObject(CreateSolidBrush(colour)); }

}  // namespace orvik::demo
