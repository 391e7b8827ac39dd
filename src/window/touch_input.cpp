// The pointer calls are looked up by name, so that the plugin still loads where they do not exist
// (before Windows 8, and in Wine builds without them).
#include "window/touch_input.h"

#include "plugin/touch_gestures.h"
#include "plugin/touch_result.h"
#include "plugin/window_events.h"
#include "plugin/window_state.h"

namespace orvik {
namespace {

// More contacts than this in one frame: the frame goes to the system as it is.
constexpr UINT32 kMostContacts = 10;

struct PointerCalls {
  using GetPointerType = BOOL(WINAPI*)(UINT32, POINTER_INPUT_TYPE*);
  using GetPointerFrameInfo = BOOL(WINAPI*)(UINT32, UINT32*, POINTER_INFO*);
  GetPointerType getPointerType = nullptr;
  GetPointerFrameInfo getPointerFrameInfo = nullptr;
};

PointerCalls LookUpPointerCalls() {
  PointerCalls calls;
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return calls;
  calls.getPointerType = reinterpret_cast<PointerCalls::GetPointerType>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetPointerType")));
  calls.getPointerFrameInfo = reinterpret_cast<PointerCalls::GetPointerFrameInfo>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetPointerFrameInfo")));
  return calls;
}

const PointerCalls& Calls() {
  static const PointerCalls calls = LookUpPointerCalls();
  return calls;
}

LRESULT PassOn(HWND window, const WindowState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND content = static_cast<HWND>(state.contentWindow.load());
  return DefWindowProcW(content != nullptr ? content : window, message, wParam, lParam);
}

bool ReadTouchFrame(HWND window, UINT32 pointerId, TouchFrame& frame) {
  const PointerCalls& calls = Calls();
  POINTER_INPUT_TYPE type = PT_POINTER;
  if (calls.getPointerType == nullptr || calls.getPointerFrameInfo == nullptr) return false;
  if (!calls.getPointerType(pointerId, &type) || type != PT_TOUCH) return false;
  POINTER_INFO infos[kMostContacts] = {};
  UINT32 count = kMostContacts;
  if (!calls.getPointerFrameInfo(pointerId, &count, infos) || count == 0 || count > kMostContacts) return false;
  frame.frameId = infos[0].frameId;
  frame.contacts.clear();
  for (UINT32 i = 0; i < count; ++i) {
    POINT at = infos[i].ptPixelLocation;
    ScreenToClient(window, &at);
    const POINTER_FLAGS flags = infos[i].pointerFlags;
    const bool inContact = (flags & POINTER_FLAG_INCONTACT) != 0 && (flags & POINTER_FLAG_UP) == 0;
    frame.contacts.push_back({infos[i].pointerId, static_cast<float>(at.x), static_cast<float>(at.y), inContact});
  }
  return true;
}

// The system marks the mouse messages it makes from pen and touch with this signature in their extra
// information (MI_WP_SIGNATURE under the mask 0xFFFFFF00).
constexpr ULONG_PTR kPromotedSignatureMask = 0xFFFFFF00;
constexpr ULONG_PTR kPromotedSignature = 0xFF515700;

}  // namespace

bool EndsTakenOverPress(WindowState& state) {
  const auto extra = static_cast<ULONG_PTR>(GetMessageExtraInfo());
  if ((extra & kPromotedSignatureMask) != kPromotedSignature) return false;
  return state.touch->EndsPromotedPress();
}

bool IsPointerMessage(UINT message) {
  return message == WM_POINTERDOWN || message == WM_POINTERUPDATE || message == WM_POINTERUP;
}

LRESULT OnPointerMessage(HWND window, WindowState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  TouchFrame frame;
  if (!ReadTouchFrame(window, GET_POINTERID_WPARAM(wParam), frame))
    return PassOn(window, state, message, wParam, lParam);
  RECT client{};
  GetClientRect(window, &client);
  const TouchView view{client.right, client.bottom, state.dpi.load(), state.mapRotation.load()};
  const GestureOutput out = state.touch->OnFrame(frame, view);
  // The capture's end releases the first finger's press for the game, as any lost capture does.
  if (out.endMousePress && GetCapture() == window) ReleaseCapture();
  ApplyTouchGesture(state, out);
  return out.passToSystem ? PassOn(window, state, message, wParam, lParam) : 0;
}

}  // namespace orvik
