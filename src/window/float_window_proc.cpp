// The float window's procedure: binding to its record, size, close, always-on-top, and the mouse
// messages that become InputEvent records. Runs only on the window's own thread.
#include <windowsx.h>

#include <mutex>

#include "always_on_top.h"
#include "event_queue.h"
#include "render_seam.h"
#include "settings.h"
#include "window_classes.h"
#include "window_procs.h"
#include "window_registry.h"

namespace orvik {
namespace {

constexpr float kWheelDivisor = 120.0f;

// The record the window was bound to at creation, or null. The window thread holds that record for
// as long as it runs, and every message of this window is handled on that thread.
WindowState* BoundState(HWND window) {
  return reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Bind(HWND window, const CREATESTRUCTW& create) {
  const auto* creation = static_cast<const FloatWindowCreation*>(create.lpCreateParams);
  if (creation == nullptr || creation->heldState == nullptr) return;
  WindowRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.registryLock);
  auto entry = registry.entries.find(creation->windowId);
  if (entry == registry.entries.end() || entry->second.get() != creation->heldState) return;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(entry->second.get()));
  entry->second->frameWindow.store(window);
}

// The render thread holds the swap chain for a whole frame and may meanwhile send this thread a
// message (DXGI does, on resizes and mode changes), so the wait serves sent messages.
void ReleaseSwapChainServingMessages(WindowState& state) {
  while (!TryReleaseSwapChain(state)) {
    MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_SENDMESSAGE, 0);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

struct ClientSize {
  LONG width = 0;
  LONG height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  // The position as a fraction of the client area; not clamped, so a captured mouse outside the
  // window gives values below 0 or above 1.
  float NormalX(float x) const { return x / static_cast<float>(width); }
  float NormalY(float y) const { return y / static_cast<float>(height); }
};

ClientSize ClientSizeOf(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

InputEvent MakeEvent(InputEventKind kind, float x, float y, float delta) {
  return InputEvent{static_cast<int32_t>(kind), x, y, delta};
}

void OnSize(WindowState& state, LPARAM lParam) {
  HWND content = static_cast<HWND>(state.contentWindow.load());
  if (content == nullptr) return;  // the float window's own creation: no child yet
  const int width = LOWORD(lParam);
  const int height = HIWORD(lParam);
  SetWindowPos(content, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  state.clientWidth.store(width);
  state.clientHeight.store(height);
}

void OnClose(HWND window, WindowState* state) {
  if (state != nullptr) {
    OuterRect outer;
    RECT rect{};
    if (GetWindowRect(window, &rect)) outer = {rect.left, rect.top, rect.right, rect.bottom};
    SaveSettings(outer, *state);
    state->windowOpen.store(false);
  }
  DestroyWindow(window);
}

void OnDestroy(WindowState* state) {
  if (state != nullptr) {
    ReleaseSwapChainServingMessages(*state);
    state->frameWindow.store(nullptr);
  }
  PostQuitMessage(0);
}

// The switch follows the window's real topmost state, which something else may have changed.
void ToggleAlwaysOnTop(HWND window, WindowState* state) {
  const bool wasTopmost = IsTopmost(window);
  SetTopmost(window, !wasTopmost);
  CheckAlwaysOnTopItem(window, !wasTopmost);
  if (state != nullptr) state->alwaysOnTop.store(!wasTopmost);
}

void SetAlwaysOnTop(HWND window, WindowState* state, bool on) {
  SetTopmost(window, on);
  CheckAlwaysOnTopItem(window, on);
  if (state != nullptr) state->alwaysOnTop.store(on);
}

void OnMouseMove(HWND window, WindowState& state, LPARAM lParam) {
  const float x = static_cast<float>(GET_X_LPARAM(lParam));
  const float y = static_cast<float>(GET_Y_LPARAM(lParam));
  state.mouseX.store(x);
  state.mouseY.store(y);
  const ClientSize client = ClientSizeOf(window);
  if (client.Empty()) return;
  PushEvent(state, MakeEvent(InputEventKind::MouseMove, client.NormalX(x), client.NormalY(y), 0.0f));
}

void OnButton(HWND window, WindowState& state, UINT message, LPARAM lParam) {
  InputEventKind kind = InputEventKind::LeftDown;
  bool press = true;
  switch (message) {
    case WM_LBUTTONDOWN: kind = InputEventKind::LeftDown; press = true; state.leftButtonDown.store(true); break;
    case WM_LBUTTONUP: kind = InputEventKind::LeftUp; press = false; state.leftButtonDown.store(false); break;
    case WM_RBUTTONDOWN: kind = InputEventKind::RightDown; press = true; state.rightButtonDown.store(true); break;
    default: kind = InputEventKind::RightUp; press = false; state.rightButtonDown.store(false); break;
  }
  const ClientSize client = ClientSizeOf(window);
  if (client.Empty()) return;
  const float x = static_cast<float>(GET_X_LPARAM(lParam));
  const float y = static_cast<float>(GET_Y_LPARAM(lParam));
  const InputEvent event = MakeEvent(kind, client.NormalX(x), client.NormalY(y), 0.0f);
  if (press) {
    SetCapture(window);
  } else {
    ReleaseCapture();
  }
  PushEvent(state, event);
}

void OnWheel(HWND window, WindowState& state, WPARAM wParam, LPARAM lParam) {
  const short delta = GET_WHEEL_DELTA_WPARAM(wParam);
  state.wheelAccumulator.fetch_add(delta);
  InputEvent event = MakeEvent(InputEventKind::Wheel, 0.0f, 0.0f, static_cast<float>(delta) / kWheelDivisor);
  POINT position{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
  ScreenToClient(window, &position);
  const ClientSize client = ClientSizeOf(window);
  if (!client.Empty()) {
    event.x = client.NormalX(static_cast<float>(position.x));
    event.y = client.NormalY(static_cast<float>(position.y));
  }
  PushEvent(state, event);  // also with an empty client area
}

}  // namespace

LRESULT CALLBACK FloatWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState* state = BoundState(window);
  switch (message) {
    case WM_CREATE:
      Bind(window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
      return 0;
    case WM_DESTROY:
      OnDestroy(state);
      return 0;
    case WM_SIZE:
      if (state != nullptr) OnSize(*state, lParam);
      return 0;
    case WM_CLOSE:
      OnClose(window, state);
      return 0;
    case WM_SYSCOMMAND:
      if (wParam != kAlwaysOnTopCommandId) break;
      ToggleAlwaysOnTop(window, state);
      return 0;
    case kSetTopmostMessage:
      SetAlwaysOnTop(window, state, wParam != 0);
      return 0;
    case WM_ENTERSIZEMOVE:
      if (state != nullptr) state->inSizeMove.store(true);
      return 0;
    case WM_EXITSIZEMOVE:
      if (state != nullptr) state->inSizeMove.store(false);
      return 0;
    case WM_MOUSEMOVE:
      if (state == nullptr) break;
      OnMouseMove(window, *state, lParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (state == nullptr) break;
      OnButton(window, *state, message, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      if (state == nullptr) break;
      OnWheel(window, *state, wParam, lParam);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace orvik
