// The toolbar and its settings popup: button rectangles, the status line, the follow button, both
// popup layouts with every item's command, and the mouse held while the popup is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "overlay_harness.h"
#include "plugin/pointer_route.h"
#include "plugin/see_through.h"
#include "plugin/window_grip.h"
#include "plugin/window_registry.h"
#include "stand_in_host.h"

namespace orvik::testing {
namespace {

using ToolbarTest = OverlayTest;

ImRect Rect(float x0, float y0, float x1, float y1) { return ImRect(x0, y0, x1, y1); }

TEST_F(ToolbarTest, ButtonsAtTheRightEnd) {
  Window w(800, 600);
  w.Frame();
  enum Item { None, Follow, Gear };
  const struct {
    float x, y;
    Item item;
  } cases[] = {
      {745.9f, 589.0f, None}, {746.0f, 589.0f, Follow}, {767.9f, 589.0f, Follow}, {768.0f, 589.0f, None},
      {771.9f, 589.0f, None}, {772.0f, 589.0f, Gear},   {793.9f, 589.0f, Gear},   {794.0f, 589.0f, None},
      {757.0f, 579.9f, None}, {757.0f, 580.0f, Follow}, {757.0f, 597.9f, Follow}, {757.0f, 598.0f, None},
      {783.0f, 580.0f, Gear}, {783.0f, 597.9f, Gear},   {783.0f, 598.0f, None},
  };
  for (const auto& c : cases) {
    w.MoveTo(c.x, c.y);
    const ImGuiID hovered = HoveredItem();
    const Item item = hovered == ItemId(Toolbar(), kFollowLabel) ? Follow
                      : hovered == ItemId(Toolbar(), kGearLabel) ? Gear
                                                                 : None;
    EXPECT_EQ(item, c.item) << c.x << ", " << c.y;
  }
}

TEST_F(ToolbarTest, StripAlongTheBottomEdgeHoldsTheMouse) {
  const struct {
    int width, height;
  } sizes[] = {{800, 600}, {640, 200}};
  for (const auto& size : sizes) {
    Window w(size.width, size.height);
    const float bottom = static_cast<float>(size.height);
    const struct {
      float y;
      bool over;
    } cases[] = {{bottom - 23.0f, false}, {bottom - 22.0f, true}, {bottom - 1.0f, true}};
    for (const auto& c : cases) {
      w.MoveTo(100.0f, c.y);
      w.Frame();
      EXPECT_EQ(w.state().overlayWantsMouse.load(), c.over) << size.height << ": y " << c.y;
    }
    ASSERT_NE(Toolbar(), nullptr);
    EXPECT_EQ(Toolbar()->Pos.x, 0.0f);
    EXPECT_EQ(Toolbar()->Pos.y, bottom - 22.0f);
    EXPECT_EQ(Toolbar()->Size.x, static_cast<float>(size.width));
  }
}

TEST_F(ToolbarTest, StatusLineIsDrawnFromItsCopy) {
  const std::string longText(300, 'x');
  const struct {
    const char* what;
    int width;
    std::string stored;  // written into the 256-byte field as it stands, NUL or not
    std::string drawn;
  } cases[] = {
      {"initial", 800, "", "Ostvale \xE2\x80\x94 Map"},
      {"plain", 800, "Gare du Nord \xE2\x80\x93 \xE2\x80\x9CNorth\xE2\x80\x9D\xE2\x80\xA6",
       "Gare du Nord \xE2\x80\x93 \xE2\x80\x9CNorth\xE2\x80\x9D\xE2\x80\xA6"},
      {"unterminated", 2000, std::string(256, 'A'), std::string(255, 'A')},
  };
  for (const auto& c : cases) {
    Window w(c.width, 600);
    if (!c.stored.empty()) {
      auto text = w.state().statusText.Lock();
      text->fill('\0');
      std::memcpy(text->data(), c.stored.data(), std::min(c.stored.size(), text->size()));
    }
    w.Frame();
    const float top = 578.0f;
    EXPECT_EQ(DrawnText(*Toolbar()->DrawList).Text(Rect(0, top, static_cast<float>(c.width) - 54.0f, 600.0f)), c.drawn)
        << c.what;
  }
}

TEST_F(ToolbarTest, LongStatusRunsBehindTheButtons) {
  Window w(800, 600);
  {
    auto text = w.state().statusText.Lock();
    text->fill('\0');
    std::memset(text->data(), 'W', 200);
  }
  w.Frame();
  float lastStatusPen = 0.0f;
  int underButtons = 0;
  for (const Glyph& g : DrawnText(*Toolbar()->DrawList).Glyphs()) {
    if (g.codepoint != 'W') continue;
    lastStatusPen = std::max(lastStatusPen, g.origin.x);
    if (g.origin.x >= 746.0f && g.origin.x < 794.0f) ++underButtons;
  }
  EXPECT_GT(underButtons, 5);
  EXPECT_GT(lastStatusPen, 786.0f);  // cut near the window's right edge, not shortened
  EXPECT_LT(lastStatusPen, 800.0f);
}

TEST_F(ToolbarTest, ButtonsShowTheSymbols) {
  Window w(800, 600);
  w.Frame();
  const DrawnText text(*Toolbar()->DrawList);
  EXPECT_EQ(text.Text(Rect(746, 580, 768, 598)), "\xE2\x97\x8E");
  EXPECT_EQ(text.Text(Rect(772, 580, 794, 598)), "\xE2\x9A\x99");
}

TEST_F(ToolbarTest, FollowButtonShowsTheFlag) {
  const ImU32 green = ImGui::ColorConvertFloat4ToU32(ImVec4(0.18f, 0.52f, 0.18f, 1.0f));
  const struct {
    bool following;
    std::vector<std::string> tooltip;
  } cases[] = {
      {false, {"Follow player position"}},
      {true, {"Following player position", "Click to stop"}},
  };
  for (const auto& c : cases) {
    Window w(800, 600);
    w.state().followPlayer.store(c.following);
    w.MoveTo(10.0f, 10.0f);
    const std::vector<ImVec2> greenVertices = VerticesOf(*Toolbar()->DrawList, green);
    EXPECT_EQ(!greenVertices.empty(), c.following);
    if (c.following) {
      const ImRect frame = Bounds(greenVertices);
      EXPECT_NEAR(frame.Min.x, 746.0f, 1.0f);
      EXPECT_NEAR(frame.Max.x, 768.0f, 1.0f);
      EXPECT_NEAR(frame.Min.y, 580.0f, 1.0f);
      EXPECT_NEAR(frame.Max.y, 598.0f, 1.0f);
    } else {
      EXPECT_FALSE(VerticesOf(*Toolbar()->DrawList, ImGui::GetColorU32(ImGuiCol_Button)).empty());
    }
    EXPECT_EQ(Tooltip(), nullptr);

    w.Hover(w.FollowX(), w.ButtonY());
    EXPECT_EQ(Lines(Tooltip()), c.tooltip) << c.following;

    // Pressing asks the game; the flag, and with it the colour and tooltip, stay until the game answers.
    w.Left(true);
    w.Left(false);
    EXPECT_EQ(w.Commands(), std::vector<Command>({{10, 0.0f}}));
    EXPECT_EQ(w.state().followPlayer.load(), c.following);
    w.MoveTo(10.0f, 10.0f);
    EXPECT_EQ(!VerticesOf(*Toolbar()->DrawList, green).empty(), c.following);
  }
}

// The popup's lines: the first three, the layout's own, then the frame rate, the window's switches and
// the remote view.
std::vector<std::string> PopupLines(std::vector<std::string> tail) {
  std::vector<std::string> all = {"Center on player", "Sync rotation to player camera", "---"};
  all.insert(all.end(), tail.begin(), tail.end());
  all.insert(all.end(), {"---", "Map frame rate", "Window", "Remote view"});
  return all;
}

TEST_F(ToolbarTest, PopupWithTheLocationList) {
  Window w;
  OpenSettings(w);
  EXPECT_EQ(Lines(Popup(0)), PopupLines({"Jump to location"}));
  ASSERT_TRUE(HoverItem(w, Popup(0), "Jump to location"));
  EXPECT_EQ(Lines(Popup(1)), std::vector<std::string>({"(loading...)"}));
  for (const Glyph& g : DrawnText(*Popup(1)->DrawList).Glyphs()) {
    EXPECT_EQ(g.colour, ImGui::GetColorU32(ImGuiCol_TextDisabled));
  }
  w.SetLocations(u"Gare du Nord\nOstvale\nHarbour");
  w.Frame();
  w.Frame();
  EXPECT_EQ(Lines(Popup(1)), std::vector<std::string>({"Gare du Nord", "Ostvale", "Harbour"}));
  EXPECT_EQ(Popup(2), nullptr);
}

TEST_F(ToolbarTest, PopupWithTheCartwellMenu) {
  Window w;
  w.state().cartwellInstalled.store(true);
  OpenSettings(w);
  EXPECT_EQ(Lines(Popup(0)), PopupLines({"Cartwell"}));
  ASSERT_TRUE(HoverItem(w, Popup(0), "Cartwell"));
  EXPECT_EQ(Lines(Popup(1)), std::vector<std::string>({"Toggle follow mode", "---", "Follow", "Jump to location"}));
  ASSERT_TRUE(HoverItem(w, Popup(1), "Follow"));
  EXPECT_EQ(Lines(Popup(2)), std::vector<std::string>({"Player camera", "Selected loco", "Stop following"}));
  // A name is a label as it stands: from "##" on it is only identity.
  w.SetLocos(u"Class 66\nClass 08\nClass 37##third");
  w.Frame();
  w.Frame();
  EXPECT_EQ(Lines(Popup(2)), std::vector<std::string>({"Player camera", "Selected loco", "Stop following", "---",
                                                       "Class 66", "Class 08", "Class 37"}));
  ASSERT_TRUE(HoverItem(w, Popup(1), "Jump to location"));
  EXPECT_EQ(Lines(Popup(2)), std::vector<std::string>({"(loading...)"}));
}

// Whether anything but text is drawn in the text colour on the row that reads `row`: a tick or an arrow.
bool MarkOnRow(ImGuiWindow* popup, const std::string& row) {
  for (const DrawnText::Row& r : DrawnText(*popup->DrawList).Rows()) {
    if (r.text != row) continue;
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    for (const ImDrawVert& v : popup->DrawList->VtxBuffer) {
      if (v.col == colour && v.uv.x == white.x && v.uv.y == white.y && v.pos.y >= r.top && v.pos.y <= r.top + 13.0f) {
        return true;
      }
    }
    return false;
  }
  ADD_FAILURE() << "no row \"" << row << "\"";
  return false;
}

TEST_F(ToolbarTest, SyncItemTickShowsTheFlag) {
  for (bool sync : {false, true}) {
    Window w;
    w.state().syncRotation.store(sync);
    OpenSettings(w);
    ASSERT_NE(Popup(0), nullptr);
    EXPECT_EQ(MarkOnRow(Popup(0), "Sync rotation to player camera"), sync);
    EXPECT_FALSE(MarkOnRow(Popup(0), "Center on player"));
    EXPECT_TRUE(MarkOnRow(Popup(0), "Jump to location"));  // the submenu arrow
    CloseSettings(w);
  }
}

TEST_F(ToolbarTest, EveryChoiceQueuesItsCommandAndCloses) {
  const struct {
    bool cartwell;
    std::vector<const char*> path;
    Command command;
  } cases[] = {
      {false, {"Center on player"}, {1, 0.0f}},
      {false, {"Sync rotation to player camera"}, {9, 0.0f}},
      {false, {"Jump to location", "Gare du Nord"}, {6, 0.0f}},
      {false, {"Jump to location", "Harbour"}, {6, 2.0f}},
      {true, {"Center on player"}, {1, 0.0f}},
      {true, {"Sync rotation to player camera"}, {9, 0.0f}},
      {true, {"Cartwell", "Toggle follow mode"}, {2, 0.0f}},
      {true, {"Cartwell", "Follow", "Player camera"}, {3, 0.0f}},
      {true, {"Cartwell", "Follow", "Selected loco"}, {4, 0.0f}},
      {true, {"Cartwell", "Follow", "Stop following"}, {2, 0.0f}},
      {true, {"Cartwell", "Follow", "Class 66"}, {5, 0.0f}},
      {true, {"Cartwell", "Follow", "Class 08"}, {5, 1.0f}},
      {true, {"Cartwell", "Jump to location", "Harbour"}, {6, 2.0f}},
  };
  for (const auto& c : cases) {
    const std::string name = c.path.back();
    Window w;
    w.state().cartwellInstalled.store(c.cartwell);
    w.SetLocations(u"Gare du Nord\nOstvale\nHarbour");
    w.SetLocos(u"Class 66\nClass 08");
    w.state().syncRotation.store(true);
    ASSERT_TRUE(ChooseFromSettings(w, c.path)) << name;
    EXPECT_EQ(OpenPopups(), 0) << name;
    EXPECT_EQ(w.Commands(), std::vector<Command>({c.command})) << name;
    EXPECT_TRUE(w.state().syncRotation.load()) << name;  // asked for, not changed here
    EXPECT_FALSE(w.state().cartwellInstalled.load() != c.cartwell);
  }
}

// A name chosen from a list carries, in `delta`, the revision of that list (its own count of sets on
// this window); every other choice carries 0.
TEST_F(ToolbarTest, APickCarriesTheRevisionOfTheListItWasChosenFrom) {
  constexpr float kFollowLoco = 5.0f;
  constexpr float kJump = 6.0f;
  const std::vector<const char*> harbour = {"Cartwell", "Jump to location", "Harbour"};
  const struct {
    const char* what;
    uint32_t locationsBefore;  // the location list's revision before the test sets it once more
    std::vector<const char*> path;
    float code, index, delta;
  } cases[] = {
      {"the first location list", 0, harbour, kJump, 2.0f, 1.0f},
      {"the fourth location list", 3, {"Cartwell", "Jump to location", "Gare du Nord"}, kJump, 0.0f, 4.0f},
      {"the loco list, set once", 3, {"Cartwell", "Follow", "Class 08"}, kFollowLoco, 1.0f, 1.0f},
      {"the last revision before the wrap", kListRevisionModulus - 2, harbour, kJump, 2.0f, 16777215.0f},
      {"the first after the wrap", kListRevisionModulus - 1, harbour, kJump, 2.0f, 0.0f},
      {"no list", 3, {"Center on player"}, 1.0f, 0.0f, 0.0f},
      {"no list, in the follow menu", 3, {"Cartwell", "Follow", "Selected loco"}, 4.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    Window w;
    w.state().cartwellInstalled.store(true);
    w.state().locationNames.Lock()->revision = c.locationsBefore;
    w.SetLocations(u"Gare du Nord\nOstvale\nHarbour");
    w.SetLocos(u"Class 66\nClass 08");
    ASSERT_TRUE(ChooseFromSettings(w, c.path)) << c.what;
    const std::vector<InputEvent> records = w.CommandRecords();
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_EQ(records[0].x, c.code) << c.what;
    EXPECT_EQ(records[0].y, c.index) << c.what;
    EXPECT_EQ(records[0].delta, c.delta) << c.what;
  }
}

// The revision is the one of the list drawn in the frame of the choice: a list set while the menu is
// open is the one picked from, and a list set after the choice leaves the queued pick as it was.
TEST_F(ToolbarTest, APickNamesTheListItsMenuShowed) {
  Window w;
  w.SetLocations(u"Alpha\nBravo\nCharlie");
  OpenSettings(w);
  ASSERT_TRUE(HoverItem(w, Popup(0), "Jump to location"));
  w.SetLocations(u"Delta\nEagle\nFoxtrot\nGolf");
  ASSERT_TRUE(HoverItem(w, Popup(1), "Foxtrot"));
  w.Left(true);
  w.Left(false);
  w.SetLocations(u"Hotel");
  const std::vector<InputEvent> records = w.CommandRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].y, 2.0f);
  EXPECT_EQ(records[0].delta, 2.0f);
}

// The tick follows the window's setting (a value the file held that is no choice reads as the display's
// rate); a choice is the window's own and stays in the plugin: nothing reaches the game.
TEST_F(ToolbarTest, FrameRateMenuTicksTheSettingAndAChoiceStoresIt) {
  const struct {
    int32_t setting;
    const char* ticked;
  } settings[] = {{0, "Display"}, {30, "30"}, {15, "15"}, {45, "Display"}, {-1, "Display"}};
  for (const auto& s : settings) {
    Window w;
    w.state().mapFrameRate.store(s.setting);
    OpenSettings(w);
    ASSERT_TRUE(HoverItem(w, Popup(0), "Map frame rate")) << s.setting;
    EXPECT_EQ(Lines(Popup(1)), std::vector<std::string>({"Display", "30", "15"}));
    for (const char* row : {"Display", "30", "15"}) {
      EXPECT_EQ(MarkOnRow(Popup(1), row), std::string(row) == s.ticked) << s.setting << " " << row;
    }
    CloseSettings(w);
  }
  const struct {
    const char* item;
    int32_t stored;
  } choices[] = {{"30", 30}, {"15", 15}, {"Display", 0}};
  for (const auto& c : choices) {
    Window w;
    w.state().mapFrameRate.store(c.stored == 30 ? 15 : 30);
    ASSERT_TRUE(ChooseFromSettings(w, {"Map frame rate", c.item})) << c.item;
    EXPECT_EQ(OpenPopups(), 0) << c.item;
    EXPECT_EQ(w.state().mapFrameRate.load(), c.stored) << c.item;
    EXPECT_TRUE(w.Commands().empty()) << c.item;
  }
}

TEST_F(ToolbarTest, FullQueueDropsTheChoiceButClosesThePopup) {
  Window w;
  // Wheel turns, none of which a full queue gives up for a command.
  for (int i = 0; i < 256; ++i) PushEvent(w.state(), InputEvent{5, 1.0f, 2.0f, 1.0f});
  ASSERT_TRUE(ChooseFromSettings(w, {"Center on player"}));
  EXPECT_EQ(OpenPopups(), 0);
  const std::vector<InputEvent> waiting = w.TakeAll();
  EXPECT_EQ(waiting.size(), 256u);
  for (const InputEvent& event : waiting) EXPECT_EQ(event.kind, 5);  // the wheel turns only, no command
}

TEST_F(ToolbarTest, OpenPopupHoldsTheMouseWherever) {
  Window w;
  OpenSettings(w);
  w.MoveTo(10.0f, 10.0f);
  w.Frame();
  EXPECT_TRUE(w.state().overlayWantsMouse.load());

  // The window thread gives the overlay the move and the press over the map while the popup is
  // open, so the game's poll hands over only the command.
  const PointerAt map{10.0f, 10.0f, w.width(), w.height()};
  RouteMove(w.state(), map);
  RouteButton(w.state(), MouseButton::Left, true, map);
  PushCommand(w.state(), OverlayCommand::CenterOnPlayer, 0.0f);
  InputEvent polled[8];
  ASSERT_EQ(PollEvents(w.state(), polled, 8), 1);
  EXPECT_EQ(polled[0].kind, static_cast<int32_t>(InputEventKind::Command));

  // That click closes it; the click itself still belongs to the overlay until released.
  w.Frame();
  EXPECT_EQ(OpenPopups(), 0);
  w.Frame();
  EXPECT_TRUE(w.state().overlayWantsMouse.load());
  RouteButton(w.state(), MouseButton::Left, false, map);
  EXPECT_EQ(PollEvents(w.state(), polled, 8), 0) << "the release of the overlay's press";
  w.Frame();
  EXPECT_FALSE(w.state().overlayWantsMouse.load());
  EXPECT_TRUE(w.Commands().empty());
}

// The game replaces the lists and status line while the render thread shows them: each frame shows
// one whole list, never a mix, and the sanitizers see every access under its lock.
TEST_F(ToolbarTest, ListsReplacedDuringFrames) {
  Window w;
  w.SetLocations(u"Alpha\nBravo\nCharlie");
  OpenSettings(w);
  ASSERT_TRUE(HoverItem(w, Popup(0), "Jump to location"));
  const std::vector<std::string> first = {"Alpha", "Bravo", "Charlie"};
  const std::vector<std::string> second = {"Delta", "Eagle", "Foxtrot"};

  std::atomic<bool> stop{false};
  std::thread game([&] {
    for (int i = 0; !stop.load(); ++i) {
      NameList fresh = BuildNameList(i % 2 ? u"Alpha\nBravo\nCharlie" : u"Delta\nEagle\nFoxtrot");
      w.state().locationNames.Lock()->names.swap(fresh);
      {
        auto text = w.state().statusText.Lock();
        std::snprintf(text->data(), text->size(), "Frame %d", i);
      }
      w.state().followPlayer.store(i % 3 == 0);
      InputEvent events[16];
      PollEvents(w.state(), events, 16);
    }
  });
  for (int frame = 0; frame < 300; ++frame) {
    w.Frame();
    const std::vector<std::string> shown = Lines(Popup(1));
    EXPECT_TRUE(shown == first || shown == second) << "frame " << frame << ": " << ::testing::PrintToString(shown);
  }
  stop.store(true);
  game.join();
}

// Each switch of the "Window" menu is ticked from its own field and, chosen, asks the window's thread
// for that switch (which acts on the window, so the field is not changed here) and queues nothing.
TEST_F(ToolbarTest, WindowMenuTicksEachSwitchAndAsksForIt) {
  const struct {
    const char* label;
    std::atomic<bool> WindowState::* field;
    WindowSwitch which;
  } cases[] = {
      {"Always on Top", &WindowState::alwaysOnTop, WindowSwitch::AlwaysOnTop},
      {"Keep Game Focus", &WindowState::keepGameFocus, WindowSwitch::KeepGameFocus},
      {"Borderless", &WindowState::borderless, WindowSwitch::Borderless},
      {"Full Screen", &WindowState::fullScreen, WindowSwitch::FullScreen},
  };
  int floatWindow = 0;
  standin::TakeSwitchRequests();
  for (const auto& c : cases) {
    for (const bool on : {false, true}) {
      Window w;
      w.state().floatWindow.store(&floatWindow);
      for (const auto& other : cases) (w.state().*other.field).store(!on);
      (w.state().*c.field).store(on);
      OpenSettings(w);
      ASSERT_TRUE(HoverItem(w, Popup(0), "Window")) << c.label;
      EXPECT_EQ(Lines(Popup(1)), std::vector<std::string>({"Opacity", "Always on Top", "Keep Game Focus", "Borderless",
                                                           "Full Screen", "Click Through"}));
      for (const auto& other : cases) {
        EXPECT_EQ(MarkOnRow(Popup(1), other.label), other.label == c.label ? on : !on) << c.label << " " << on;
      }
      CloseSettings(w);
      ASSERT_TRUE(ChooseFromSettings(w, {"Window", c.label})) << c.label;
      EXPECT_EQ(OpenPopups(), 0);
      const std::vector<standin::SwitchRequest> asked = standin::TakeSwitchRequests();
      ASSERT_EQ(asked.size(), 1u) << c.label;
      EXPECT_EQ(asked[0].frame, &floatWindow);
      EXPECT_EQ(asked[0].which, c.which) << c.label;
      EXPECT_EQ((w.state().*c.field).load(), on) << c.label;
      EXPECT_TRUE(w.Commands().empty()) << c.label;
    }
  }
}

// The process's hotkey board as a test sets it, back to none afterwards.
struct ClickThroughHotkey {
  explicit ClickThroughHotkey(HotkeyStatus status) {
    HotkeyBoard::Entry& entry = Registry().hotkeys[HotkeyAction::ClickThrough];
    entry.modifiers.store(kModControl | kModShift);
    entry.key.store(0x77);  // F8
    entry.status.store(status);
  }
  ~ClickThroughHotkey() { Registry().hotkeys[HotkeyAction::ClickThrough].status.store(HotkeyStatus::None); }
};

// Click Through names its hotkey, and can be turned on only while that hotkey is registered (a window
// that lets every click through is reached by its hotkey alone); it can always be turned off.
TEST_F(ToolbarTest, ClickThroughShowsItsHotkeyAndTurnsOnOnlyWithOneRegistered) {
  const struct {
    const char* name;
    std::optional<HotkeyStatus> hotkey;
    bool on;
    const char* row;
    bool asks;
  } cases[] = {
      {"no hotkey, off", std::nullopt, false, "Click Through", false},
      {"no hotkey, on", std::nullopt, true, "Click Through", true},
      {"registered, off", HotkeyStatus::Registered, false, "Click Through Ctrl+Shift+F8", true},
      {"held elsewhere, off", HotkeyStatus::Unavailable, false, "Click Through Ctrl+Shift+F8 (not available)", false},
      {"held elsewhere, on", HotkeyStatus::Unavailable, true, "Click Through Ctrl+Shift+F8 (not available)", true},
  };
  int floatWindow = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ClickThroughHotkey> hotkey;
    if (c.hotkey) hotkey.emplace(*c.hotkey);
    Window w;
    w.state().floatWindow.store(&floatWindow);
    w.state().clickThrough.store(c.on);
    standin::TakeSwitchRequests();
    OpenSettings(w);
    ASSERT_TRUE(HoverItem(w, Popup(0), "Window"));
    const std::vector<std::string> rows = Lines(Popup(1));
    ASSERT_FALSE(rows.empty());
    std::string last = rows.back();
    last.erase(std::unique(last.begin(), last.end(), [](char a, char b) { return a == ' ' && b == ' '; }), last.end());
    EXPECT_EQ(last, c.row);
    CloseSettings(w);
    ChooseFromSettings(w, {"Window", "Click Through"});
    const std::vector<standin::SwitchRequest> asked = standin::TakeSwitchRequests();
    EXPECT_EQ(asked.size(), c.asks ? 1u : 0u);
    if (!asked.empty()) {
      EXPECT_EQ(asked[0].which, WindowSwitch::ClickThrough);
    }
  }
}

