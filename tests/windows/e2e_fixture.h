// Shared helpers of the end-to-end programs: the demo game running in-process on the engine
// stand-in, the real X pointer over its window, and its controls read back from the screen.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "demo_game.h"
#include "engine_host.h"
#include "gtest_windows.h"
#include "lab_agent.h"
#include "overlay/overlay_metrics.h"
#include "window_host_fixture.h"

namespace e2e {

using orvik::InputEvent;
using orvik::InputEventKind;
using orvik::OverlayCommand;
using orvik::demo::DemoGame;
using orvik::demo::DemoOptions;
using orvik::demo::GameLoop;
using orvik::demo::GameSnapshot;

// The rows of the overlay's toolbar at the bottom of the client area, at 96 DPI as the lab's screen has it.
inline const int kToolbarRows = static_cast<int>(orvik::OverlayMetrics{}.ToolbarHeight());
// The settings popup's rows: "Center on player", "Sync rotation to player camera", "Jump to location" (or
// "Cartwell"), "Map frame rate", "Window", "Remote view".
inline constexpr size_t kSettingsPopupRows = 6;
inline constexpr size_t kFrameRateMenuRow = 3;
inline constexpr size_t kWindowMenuRow = 4;

// One engine for the whole program, as a game process has.
inline orvik::host::EngineHost& Engine() {
  static orvik::host::EngineHost host;
  static const bool started = host.Start();
  (void)started;
  return host;
}

// --- the real pointer ------------------------------------------------------------------------------

inline bool Pointer(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return lab::Pointer(line) == 0;
}

// A click for the window manager's controls (title bar, frame, buttons), which need no frames.
inline bool Click(POINT at) {
  return Pointer("mousemove %ld %ld sleep 0.1 mousedown 1 sleep 0.15 mouseup 1", at.x, at.y);
}
inline bool MoveTo(POINT at) { return Pointer("mousemove %ld %ld", at.x, at.y); }

// --- a running game ----------------------------------------------------------------------------------

// The demo game with its main loop, from the window's opening to its end. The loop stops before the
// game goes, and the game destroys its window if the player has not closed it.
class Session {
 public:
  explicit Session(DemoOptions options = {}) {
    // The pointer waits in the screen's corner, away from where the window opens.
    Pointer("mousemove 1279 799");
    game_ = std::make_unique<DemoGame>(Engine(), std::move(options));
    if (!game_->Open()) return;
    frame_ = game_->FloatWindow();
    loop_ = std::make_unique<GameLoop>(*game_);
    lab::WaitUntil([&] { return (content_ = fixture::ContentWindowOf(frame_)) != nullptr && IsWindowVisible(frame_); },
                   5000);
    // Ready once a few frames of the map have been shown at the window's measured size.
    WaitFor(
        [&](const GameSnapshot& s) {
          const SIZE client = Client();
          return s.frames >= 5 && s.imageWidth == client.cx && s.imageHeight == client.cy;
        },
        5000);
    lab::PumpMessages(200);
    startTick_ = GetTickCount();
    startFrames_ = Snap().frames;
  }
  ~Session() {
    if (game_ != nullptr && loop_ != nullptr) {
      // The frame rate says how hard the pointer's timing was pressed, should a case fail.
      const double seconds = (GetTickCount() - startTick_) / 1000.0;
      const long long frames = Snap().frames - startFrames_;
      std::printf("  game: %lld frames in %.1f s\n", frames, seconds);
    }
    loop_.reset();
    game_.reset();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Ready() const { return frame_ != nullptr && content_ != nullptr && loop_ != nullptr; }
  DemoGame& Game() { return *game_; }
  HWND Frame() const { return frame_; }
  bool LoopRunning() const { return loop_ != nullptr && loop_->Running(); }
  GameSnapshot Snap() { return game_->Snapshot(); }

  SIZE Client() const {
    RECT client{};
    GetClientRect(frame_, &client);
    return SIZE{client.right, client.bottom};
  }
  // Client pixel (x, y) on the screen.
  POINT Screen(int x, int y) const {
    const POINT origin = lab::ClientOrigin(frame_);
    return POINT{origin.x + x, origin.y + y};
  }
  ::testing::AssertionResult WaitFor(const std::function<bool(const GameSnapshot&)>& condition, DWORD ms) {
    return lab::WaitUntil([&] { return condition(game_->Snapshot()); }, ms);
  }
  // Waits until the game has shown `count` more frames.
  bool Frames(int count) {
    const long long target = Snap().frames + count;
    return WaitFor([&](const GameSnapshot& s) { return s.frames >= target; }, 3000);
  }
  // One pointer action, then a few of the game's frames. The overlay samples the pointer once per
  // frame, so every state of a press or a drag is seen, however slowly the frames come.
  bool Step(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    const bool done = lab::Pointer(line) == 0;
    lab::PumpMessages(30);
    Frames(3);
    return done;
  }
  // A press on the overlay with `button` (1 left, 3 right), held for at least 150 ms and 3 frames.
  bool Press(POINT at, int button = 1) {
    return Step("mousemove %ld %ld", at.x, at.y) && Step("mousedown %d sleep 0.15", button) &&
           Step("mouseup %d", button);
  }
  // A left drag through the points, a few frames at each.
  bool Drag(const std::vector<POINT>& path) {
    if (path.empty() || !Step("mousemove %ld %ld", path[0].x, path[0].y) || !Step("mousedown 1 sleep 0.15")) {
      return false;
    }
    for (size_t i = 1; i < path.size(); ++i) {
      if (!Step("mousemove %ld %ld", path[i].x, path[i].y)) return false;
    }
    return Step("mouseup 1");
  }

  bool ShotOfClient(lab::Image& shot) const {
    const SIZE client = Client();
    const POINT origin = lab::ClientOrigin(frame_);
    return lab::Screenshot(origin.x, origin.y, client.cx, client.cy, shot);
  }

  // The overlay's controls, in client pixels.
  POINT CompassCentre() const { return {Client().cx - 56, Client().cy - 78}; }
  POINT FollowButton() const { return {Client().cx - 43, Client().cy - 11}; }
  POINT GearButton() const { return {Client().cx - 17, Client().cy - 11}; }

 private:
  std::unique_ptr<DemoGame> game_;
  std::unique_ptr<GameLoop> loop_;
  HWND frame_ = nullptr;
  HWND content_ = nullptr;
  DWORD startTick_ = 0;
  long long startFrames_ = 0;
};

// --- what the game received --------------------------------------------------------------------------

inline std::vector<float> CommandArguments(const std::vector<InputEvent>& received, OverlayCommand code) {
  std::vector<float> arguments;
  for (const InputEvent& e : received) {
    if (e.kind == static_cast<int32_t>(InputEventKind::Command) && e.x == static_cast<float>(code)) {
      arguments.push_back(e.y);
    }
  }
  return arguments;
}
inline std::vector<InputEvent> OfKind(const std::vector<InputEvent>& received, InputEventKind kind) {
  std::vector<InputEvent> out;
  for (const InputEvent& e : received) {
    if (e.kind == static_cast<int32_t>(kind)) out.push_back(e);
  }
  return out;
}
// A record of `kind` at the normalised position (x, y).
inline bool Near(const InputEvent& e, InputEventKind kind, float x, float y) {
  return e.kind == static_cast<int32_t>(kind) && std::fabs(e.x - x) < 1e-5f && std::fabs(e.y - y) < 1e-5f;
}
inline int MouseRecords(const std::vector<InputEvent>& received) {
  int count = 0;
  for (const InputEvent& e : received) count += e.kind != static_cast<int32_t>(InputEventKind::Command);
  return count;
}
inline void PrintReceived(const std::vector<InputEvent>& received) {
  std::printf("  %zu records:", received.size());
  for (size_t i = 0; i < received.size() && i < 24; ++i) {
    std::printf(" [%d %.3f %.3f %.2f]", received[i].kind, received[i].x, received[i].y, received[i].delta);
  }
  std::printf("\n");
}

// --- reading the screen -----------------------------------------------------------------------------

inline int Red(uint32_t c) { return (c >> 16) & 0xFF; }
inline int Green(uint32_t c) { return (c >> 8) & 0xFF; }
inline int Blue(uint32_t c) { return c & 0xFF; }
inline int Brightest(uint32_t c) { return (std::max)(Red(c), (std::max)(Green(c), Blue(c))); }
inline int Darkest(uint32_t c) { return (std::min)(Red(c), (std::min)(Green(c), Blue(c))); }

// The bearing (clockwise from straight up) of the compass needle's red north half around `centre`
// (client pixels); NaN when no needle shows.
inline double NeedleBearing(const lab::Image& client, POINT centre) {
  double sumX = 0, sumY = 0;
  int count = 0;
  for (int dy = -30; dy <= 30; ++dy) {
    for (int dx = -30; dx <= 30; ++dx) {
      const int r2 = dx * dx + dy * dy;
      if (r2 < 7 * 7 || r2 > 30 * 30) continue;  // off the hub; short of the "N", which is red too
      const uint32_t c = client.At(centre.x + dx, centre.y + dy);
      if (Red(c) > 160 && Green(c) < 100 && Blue(c) < 100) {
        sumX += dx, sumY += dy;
        ++count;
      }
    }
  }
  if (count < 10) return std::nan("");
  const double bearing = std::atan2(sumX / count, -sumY / count) * 57.29577951308232;
  return bearing < 0 ? bearing + 360 : bearing;
}

inline double AngleBetween(double a, double b) {
  const double d = std::fabs(std::fmod(a - b + 540.0, 360.0) - 180.0);
  return d;
}

// Popups and menus are near black: the dark style's popup colour at 94% over what lies below. Over
// the map that stays under 40, and the demo map draws nothing that dark; over the toolbar's solid
// grey of 31 it gives 21.
constexpr int kPopupDark = 40;
constexpr int kPopupDarkOverToolbar = 26;
inline bool PopupDark(uint32_t c, int y, int toolbarTop) {
  return Brightest(c) < (y >= toolbarTop ? kPopupDarkOverToolbar : kPopupDark);
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive edges
  bool Empty() const { return right < left || bottom < top; }
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  void Add(int x, int y) {
    left = (std::min)(left, x), right = (std::max)(right, x);
    top = (std::min)(top, y), bottom = (std::max)(bottom, y);
  }
};

// Where a popup or menu appeared between two shots of the client area: the box of pixels that turned
// popup-dark. `toolbarTop` is the first row of the toolbar. A menu that opens over another one
// covers its text, which turns dark too.
inline Box NewDarkBox(const lab::Image& before, const lab::Image& after, int toolbarTop) {
  Box box;
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      if (PopupDark(after.At(x, y), y, toolbarTop) && !PopupDark(before.At(x, y), y, toolbarTop)) box.Add(x, y);
    }
  }
  return box;
}

