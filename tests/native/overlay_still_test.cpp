// The overlay at rest: a window whose overlay has nothing new runs no UI frame and shows its layer
// as last drawn; each kind of change runs one and draws the layer anew; tooltips, popups and a held
// compass keep their frames running until they are at rest.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "overlay/overlay_frame_reasons.h"
#include "overlay_harness.h"
#include "plugin/pointer_feed.h"
#include "plugin/pointer_route.h"

namespace orvik::testing {
namespace {

using StillTest = OverlayTest;

// UI frames the window's context has run.
int UiFrames(Window& w) { return w.Context() != nullptr ? w.Context()->FrameCount : 0; }

// Frames until one runs no UI frame; -1 when none does within `most`.
int FramesUntilStill(Window& w, int most = 120) {
  for (int frames = 1; frames <= most; ++frames) {
    const int before = UiFrames(w);
    w.Frame();
    if (UiFrames(w) == before) return frames;
  }
  return -1;
}

// Long enough for everything the library times by its frames (1/60 s each) to have passed twice.
constexpr int kQuietFrames = 60;

TEST_F(StillTest, AStillOverlayRunsNoUiFrameAndBlendsItsLayer) {
  Window w;
  w.SetStatus("12:04  zoom 500");
  ASSERT_GT(FramesUntilStill(w), 0);
  const int uiFrames = UiFrames(w);
  const int draws = overlay_backend::LayerDraws();
  const int blends = overlay_backend::LayerBlends();
  const bool wantsMouse = w.state().overlayWantsMouse.load();
  for (int f = 0; f < kQuietFrames; ++f) w.Frame();
  EXPECT_EQ(UiFrames(w), uiFrames);
  EXPECT_EQ(overlay_backend::LayerDraws(), draws);
  EXPECT_EQ(overlay_backend::LayerBlends(), blends + kQuietFrames);
  EXPECT_EQ(w.state().overlayWantsMouse.load(), wantsMouse);
  // What the window shows is still its overlay: the last UI frame's windows and text.
  ASSERT_NE(Toolbar(), nullptr);
  EXPECT_NE(Compass(), nullptr);
  EXPECT_EQ(Lines(Toolbar()).front().substr(0, 15), "12:04  zoom 500");
}

TEST_F(StillTest, EachKindOfChangeRunsAUiFrameAndDrawsTheLayerAgain) {
  Window w;
  Window other;
  const struct {
    const char* change;
    std::function<void()> make;
    bool runs;
  } cases[] = {
      {"pointer moved over the map", [&] { w.state().pointerFeed.Lock()->ring.Move(300.0f, 300.0f); }, true},
      {"pointer onto the toolbar", [&] { w.state().pointerFeed.Lock()->ring.Move(100.0f, w.ButtonY()); }, true},
      {"pointer off the window", [&] { w.state().pointerFeed.Lock()->ring.Move(kPointerAway, kPointerAway); }, true},
      {"left button pressed", [&] { w.state().pointerFeed.Lock()->ring.Button(0, true); }, true},
      {"left button released", [&] { w.state().pointerFeed.Lock()->ring.Button(0, false); }, true},
      {"right button pressed and released", [&] { w.state().pointerFeed.Lock()->ring.Button(1, true); }, true},
      {"", [&] { w.state().pointerFeed.Lock()->ring.Button(1, false); }, true},
      {"a wheel notch", [&] { w.state().pointerFeed.Lock()->ring.Wheel(1.0f); }, true},
      {"a new status line", [&] { w.SetStatus("12:05  zoom 500"); }, true},
      {"the same status line set again", [&] { w.SetStatus("12:05  zoom 500"); }, false},
      {"a location list", [&] { w.SetLocations(u"Ostvale\nHarrow Junction"); }, true},
      {"a loco list", [&] { w.SetLocos(u"L 101"); }, true},
      {"map rotation", [&] { w.state().mapRotation.store(45.0f); }, true},
      {"map zoom, which the controls do not show", [&] { w.state().mapZoom.store(3.0f); }, false},
      {"follow player", [&] { w.state().followPlayer.store(!w.state().followPlayer.load()); }, true},
      {"sync rotation", [&] { w.state().syncRotation.store(!w.state().syncRotation.load()); }, true},
      {"cartwell installed", [&] { w.state().cartwellInstalled.store(true); }, true},
      {"texture rectangle, which the controls do not show", [&] { w.state().uvRect.u1.store(0.5f); }, false},
      {"client size", [&] { w.Resize(640, 480); }, true},
      {"DPI", [&] { w.state().dpi.store(144); }, true},
      {"DPI back to a scale the atlas already holds", [&] { w.state().dpi.store(96); }, true},
      {"the shared atlas built again by another window's text",
       [&] {
         const int reloads = overlay_backend::FontTextureReloads();
         other.SetStatus("\xD4\xB1");  // Armenian Ayb: no window asked for it yet
         other.Frame();
         EXPECT_EQ(overlay_backend::FontTextureReloads(), reloads + 1);
       },
       true},
      {"the overlay built again", [&] { InitOverlay(nullptr, nullptr); }, true},
  };
  for (const auto& c : cases) {
    const std::string change = c.change[0] != '\0' ? c.change : "right button released";
    ASSERT_GT(FramesUntilStill(w), 0) << "before: " << change;
    const int draws = overlay_backend::LayerDraws();
    const int uiFrames = UiFrames(w);
    c.make();
    w.Frame();
    // A context made anew counts from the start again: any other count means a UI frame ran.
    EXPECT_EQ(UiFrames(w) != uiFrames, c.runs) << change;
    // Then at rest again, with the layer drawn anew when the frame ran, not otherwise.
    const int settled = FramesUntilStill(w);
    EXPECT_GT(settled, 0) << change;
    EXPECT_EQ(overlay_backend::LayerDraws() > draws, c.runs) << change;
    EXPECT_TRUE(w.Commands().empty()) << change;
  }
}

TEST_F(StillTest, ATooltipRunsItsFramesUntilItShowsThenRests) {
  Window w;
  ASSERT_GT(FramesUntilStill(w), 0);
  w.state().pointerFeed.Lock()->ring.Move(w.FollowX(), w.ButtonY());
  // No further input: the frames the tooltip needs to lay itself out and show run by themselves.
  const int frames = FramesUntilStill(w);
  ASSERT_GT(frames, 2);
  ASSERT_NE(Tooltip(), nullptr);
  EXPECT_EQ(Lines(Tooltip()), std::vector<std::string>{"Follow player position"});
  const int uiFrames = UiFrames(w);
  for (int f = 0; f < kQuietFrames; ++f) w.Frame();
  EXPECT_EQ(UiFrames(w), uiFrames);
  EXPECT_NE(Tooltip(), nullptr) << "the tooltip stays as last drawn";

  // Its text follows the game's flag.
  w.state().followPlayer.store(true);
  ASSERT_GT(FramesUntilStill(w), 0);
  ASSERT_NE(Tooltip(), nullptr);
  EXPECT_EQ(Lines(Tooltip()).front(), "Following player position");
}

TEST_F(StillTest, AnOpenPopupRunsEveryFrameAndRestsOnceClosed) {
  Window w;
  OpenSettings(w);
  ASSERT_EQ(OpenPopups(), 1);
  const int uiFrames = UiFrames(w);
  for (int f = 0; f < kQuietFrames; ++f) w.Frame();
  EXPECT_EQ(UiFrames(w), uiFrames + kQuietFrames);
  EXPECT_NE(Popup(0), nullptr);
  CloseSettings(w);
  EXPECT_EQ(OpenPopups(), 0);
  EXPECT_GT(FramesUntilStill(w), 0);
}

TEST_F(StillTest, AHeldCompassQueuesItsAngleInEveryFrameWithoutMoving) {
  Window w;
  w.state().mapRotation.store(10.0f);
  w.MoveTo(744.0f, 500.0f);  // 22 pixels straight up from the compass's centre, (744, 522)
  w.Left(true);
  w.Commands();
  for (int f = 0; f < 10; ++f) w.Frame();
  const std::vector<Command> commands = w.Commands();
  EXPECT_EQ(commands.size(), 10u);
  for (const Command& c : commands) EXPECT_EQ(c, (Command{static_cast<int>(OverlayCommand::SetRotation), 0.0f}));
  w.Left(false);
  EXPECT_GT(FramesUntilStill(w), 0);
}

// The window thread's moves, through the real routing: a move that starts and ends where the overlay
// shows nothing, with no button down, asks for no UI frame; every other move does, and the next UI
// frame that runs for any reason sees where the pointer went.
TEST_F(StillTest, AMoveOverTheBareMapRunsNoUiFrame) {
  Window w;
  const auto Route = [&](float x, float y) { RouteMove(w.state(), PointerAt{x, y, w.width(), w.height()}); };
  const float mapY = 300.0f;
  const float toolbar = w.ButtonY();
  const struct {
    const char* move;
    float fromX, fromY, toX, toY;
    bool pressFirst;
    bool runs;
  } cases[] = {
      {"across the map", 300.0f, mapY, 420.0f, mapY + 40.0f, false, false},
      {"from off the window onto the map", kPointerAway, kPointerAway, 200.0f, mapY, false, false},
      {"from the map onto the toolbar", 300.0f, mapY, 100.0f, toolbar, false, true},
      {"from the toolbar onto the map", 100.0f, toolbar, 300.0f, mapY, false, true},
      {"across the map with the game's button held", 300.0f, mapY, 420.0f, mapY + 40.0f, true, true},
  };
  for (const auto& c : cases) {
    Route(c.fromX, c.fromY);
    if (c.pressFirst)
      RouteButton(w.state(), MouseButton::Left, true, PointerAt{c.fromX, c.fromY, w.width(), w.height()});
    ASSERT_GT(FramesUntilStill(w), 0) << c.move;
    const int uiFrames = UiFrames(w);
    Route(c.toX, c.toY);
    for (int f = 0; f < (c.runs ? 1 : kQuietFrames); ++f) w.Frame();
    EXPECT_EQ(UiFrames(w) > uiFrames, c.runs) << c.move;
    if (c.pressFirst) RouteButton(w.state(), MouseButton::Left, false, PointerAt{c.toX, c.toY, w.width(), w.height()});
    EXPECT_GT(FramesUntilStill(w), 0) << c.move;
  }

  // A quiet move still reaches the UI library with the next frame that runs.
  Route(300.0f, mapY);
  ASSERT_GT(FramesUntilStill(w), 0);
  Route(360.0f, mapY + 20.0f);
  w.Frame();
  w.SetStatus("12:06  zoom 500");
  w.Frame();
  EXPECT_EQ(ImGui::GetIO().MousePos.x, 360.0f);
  EXPECT_EQ(ImGui::GetIO().MousePos.y, mapY + 20.0f);
}

// An empty client area has no layer to keep: every frame of it runs its UI, as before.
TEST_F(StillTest, AWindowWithNoClientAreaKeepsNoLayer) {
  Window w(0, 0);
  const int uiFrames = UiFrames(w);
  for (int f = 0; f < 5; ++f) w.Frame();
  EXPECT_EQ(UiFrames(w), uiFrames + 5);
}

TEST(OverlayFrameReasons, EachInputNamesItsOwnReason) {
  const OverlayInputs drawn;
  using Field = std::function<void(OverlayInputs&)>;
  using Reason = bool OverlayFrameReasons::*;
  const struct {
    const char* what;
    Field change;
    Reason reason;
  } cases[] = {
      {"width", [](OverlayInputs& in) { in.width = 10; }, &OverlayFrameReasons::sizeChanged},
      {"height", [](OverlayInputs& in) { in.height = 10; }, &OverlayFrameReasons::sizeChanged},
      {"dpi", [](OverlayInputs& in) { in.dpi = 120; }, &OverlayFrameReasons::sizeChanged},
      {"rotation", [](OverlayInputs& in) { in.mapRotation = 1.0f; }, &OverlayFrameReasons::settingsChanged},
      {"follow", [](OverlayInputs& in) { in.followPlayer = true; }, &OverlayFrameReasons::settingsChanged},
      {"sync", [](OverlayInputs& in) { in.syncRotation = true; }, &OverlayFrameReasons::settingsChanged},
      {"cartwell", [](OverlayInputs& in) { in.cartwellInstalled = true; }, &OverlayFrameReasons::settingsChanged},
      {"names", [](OverlayInputs& in) { in.namesRevision = 1; }, &OverlayFrameReasons::textsChanged},
      {"fonts", [](OverlayInputs& in) { in.fontBuilds = 1; }, &OverlayFrameReasons::fontsChanged},
  };
  EXPECT_FALSE(InputReasons(drawn, drawn).Any());
  for (const auto& c : cases) {
    OverlayInputs now = drawn;
    c.change(now);
    const OverlayFrameReasons reasons = InputReasons(drawn, now);
    EXPECT_TRUE(reasons.*c.reason) << c.what;
    OverlayFrameReasons only;
    only.*c.reason = true;
    EXPECT_EQ(std::memcmp(&reasons, &only, sizeof only), 0) << c.what << " gives another reason too";
  }
  // A rotation the game set to NaN is unchanged once drawn.
  OverlayInputs nan = drawn;
  nan.mapRotation = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(InputReasons(nan, nan).Any());

  // Input waiting is the pointer ring's, or what the UI library took from it for later frames.
  WindowState state;
  EXPECT_FALSE(OverlayInputPending(state));
  state.pointerFeed.Lock()->ring.Wheel(-1.0f);
  EXPECT_TRUE(OverlayInputPending(state));
  state.pointerFeed.Lock()->ring.Drain([](const PointerChange&) {});
  EXPECT_FALSE(OverlayInputPending(state));
  state.pointerFeed.Lock()->overlayHoldsChanges = true;
  EXPECT_TRUE(OverlayInputPending(state));
}

}  // namespace
}  // namespace orvik::testing
