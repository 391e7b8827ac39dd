// The overlay at the window's display scale (DPI / 96): where the toolbar, its buttons and the compass
// stand at 96, 120, 144 and 192 DPI, the font built at the scaled size, and a window that moves to a
// monitor of another DPI laid out anew from its next frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "overlay_harness.h"
#include "plugin/placement.h"

namespace orvik::testing {
namespace {

using ScaleTest = OverlayTest;

struct Geometry {
  int dpi;
  float toolbarTop, toolbarHeight;  // the strip runs from its top to the client's bottom edge
  float compassX, compassY, compassSize;
  float followLeft, gearLeft, buttonTop, buttonWidth, buttonHeight;
  float leastHeight;  // the compass shows in a client area taller than this
};
// An 800 x 600 client area. At 96 DPI the overlay's base sizes (overlay_metrics.h); above it each size
// is scaled and rounded to whole pixels, the toolbar as its buttons and margins add up.
const Geometry kGeometries[] = {
    {96, 578, 22, 698, 476, 92, 746, 772, 580, 22, 18, 134},
    {120, 571, 29, 671, 442, 116, 731, 764, 574, 28, 23, 171},
    {144, 567, 33, 647, 414, 138, 719, 758, 570, 33, 27, 201},
    {192, 556, 44, 596, 352, 184, 692, 744, 560, 44, 36, 268},
};

// Hovers (x, y) and tells which toolbar button is under it.
enum Item { None, Follow, Gear };
Item ButtonAt(Window& w, float x, float y) {
  w.MoveTo(x, y);
  const ImGuiID hovered = HoveredItem();
  return hovered == ItemId(Toolbar(), kFollowLabel) ? Follow : hovered == ItemId(Toolbar(), kGearLabel) ? Gear : None;
}

TEST_F(ScaleTest, ToolbarAndCompassStandWhereTheScaleSays) {
  for (const Geometry& g : kGeometries) {
    Window w(800, 600);
    w.state().dpi.store(g.dpi);
    w.Frame();
    w.Frame();  // a new window takes its size from its second frame on
    ASSERT_NE(Toolbar(), nullptr) << g.dpi;
    EXPECT_EQ(Toolbar()->Pos.y, g.toolbarTop) << g.dpi;
    EXPECT_EQ(g.toolbarTop + g.toolbarHeight, 600.0f) << g.dpi;
    // The strip the placement rule checks at a borderless window's bottom lies within the toolbar.
    EXPECT_GE(g.toolbarHeight, static_cast<float>(kToolbarHeightAt96)) << g.dpi;
    EXPECT_EQ(Toolbar()->Size.x, 800.0f) << g.dpi;
    ASSERT_NE(Compass(), nullptr) << g.dpi;
    EXPECT_EQ(Compass()->Pos.x, g.compassX) << g.dpi;
    EXPECT_EQ(Compass()->Pos.y, g.compassY) << g.dpi;
    EXPECT_EQ(Compass()->Size.x, g.compassSize) << g.dpi;
    EXPECT_EQ(Compass()->Size.y, g.compassSize) << g.dpi;

    // Each button's edges: the first pixel inside, the first one outside.
    const float top = g.buttonTop, bottom = g.buttonTop + g.buttonHeight, mid = g.buttonTop + g.buttonHeight / 2;
    for (const auto& [left, item] :
         {std::pair<float, Item>(g.followLeft, Follow), std::pair<float, Item>(g.gearLeft, Gear)}) {
      const float right = left + g.buttonWidth;
      EXPECT_EQ(ButtonAt(w, left, top), item) << g.dpi << " at " << left << ", " << top;
      EXPECT_EQ(ButtonAt(w, right - 0.1f, bottom - 0.1f), item) << g.dpi << " at " << right << ", " << bottom;
      EXPECT_EQ(ButtonAt(w, left - 0.1f, mid), None) << g.dpi << " left of " << left;
      EXPECT_EQ(ButtonAt(w, right, mid), None) << g.dpi << " right of " << right;
      EXPECT_EQ(ButtonAt(w, left + 1.0f, top - 0.1f), None) << g.dpi << " above " << top;
      EXPECT_EQ(ButtonAt(w, left + 1.0f, bottom), None) << g.dpi << " below " << bottom;
    }

    // The disc's radius, from its fill's vertices: 38 at 96 DPI.
    w.MoveTo(10.0f, 10.0f);
    const ImRect disc = Bounds(VerticesOf(*Compass()->DrawList, IM_COL32(22, 22, 22, 200)));
    EXPECT_NEAR(disc.GetWidth() / 2.0f, 38.0f * static_cast<float>(g.dpi) / 96.0f, 1.0f) << g.dpi;
    EXPECT_NEAR(disc.GetCenter().x, g.compassX + g.compassSize / 2.0f, 0.5f) << g.dpi;

    for (const auto& [height, shown] : {std::pair<int, bool>(static_cast<int>(g.leastHeight), false),
                                        std::pair<int, bool>(static_cast<int>(g.leastHeight) + 1, true)}) {
      w.Resize(800, height);
      w.Frame();
      EXPECT_EQ(Compass() != nullptr, shown) << g.dpi << ": height " << height;
    }
    EXPECT_TRUE(w.Commands().empty());
  }
}

TEST_F(ScaleTest, FontIsBuiltAtTheScaledSizeAndSizesScaleWithIt) {
  for (const Geometry& g : kGeometries) {
    const float scale = static_cast<float>(g.dpi) / 96.0f;
    Window w(800, 600);
    w.state().dpi.store(g.dpi);
    w.Frame();
    ImFont* font = ImGui::GetFont();
    EXPECT_EQ(font->FontSize, std::round(13.0f * scale)) << g.dpi << ": built at the nearest whole pixel size";
    EXPECT_EQ(font->Scale, 1.0f) << g.dpi << ": a font drawn at its own size, not stretched";
    EXPECT_EQ(font->ContainerAtlas, &SharedFonts()) << g.dpi;
    EXPECT_NE(font->FindGlyphNoFallback(0x2699), nullptr) << g.dpi << ": the gear merged at this size too";
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_EQ(style.FramePadding.x, 4.0f * scale) << g.dpi;
    EXPECT_EQ(style.PopupBorderSize, g.dpi < 192 ? 1.0f : 2.0f) << g.dpi << ": borders grow by whole pixels";
    EXPECT_EQ(style.WindowBorderSize, 0.0f) << g.dpi;
  }
  // One font for each scale in use.
  EXPECT_EQ(SharedFonts().Fonts.Size, 4);
}

TEST_F(ScaleTest, DeadZoneScalesWithTheCompass) {
  for (const Geometry& g : kGeometries) {
    const float scale = static_cast<float>(g.dpi) / 96.0f;
    const float cx = g.compassX + g.compassSize / 2.0f, cy = g.compassY + g.compassSize / 2.0f;
    // Pointer positions are whole pixels: the last one inside the dead zone and the first one beyond it.
    const float inside = std::floor(3.0f * scale);
    for (const auto& [offset, sets] :
         {std::pair<float, bool>(inside, false), std::pair<float, bool>(inside + 1.0f, true)}) {
      Window w(800, 600);
      w.state().dpi.store(g.dpi);
      w.state().mapRotation.store(33.0f);
      w.Frame();
      w.MoveTo(cx, cy - offset);
      w.Left(true);
      w.Left(false);
      const std::vector<Command> commands = w.Commands();
      EXPECT_EQ(!commands.empty(), sets) << g.dpi << ": " << offset << " above the centre";
      if (sets && !commands.empty()) {
        EXPECT_EQ(commands.back(), (Command{7, 0.0f})) << g.dpi;
      }
    }
  }
}

TEST_F(ScaleTest, AWindowMovedToAnotherDpiIsLaidOutAnewFromItsNextFrame) {
  Window w(800, 600);
  w.Frame();
  w.Frame();
  EXPECT_EQ(Toolbar()->Pos.y, 578.0f);
  const int reloads = overlay_backend::FontTextureReloads();

  w.state().dpi.store(144);
  w.Frame();
  EXPECT_EQ(Toolbar()->Pos.y, 567.0f);
  EXPECT_EQ(Compass()->Size.x, 138.0f);
  EXPECT_EQ(ImGui::GetFont()->FontSize, 20.0f);
  EXPECT_EQ(overlay_backend::FontTextureReloads(), reloads + 1) << "the atlas gains the new size once";

  // Back on the first monitor, and over again: both fonts are in the atlas now.
  for (int dpi : {96, 144, 96}) {
    w.state().dpi.store(dpi);
    w.Frame();
    EXPECT_EQ(Toolbar()->Pos.y, dpi == 96 ? 578.0f : 567.0f) << dpi;
    EXPECT_EQ(ImGui::GetFont()->FontSize, dpi == 96 ? 13.0f : 20.0f) << dpi;
  }
  EXPECT_EQ(overlay_backend::FontTextureReloads(), reloads + 1);

  // The gear still opens the popup at the scale it was moved to.
  w.state().dpi.store(144);
  w.Click(758.0f + 16.0f, 570.0f + 13.0f);
  w.Frame();
  ASSERT_NE(Popup(0), nullptr);
  EXPECT_GE(Popup(0)->Size.y, 3 * 20.0f) << "three rows of the scaled font";
}

// Two windows on monitors of different DPI, rendering in turn: each keeps its own layout and font.
TEST_F(ScaleTest, WindowsAtTwoScalesInTurn) {
  Window a(800, 600);
  Window b(800, 600);
  b.state().dpi.store(192);
  a.RenderAlongside(&b);
  a.Click(783.0f, 589.0f);  // the gear at 96 DPI
  a.Frame();
  EXPECT_NE(Popup(0), nullptr);
  EXPECT_EQ(Toolbar()->Pos.y, 578.0f);
  EXPECT_EQ(ImGui::GetFont()->FontSize, 13.0f);
  b.Frame();
  EXPECT_EQ(Toolbar()->Pos.y, 556.0f);
  EXPECT_EQ(ImGui::GetFont()->FontSize, 26.0f);
  EXPECT_EQ(OpenPopups(), 0);
}

}  // namespace
}  // namespace orvik::testing