// Switched on, click-through has the toolbar name its hotkey in place of the status line for a while;
// after that, and with click-through off, the status line is back.
TEST_F(ToolbarTest, ClickThroughHintNamesTheHotkeyForAWhileInPlaceOfTheStatus) {
  ClickThroughHotkey hotkey(HotkeyStatus::Registered);
  const struct {
    const char* what;
    bool on;
    int64_t untilFromNowMs;
    std::string drawn;
  } cases[] = {
      {"just switched on", true, 3000, "Click Through is on: Ctrl+Shift+F8 turns it off"},
      {"on, the hint's time over", true, -1, "Ostvale \xE2\x80\x94 Map"},
      {"off within the hint's time", false, 3000, "Ostvale \xE2\x80\x94 Map"},
  };
  for (const auto& c : cases) {
    Window w(800, 600);
    w.state().clickThrough.store(c.on);
    w.state().clickThroughHintUntilMs.store(HintClockMs() + c.untilFromNowMs);
    w.Frame();
    EXPECT_EQ(DrawnText(*Toolbar()->DrawList).Text(Rect(0, 578.0f, 746.0f, 600.0f)), c.drawn) << c.what;
  }
}

// The "Opacity" submenu ticks the window's opacity (none for a value that is no choice) and asks the
// window's thread for the one chosen.
TEST_F(ToolbarTest, OpacityMenuTicksTheCurrentChoiceAndAsksForAnother) {
  const int32_t currents[] = {100, 60, 20, 55};
  int floatWindow = 0;
  for (int32_t current : currents) {
    SCOPED_TRACE(current);
    Window w;
    w.state().floatWindow.store(&floatWindow);
    w.state().opacity.store(current);
    OpenSettings(w);
    ASSERT_TRUE(HoverItem(w, Popup(0), "Window"));
    ASSERT_TRUE(HoverItem(w, Popup(1), "Opacity"));
    EXPECT_EQ(Lines(Popup(2)), std::vector<std::string>({"100", "80", "60", "40", "20"}));
    for (const char* row : {"100", "80", "60", "40", "20"}) {
      EXPECT_EQ(MarkOnRow(Popup(2), row), std::to_string(current) == row) << row;
    }
    CloseSettings(w);
    standin::TakeOpacityRequests();
    ASSERT_TRUE(ChooseFromSettings(w, {"Window", "Opacity", "40"}));
    EXPECT_EQ(standin::TakeOpacityRequests(), std::vector<int32_t>{40});
    EXPECT_EQ(w.state().opacity.load(), current);  // the window's thread changes it, not the menu
    EXPECT_TRUE(w.Commands().empty());
  }
}

