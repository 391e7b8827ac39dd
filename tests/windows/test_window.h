// The in-process tests' own window pair, on the test's thread in place of Orvik's: a top-level window
// and a child in it that stands in for the content window a record's chain presents into.
#pragma once

#include <windows.h>

#include "lab_agent.h"

namespace wintest {

class TestWindow {
 public:
  // The child, the content window, is `width` x `height`; the top-level window stands at (x, 50).
  explicit TestWindow(int width = 320, int height = 240, int x = 50) {
    WNDCLASSEXW windowClass{sizeof(WNDCLASSEXW)};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    RegisterClassExW(&windowClass);  // once a process; later calls find it there
    parent = CreateWindowExW(0, kClass, L"in process", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, 50, width + 80, height + 60,
                             nullptr, nullptr, windowClass.hInstance, nullptr);
    child = CreateWindowExW(0, kClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent, nullptr,
                            windowClass.hInstance, nullptr);
    lab::PumpMessages(100);
  }
  ~TestWindow() {
    if (parent != nullptr) DestroyWindow(parent);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND parent = nullptr;
  HWND child = nullptr;

 private:
  static constexpr const wchar_t* kClass = L"OrvikTestWindow";
};

}  // namespace wintest
