// The compass: where it sits, how a drag turns into a bearing and commands, the right-click reset,
// the tooltip, and how the dial is drawn at a given rotation.
#include <gtest/gtest.h>

#include "overlay_harness.h"

namespace orvik::testing {
namespace {

// At 800 x 600 the compass window covers x 698..790, y 476..568 around the centre (744, 522).
constexpr float kCentreX = 744.0f;
constexpr float kCentreY = 522.0f;
constexpr int kSetRotation = 7;
constexpr int kResetRotation = 8;

using CompassTest = OverlayTest;

ImGuiID CompassButton() { return ItemId(Compass(), "##compassHit"); }

TEST_F(CompassTest, ShownOnlyAboveTheLeastHeight) {
  const struct {
    int height;
    bool shown;
    float top;
  } cases[] = {{134, false, 0.0f}, {135, true, 11.0f}, {600, true, 476.0f}};
  for (const auto& c : cases) {
    Window w(800, c.height);
    // Where the compass would be: nothing may react there when it is absent.
    w.state().syncRotation.store(true);
    w.Click(kCentreX + 20.0f, static_cast<float>(c.height) - 78.0f);
    ImGuiWindow* compass = Compass();
    EXPECT_EQ(compass != nullptr, c.shown) << "height " << c.height;
    if (compass != nullptr) {
      EXPECT_EQ(compass->Pos.x, 698.0f);
      EXPECT_EQ(compass->Pos.y, c.top);
      EXPECT_EQ(compass->Size.x, 92.0f);
      EXPECT_EQ(compass->Size.y, 92.0f);
    } else {
      EXPECT_TRUE(w.Commands().empty());
      EXPECT_TRUE(w.state().syncRotation.load());
    }
  }
}

TEST_F(CompassTest, TheWholeSquareIsTheButton) {
  Window w;
  w.Frame();
  const struct {
    float x, y;
    bool over;
  } cases[] = {
      {698.0f, 476.0f, true},  {789.9f, 567.9f, true},  {698.0f, 567.9f, true},  {789.9f, 476.0f, true},
      {697.9f, 500.0f, false}, {790.0f, 500.0f, false}, {744.0f, 475.9f, false}, {744.0f, 568.0f, false},
  };
  for (const auto& c : cases) {
    w.MoveTo(c.x, c.y);
    EXPECT_EQ(HoveredItem() == CompassButton(), c.over) << c.x << ", " << c.y;
    EXPECT_EQ(w.state().overlayWantsMouse.load(), c.over) << c.x << ", " << c.y;
  }
}

TEST_F(CompassTest, PressSetsTheBearingAroundTheCentre) {
  const struct {
    const char* where;
    float x, y;
    float angle;
  } cases[] = {
      {"above", kCentreX, kCentreY - 10.0f, 0.0f},   {"right", kCentreX + 10.0f, kCentreY, 90.0f},
      {"below", kCentreX, kCentreY + 10.0f, 180.0f}, {"left", kCentreX - 10.0f, kCentreY, 270.0f},
      {"top-left corner", 698.0f, 476.0f, 315.0f},   {"lower right", kCentreX + 20.0f, kCentreY + 20.0f, 135.0f},
  };
  for (const auto& c : cases) {
    Window w;
    w.state().syncRotation.store(true);
    w.MoveTo(c.x, c.y);
    w.Left(true);
    const std::vector<Command> commands = w.Commands();
    ASSERT_EQ(commands.size(), 1u) << c.where;
    EXPECT_EQ(commands[0].code, kSetRotation) << c.where;
    EXPECT_NEAR(commands[0].argument, c.angle, 1e-3) << c.where;
    EXPECT_EQ(w.state().mapRotation.load(), commands[0].argument) << c.where;
    EXPECT_FALSE(w.state().syncRotation.load()) << c.where;
    w.Left(false);
  }
}

TEST_F(CompassTest, DeadZoneAroundTheCentre) {
  const struct {
    float dx, dy;
    bool writes;
  } cases[] = {{0.0f, 0.0f, false}, {3.0f, 0.0f, false}, {0.0f, -3.0f, false}, {3.0f, 1.0f, true}, {-1.0f, 3.0f, true}};
  for (const auto& c : cases) {
    Window w;
    w.state().mapRotation.store(123.0f);
    w.state().syncRotation.store(true);
    w.MoveTo(kCentreX + c.dx, kCentreY + c.dy);
    w.Left(true);
    w.Left(true);
    const std::size_t queued = w.Commands().size();
    EXPECT_EQ(queued, c.writes ? 2u : 0u) << c.dx << ", " << c.dy;
    EXPECT_EQ(w.state().mapRotation.load() != 123.0f, c.writes) << c.dx << ", " << c.dy;
    EXPECT_EQ(w.state().syncRotation.load(), !c.writes) << c.dx << ", " << c.dy;
    w.Left(false);
  }
}

TEST_F(CompassTest, HeldDragQueuesOncePerFrameAlsoOutsideTheCompass) {
  Window w;
  w.MoveTo(kCentreX, kCentreY - 10.0f);
  w.Left(true);
  for (int i = 0; i < 4; ++i) w.Frame();
  EXPECT_EQ(w.Commands(), std::vector<Command>(5, Command{kSetRotation, 0.0f}));

  // The button stays active while the pointer leaves the compass with the button held.
  w.MoveTo(kCentreX - 200.0f, kCentreY);
  const std::vector<Command> outside = w.Commands();
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_NEAR(outside[0].argument, 270.0f, 1e-3);
  EXPECT_TRUE(w.state().overlayWantsMouse.load());

  w.Left(false);
  w.Frame();
  EXPECT_TRUE(w.Commands().empty());
}

TEST_F(CompassTest, FullQueueStillTurnsTheMap) {
  Window w;
  // Wheel turns, none of which a full queue gives up for a command.
  for (int i = 0; i < 256; ++i) PushEvent(w.state(), InputEvent{5, 0.0f, 0.0f, 1.0f});
  w.MoveTo(kCentreX + 10.0f, kCentreY);
  w.Left(true);
  const std::vector<InputEvent> waiting = w.TakeAll();
  EXPECT_EQ(waiting.size(), 256u);
  for (const InputEvent& event : waiting) EXPECT_EQ(event.kind, 5);  // the wheel turns only, no command
  EXPECT_NEAR(w.state().mapRotation.load(), 90.0f, 1e-3);
}

TEST_F(CompassTest, RightClickResetsAfterTheSameFramesDrag) {
  Window w;
  w.state().mapRotation.store(45.0f);
  w.MoveTo(kCentreX + 10.0f, kCentreY);
  w.Left(true);
  EXPECT_EQ(w.Commands().size(), 1u);

  w.Right(true);  // the drag step of this frame comes first
  const std::vector<Command> commands = w.Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].code, kSetRotation);
  EXPECT_NEAR(commands[0].argument, 90.0f, 1e-3);
  EXPECT_EQ(commands[1], (Command{kResetRotation, 0.0f}));
  EXPECT_EQ(w.state().mapRotation.load(), 0.0f);
  EXPECT_EQ(Lines(Tooltip()).at(0), "Rotation: 0\xC2\xB0");
}