TEST_F(ToolbarTest, WindowMenuOfAWindowAlreadyGoneAsksNothing) {
  Window w;
  standin::TakeSwitchRequests();
  ASSERT_TRUE(ChooseFromSettings(w, {"Window", "Borderless"}));
  EXPECT_TRUE(standin::TakeSwitchRequests().empty());
}

// The grip runs from the window's left edge to just short of the follow button, over the toolbar's
// rows, at every scale; it is empty while the popup is open, so that a click there reaches the overlay.
TEST_F(ToolbarTest, GripIsTheToolbarLeftOfTheButtons) {
  const struct {
    int width, height;
    int dpi;
    ClientBox grip;
  } cases[] = {
      {800, 600, 96, {0, 578, 742, 600}},
      {640, 200, 96, {0, 178, 582, 200}},
      {800, 600, 144, {0, 567, 713, 600}},
  };
  for (const auto& c : cases) {
    Window w(c.width, c.height);
    w.state().dpi.store(c.dpi);
    w.Frame();
    w.Frame();
    const ClientBox grip = UnpackClientBox(w.state().toolbarGrip.load());
    EXPECT_EQ(grip.left, c.grip.left) << c.width << " at " << c.dpi;
    EXPECT_EQ(grip.top, c.grip.top) << c.width << " at " << c.dpi;
    EXPECT_EQ(grip.right, c.grip.right) << c.width << " at " << c.dpi;
    EXPECT_EQ(grip.bottom, c.grip.bottom) << c.width << " at " << c.dpi;
    // Short of the follow button by the toolbar's spacing.
    w.MoveTo(static_cast<float>(grip.right) + 0.5f * static_cast<float>(c.dpi) / 96.0f * 4.0f, grip.top + 5.0f);
    EXPECT_NE(HoveredItem(), ItemId(Toolbar(), kFollowLabel));
    w.MoveTo(static_cast<float>(grip.right) + static_cast<float>(c.dpi) / 96.0f * 4.0f + 0.5f, grip.top + 5.0f);
    EXPECT_EQ(HoveredItem(), ItemId(Toolbar(), kFollowLabel)) << c.width << " at " << c.dpi;
  }
  Window w;
  OpenSettings(w);
  EXPECT_TRUE(UnpackClientBox(w.state().toolbarGrip.load()).Empty());
  CloseSettings(w);
  w.Frame();
  EXPECT_FALSE(UnpackClientBox(w.state().toolbarGrip.load()).Empty());
}

}  // namespace
}  // namespace orvik::testing