// The rows of text inside a box: runs of rows holding light pixels, top to bottom.
inline std::vector<std::pair<int, int>> TextRows(const lab::Image& shot, const Box& box) {
  std::vector<std::pair<int, int>> rows;
  int gap = 99;
  for (int y = box.top; y <= box.bottom; ++y) {
    bool light = false;
    for (int x = box.left + 2; x <= box.right - 2 && !light; ++x) light = Darkest(shot.At(x, y)) > 160;
    if (light) {
      if (gap > 1 || rows.empty()) rows.push_back({y, y});
      rows.back().second = y;
      gap = 0;
    } else {
      ++gap;
    }
  }
  return rows;
}

inline void PrintBox(const char* what, const Box& box, const std::vector<std::pair<int, int>>& rows) {
  std::printf("  %s: (%d,%d)-(%d,%d), rows:", what, box.left, box.top, box.right, box.bottom);
  for (const auto& r : rows) std::printf(" %d-%d", r.first, r.second);
  std::printf("\n");
}

// A settled shot: waits `ms` for the overlay to draw what the last pointer action changed.
inline bool SettledShot(Session& session, lab::Image& shot, DWORD ms = 250) {
  lab::PumpMessages(ms);
  session.Frames(2);
  return session.ShotOfClient(shot);
}