TEST_F(CompassTest, RightClickAloneResets) {
  Window w;
  w.state().mapRotation.store(200.0f);
  w.state().syncRotation.store(true);
  w.MoveTo(kCentreX + 30.0f, kCentreY + 30.0f);
  w.Right(true);
  w.Right(true);  // held: a click happens once
  w.Right(false);
  EXPECT_EQ(w.Commands(), std::vector<Command>({{kResetRotation, 0.0f}}));
  EXPECT_EQ(w.state().mapRotation.load(), 0.0f);
  EXPECT_FALSE(w.state().syncRotation.load());
}

TEST_F(CompassTest, TooltipShowsTheAngleOfTheSameFrame) {
  Window w;
  w.state().mapRotation.store(12.4f);
  w.Frame();
  w.Hover(kCentreX + 20.0f, kCentreY + 20.0f);
  EXPECT_EQ(Lines(Tooltip()),
            std::vector<std::string>({"Rotation: 12\xC2\xB0", "Drag to rotate  |  Right-click to reset"}));

  w.MoveTo(kCentreX - 10.0f, kCentreY);
  w.Left(true);
  EXPECT_EQ(Lines(Tooltip()).at(0), "Rotation: 270\xC2\xB0");

  // Dragged off the compass: no longer hovered, so no tooltip, while the drag goes on.
  w.MoveTo(kCentreX, kCentreY + 200.0f);
  EXPECT_EQ(Tooltip(), nullptr);
  EXPECT_NEAR(w.state().mapRotation.load(), 180.0f, 1e-3);
}

