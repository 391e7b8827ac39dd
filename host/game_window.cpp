// The stand-in game's window: a plain grey top-level window and its message loop. The focus tests ask
// it whether it kept the foreground and which keys reached it while the float window was clicked.
#include "game_window.h"

#include <windowsx.h>

namespace orvik::host {
namespace {

constexpr wchar_t kClassName[] = L"OrvikStandIn_GameWindow";

void RegisterClassOnce(WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);  // a second registration fails harmlessly
}

}  // namespace

GameWindow::GameWindow(const wchar_t* caption, const RECT& outer) {
  thread_ = std::thread(&GameWindow::Run, this, caption, outer);
  opened_.WaitCreated(5000);
}

GameWindow::~GameWindow() {
  if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
  if (thread_.joinable()) thread_.join();
}

void GameWindow::Run(const wchar_t* caption, RECT outer) {
  RegisterClassOnce(&GameWindow::Procedure);
  HWND window =
      CreateWindowExW(0, kClassName, caption, WS_OVERLAPPEDWINDOW, outer.left, outer.top, outer.right - outer.left,
                      outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window != nullptr) {
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
  }
  window_ = window;
  opened_.Signal(window != nullptr);
  if (window == nullptr) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

LRESULT CALLBACK GameWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<GameWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_KEYDOWN:
      if (self != nullptr) self->keys_.Lock()->push_back(static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      if (self != nullptr) self->clicks_.Lock()->push_back(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace orvik::host
