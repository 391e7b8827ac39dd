// A viewer's pointer through a real float window's thread, with the plugin's code linked in: the
// delivery posts to the window, whose thread routes it beside the window's own mouse messages.
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "gtest_windows.h"
#include "lab_agent.h"
#include "plugin/orvik_api.h"
#include "plugin/remote_input.h"
#include "plugin/window_registry.h"
#include "plugin/window_state.h"

namespace {

using namespace orvik;
using Kind = RemotePointer::Kind;

RemotePointer Pointer(Kind kind, float x, float y) {
  RemotePointer p;
  p.kind = kind, p.source = 1, p.x = x, p.y = y;
  return p;
}

LPARAM Point(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// The game's records as "kind@x,y" in hundredths of the client area.
std::string Polled(int32_t id, std::string& all) {
  InputEvent events[64];
  const int n = ORVIK_PollInputEvents(id, events, 64);
  for (int i = 0; i < n; ++i) {
    if (events[i].kind == static_cast<int32_t>(InputEventKind::MouseMove)) continue;  // the system's own moves
    all += std::to_string(events[i].kind) + "@" + std::to_string(std::lround(events[i].x * 100)) + "," +
           std::to_string(std::lround(events[i].y * 100)) + " ";
  }
  return all;
}

TEST(RemoteInputInprocess, AViewersDragAndTheWindowsOwnMousePressEachKeepTheirPressesAndTheViewersEndReleasesItsOwn) {
  const int32_t id = ORVIK_CreateWindow(u"Orvik remote input", 640, 480);
  ASSERT_GT(id, 0);
  WindowStatePtr state = Registry().Find(id);
  ASSERT_TRUE(state);
  ASSERT_TRUE(lab::WaitUntil([&] { return state->contentWindow.load() != nullptr; }, 5000));
  auto* content = static_cast<HWND>(state->contentWindow.load());
  RECT client{};
  GetClientRect(content, &client);
  ASSERT_GT(client.right, 0);

  std::string polled;
  // The window's own mouse presses on the map at a quarter; a viewer presses at the middle and drags.
  SendMessageW(content, WM_LBUTTONDOWN, MK_LBUTTON, Point(client.right / 4, client.bottom / 4));
  ASSERT_TRUE(DeliverRemotePointer(*state, Pointer(Kind::Down, 0.5f, 0.5f)));
  ASSERT_TRUE(DeliverRemotePointer(*state, Pointer(Kind::Move, 0.75f, 0.5f)));
  const std::string pressed = "1@25,25 1@50,50 ";
  EXPECT_TRUE(lab::WaitUntil([&] { return Polled(id, polled) == pressed; }, 3000)) << polled;
  // The viewer ends mid-drag: the game gets its release where its last record was; the mouse's
  // press is still held, and its own release follows.
  EndRemoteSource(*state, 1);
  const std::string ended = pressed + "2@75,50 ";
  EXPECT_TRUE(lab::WaitUntil([&] { return Polled(id, polled) == ended; }, 3000)) << polled;
  SendMessageW(content, WM_LBUTTONUP, 0, Point(client.right / 4, client.bottom / 4));
  const std::string released = ended + "2@25,25 ";
  EXPECT_TRUE(lab::WaitUntil([&] { return Polled(id, polled) == released; }, 3000)) << polled;

  ORVIK_DestroyWindow(id);
  state.reset();
  EXPECT_TRUE(lab::WaitUntil([] { return Registry().Count() == 0; }, 3000));
}

}  // namespace
