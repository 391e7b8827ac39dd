// The stand-in game's own top-level window, on a thread of its own as a game's main window is: it
// takes the keyboard when the player clicks it, and records the keys and the clicks that reach it.
#pragma once

#include <windows.h>

#include <thread>
#include <vector>

#include "plugin/guarded.h"
#include "plugin/ready_event.h"

namespace orvik::host {

class GameWindow {
 public:
  // Opens and shows the window at `outer` (screen pixels); Handle() is null when that failed.
  GameWindow(const wchar_t* caption, const RECT& outer);
  // Closes the window and ends its thread.
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  HWND Handle() const { return window_; }
  // The virtual-key codes of the WM_KEYDOWN messages received so far, in order.
  std::vector<UINT> Keys() { return *keys_.Lock(); }
  // The client positions of the left-button presses received so far, in order.
  std::vector<POINT> Clicks() { return *clicks_.Lock(); }
  bool IsForeground() const { return window_ != nullptr && GetForegroundWindow() == window_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Run(const wchar_t* caption, RECT outer);

  HWND window_ = nullptr;  // written by the window's thread before `opened_` is signalled
  ReadyEvent opened_;
  Guarded<std::vector<UINT>> keys_;
  Guarded<std::vector<POINT>> clicks_;
  std::thread thread_;
};

}  // namespace orvik::host