struct Menu {
  Box box;                                // client pixels
  std::vector<std::pair<int, int>> rows;  // text rows inside it
  lab::Image shot;                        // the client area with it open
  // The middle of text row `index`, in client pixels.
  POINT Row(size_t index) const { return {box.left + 24, (rows[index].first + rows[index].second) / 2}; }
};

// Clicks the gear and reads the settings popup off the screen. The game forgets what it received
// before the press.
inline bool OpenSettings(Session& session, Menu& popup) {
  const SIZE client = session.Client();
  lab::Image before;
  const POINT gear = session.GearButton();
  if (!MoveTo(session.Screen(gear.x, gear.y)) || !SettledShot(session, before)) return false;
  // The move onto the gear reached the game before the overlay saw the pointer; what follows must not.
  session.Game().ClearReceived();
  if (!session.Press(session.Screen(gear.x, gear.y)) || !SettledShot(session, popup.shot)) return false;
  popup.box = NewDarkBox(before, popup.shot, client.cy - kToolbarRows);
  popup.rows = popup.box.Empty() ? decltype(popup.rows){} : TextRows(popup.shot, popup.box);
  PrintBox("settings popup", popup.box, popup.rows);
  return !popup.box.Empty();
}

// Hovers row `index` of an open menu and reads the submenu that it opens off the screen.
inline bool OpenSubmenu(Session& session, const Menu& parent, size_t index, Menu& submenu) {
  if (index >= parent.rows.size()) return false;
  const SIZE client = session.Client();
  const POINT row = parent.Row(index);
  if (!MoveTo(session.Screen(row.x, row.y)) || !SettledShot(session, submenu.shot, 350)) return false;
  submenu.box = NewDarkBox(parent.shot, submenu.shot, client.cy - kToolbarRows);
  submenu.rows = submenu.box.Empty() ? decltype(submenu.rows){} : TextRows(submenu.shot, submenu.box);
  PrintBox("submenu", submenu.box, submenu.rows);
  return !submenu.box.Empty();
}

// The share of a box's pixels that are popup-dark: a closed popup leaves the map and the toolbar.
inline double DarkShare(const lab::Image& shot, const Box& box, int toolbarTop) {
  int dark = 0, all = 0;
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) {
      ++all;
      dark += PopupDark(shot.At(x, y), y, toolbarTop);
    }
  }
  return all > 0 ? double(dark) / all : 0.0;
}

}  // namespace e2e