TEST_F(CompassTest, DiscColourFollowsHoverAndDrag) {
  const ImU32 idle = IM_COL32(22, 22, 22, 200);
  const ImU32 hovered = IM_COL32(32, 32, 32, 230);
  const ImU32 active = IM_COL32(40, 40, 40, 230);
  Window w;
  auto disc = [&] {
    const ImDrawList& list = *Compass()->DrawList;
    int shown = 0;
    ImU32 colour = 0;
    for (ImU32 c : {idle, hovered, active}) {
      if (!VerticesOf(list, c).empty()) {
        ++shown;
        colour = c;
      }
    }
    return shown == 1 ? colour : 0u;
  };
  w.MoveTo(10.0f, 10.0f);
  EXPECT_EQ(disc(), idle);
  w.MoveTo(699.0f, 477.0f);  // a corner, outside the disc, still counts
  EXPECT_EQ(disc(), hovered);
  EXPECT_NE(Tooltip(), nullptr);
  w.Left(true);
  EXPECT_EQ(disc(), active);
  w.MoveTo(10.0f, 10.0f);
  EXPECT_EQ(disc(), active);
  w.Left(false);
  EXPECT_EQ(disc(), idle);
}

TEST_F(CompassTest, DialAtRotationNinety) {
  Window w;
  w.state().mapRotation.store(90.0f);
  w.MoveTo(10.0f, 10.0f);
  const ImDrawList& list = *Compass()->DrawList;

  // Needle: the north half points right (tip 31 to the right, base 7 above and below the centre).
  const ImVec2 north = Centroid(VerticesOf(list, IM_COL32(205, 50, 50, 255)));
  EXPECT_NEAR(north.x, kCentreX + 31.0f / 3.0f, 1.5f);
  EXPECT_NEAR(north.y, kCentreY, 0.5f);
  const ImRect northBounds = Bounds(VerticesOf(list, IM_COL32(205, 50, 50, 255)));
  // (the inner edge of an anti-aliased fill sits a little inside the sharp tip)
  EXPECT_GT(northBounds.Max.x, kCentreX + 27.0f);
  EXPECT_LT(northBounds.Max.x, kCentreX + 31.5f);
  const ImVec2 south = Centroid(VerticesOf(list, IM_COL32(205, 205, 205, 220)));
  EXPECT_LT(south.x, kCentreX - 2.0f);

  // "N" beyond the needle's tip: pen at (c.x + 40 - 4, c.y - 7), 14 pixels high, in red.
  const std::vector<Glyph> glyphs = DrawnText(list).Glyphs();
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0].codepoint, static_cast<unsigned>('N'));
  EXPECT_NEAR(glyphs[0].origin.x, kCentreX + 36.0f, 1.0f);
  EXPECT_NEAR(glyphs[0].origin.y, kCentreY - 7.0f, 1.0f);
  EXPECT_NEAR(glyphs[0].scale * 13.0f, 14.0f, 0.01f);
  EXPECT_EQ(glyphs[0].colour, IM_COL32(220, 55, 55, 255));

  // The ring turns the other way: the first tick, a long one (27 to 35 from the centre), points left.
  const ImU32 major = IM_COL32(170, 170, 170, 220);
  const ImU32 fringe = major & ~IM_COL32_A_MASK;
  std::vector<ImVec2> firstTick;
  bool started = false;
  for (const ImDrawVert& v : list.VtxBuffer) {
    if (v.col == major) started = true;
    if (started && v.col != major && v.col != fringe) break;
    if (started && v.col == major) firstTick.push_back(v.pos);
  }
  const ImRect tick = Bounds(firstTick);
  EXPECT_NEAR((tick.Min.x + tick.Max.x) / 2.0f, kCentreX - 31.0f, 0.5f);
  EXPECT_NEAR((tick.Min.y + tick.Max.y) / 2.0f, kCentreY, 0.5f);
  EXPECT_NEAR(tick.Max.x - tick.Min.x, 8.0f, 1.5f);
}

TEST_F(CompassTest, NeedleFollowsAnyRotation) {
  const struct {
    float rotation;
    float dx, dy;  // unit direction of the needle on screen
  } cases[] = {{0.0f, 0.0f, -1.0f}, {180.0f, 0.0f, 1.0f}, {270.0f, -1.0f, 0.0f}, {45.0f, 0.7071f, -0.7071f}};
  for (const auto& c : cases) {
    Window w;
    w.state().mapRotation.store(c.rotation);
    w.Frame();
    const ImVec2 north = Centroid(VerticesOf(*Compass()->DrawList, IM_COL32(205, 50, 50, 255)));
    EXPECT_NEAR(north.x, kCentreX + c.dx * 31.0f / 3.0f, 1.5f) << c.rotation;
    EXPECT_NEAR(north.y, kCentreY + c.dy * 31.0f / 3.0f, 1.5f) << c.rotation;
  }
}

}  // namespace
}  // namespace orvik::testing
