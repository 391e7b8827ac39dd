// Every window's own UI context, with other windows rendering between its frames: presses, drags and
// popups stay in the window they happened in; one font atlas serves them all; contexts end with their
// window or the overlay, on whichever thread lets go of the window last.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "overlay_harness.h"
#include "plugin/guarded.h"
#include "plugin/window_registry.h"

namespace orvik::testing {
namespace {

using WindowsTest = OverlayTest;

int OpenPopupsOf(Window& w) {
  CurrentUiContext context(w.Context());
  return OpenPopups();
}
std::size_t LiveWindowContexts() { return Overlay().Lock()->windows.size(); }

TEST_F(WindowsTest, EachWindowsButtonsAnswerItsOwnPointer) {
  // Where the other window's pointer rests meanwhile.
  enum Rest { Gone, OverItsMap, OverItsGear };
  for (Rest rest : {Gone, OverItsMap, OverItsGear}) {
    Window a(800, 600);
    Window b(640, 480);
    for (auto [self, other] : {std::pair<Window*, Window*>(&a, &b), std::pair<Window*, Window*>(&b, &a)}) {
      const float x = rest == Gone ? -1.0f : rest == OverItsMap ? 100.0f : other->GearX();
      const float y = rest == Gone ? -1.0f : rest == OverItsMap ? 100.0f : other->ButtonY();
      other->state().pointerFeed.Lock()->ring.Move(x, y);
      self->RenderAlongside(other);
      const char* which = self == &a ? "first window" : "second window";

      self->Click(self->FollowX(), self->ButtonY());
      EXPECT_EQ(self->Commands(), std::vector<Command>({{10, 0.0f}})) << which << ", rest " << rest;
      OpenSettings(*self);
      EXPECT_NE(Popup(0), nullptr) << which << ", rest " << rest;
      EXPECT_TRUE(self->state().overlayWantsMouse.load());
      EXPECT_EQ(OpenPopupsOf(*other), 0) << which << ", rest " << rest;
      EXPECT_EQ(other->state().overlayWantsMouse.load(), rest == OverItsGear) << which << ", rest " << rest;
      CloseSettings(*self);
      EXPECT_EQ(OpenPopups(), 0);
      EXPECT_TRUE(self->Commands().empty());
      EXPECT_TRUE(other->Commands().empty()) << which << ", rest " << rest;
      self->RenderAlongside(nullptr);
    }
  }
}

TEST_F(WindowsTest, CompassDragInOneWhileTheOtherRenders) {
  // The compass centres: (744, 522) in 800 x 600, (584, 402) in 640 x 480. Each press lands 20 above.
  const struct {
    const char* what;
    bool otherDrags;  // the second window's record holds a drag of its own compass at the same time
  } cases[] = {{"other idle over its map", false}, {"both dragging", true}};
  for (const auto& c : cases) {
    Window a(800, 600);
    Window b(640, 480);
    a.state().mapRotation.store(33.0f);
    b.state().mapRotation.store(33.0f);
    a.RenderAlongside(&b);
    b.state().pointerFeed.Lock()->ring.Move(c.otherDrags ? 584.0f : 100.0f, c.otherDrags ? 382.0f : 100.0f);
    a.Hover(744.0f, 502.0f);
    a.state().pointerFeed.Lock()->ring.Button(0, true);
    b.state().pointerFeed.Lock()->ring.Button(0, c.otherDrags);
    a.Frame();
    // The first window's pointer to the right of its centre, the second one's below its centre.
    b.state().pointerFeed.Lock()->ring.Move(c.otherDrags ? 584.0f : 100.0f, c.otherDrags ? 422.0f : 100.0f);
    a.MoveTo(764.0f, 522.0f);
    a.Frame();

    const std::vector<Command> first = a.Commands();
    ASSERT_GE(first.size(), 3u) << c.what;
    for (const Command& command : first) EXPECT_EQ(command.code, 7) << c.what;
    EXPECT_EQ(first.back(), (Command{7, 90.0f})) << c.what;
    EXPECT_EQ(a.state().mapRotation.load(), 90.0f) << c.what;
    const std::vector<Command> second = b.Commands();
    if (c.otherDrags) {
      ASSERT_FALSE(second.empty()) << c.what;
      EXPECT_EQ(second.back(), (Command{7, 180.0f})) << c.what;
      EXPECT_EQ(b.state().mapRotation.load(), 180.0f) << c.what;
    } else {
      EXPECT_TRUE(second.empty()) << c.what;
      EXPECT_EQ(b.state().mapRotation.load(), 33.0f) << c.what;
      EXPECT_FALSE(b.state().overlayWantsMouse.load()) << c.what;
    }
    a.state().pointerFeed.Lock()->ring.Button(0, false);
    b.state().pointerFeed.Lock()->ring.Button(0, false);
    a.Frame();
  }
}

TEST_F(WindowsTest, PopupLeftOpenInOneWhileTheOtherIsClicked) {
  Window a(800, 600);
  Window b(640, 480);
  a.RenderAlongside(&b);
  OpenSettings(a);
  ASSERT_NE(Popup(0), nullptr);
  a.RenderAlongside(nullptr);

  b.RenderAlongside(&a);
  b.Click(b.FollowX(), b.ButtonY());
  EXPECT_EQ(b.Commands(), std::vector<Command>({{10, 0.0f}}));
  b.MoveTo(100.0f, 100.0f);
  EXPECT_FALSE(b.state().overlayWantsMouse.load()) << "the other window's popup holds only its own mouse";
  EXPECT_EQ(OpenPopupsOf(a), 1);
  EXPECT_TRUE(a.state().overlayWantsMouse.load());

  // Both popups open at once, each in its window; a choice in one leaves the other open.
  ASSERT_TRUE(ChooseFromSettings(b, {"Center on player"}));
  EXPECT_EQ(b.Commands(), std::vector<Command>({{1, 0.0f}}));
  EXPECT_EQ(OpenPopups(), 0);
  EXPECT_EQ(OpenPopupsOf(a), 1);
  EXPECT_TRUE(a.Commands().empty());
  b.RenderAlongside(nullptr);

  a.RenderAlongside(&b);
  a.Frame();
  ASSERT_TRUE(HoverItem(a, Popup(0), "Sync rotation to player camera"));
  a.Left(true);
  a.Left(false);
  EXPECT_EQ(a.Commands(), std::vector<Command>({{9, 0.0f}}));
  EXPECT_EQ(OpenPopups(), 0);
  EXPECT_TRUE(b.Commands().empty());
}

TEST_F(WindowsTest, WindowDestroyedWithItsPopupOpen) {
  CountedHeap heap;
  Window b(640, 480);
  for (int i = 0; i < 5; ++i) b.Frame();
  const long before = heap.live();

  auto a = std::make_unique<Window>(800, 600);
  a->RenderAlongside(&b);
  a->state().cartwellInstalled.store(true);
  OpenSettings(*a);
  ASSERT_TRUE(HoverItem(*a, Popup(0), "Cartwell"));
  ASSERT_NE(Popup(1), nullptr);
  EXPECT_EQ(LiveWindowContexts(), 2u);
  a.reset();

  EXPECT_EQ(LiveWindowContexts(), 1u);
  EXPECT_EQ(heap.live(), before) << "the window's context left something behind";
  b.Click(b.FollowX(), b.ButtonY());
  EXPECT_EQ(b.Commands(), std::vector<Command>({{10, 0.0f}}));
  OpenSettings(b);
  EXPECT_EQ(OpenPopups(), 1);
  CloseSettings(b);

  // A new window starts with nothing open and nothing held.
  Window c(800, 600);
  c.MoveTo(100.0f, 100.0f);
  EXPECT_EQ(OpenPopups(), 0);
  EXPECT_FALSE(c.state().overlayWantsMouse.load());
  EXPECT_TRUE(c.Commands().empty());
}

TEST_F(WindowsTest, OneFontAtlasUploadedOnceDrawsEveryWindow) {
  const int uploads = overlay_backend::FontUploads();
  Window a(800, 600);
  Window b(640, 480);
  Window c(320, 240);
  ImFontAtlas* atlas = nullptr;
  for (Window* w : {&a, &b, &c}) {
    w->state().followPlayer.store(true);  // the highlight pushes a colour, drawn with the atlas too
    w->Frame();
    ASSERT_NE(w->Context(), nullptr);
    ImGuiContext& context = *w->Context();
    if (atlas == nullptr) atlas = context.IO.Fonts;
    EXPECT_EQ(context.IO.Fonts, atlas);
    EXPECT_FALSE(context.FontAtlasOwnedByContext);
    // Even a window's first frame draws from the uploaded glyphs.
    ImDrawData* drawn = ImGui::GetDrawData();
    ASSERT_NE(drawn, nullptr);
    int commands = 0;
    for (int n = 0; n < drawn->CmdListsCount; ++n) {
      for (const ImDrawCmd& command : drawn->CmdLists[n]->CmdBuffer) {
        if (command.ElemCount == 0) continue;
        ++commands;
        EXPECT_EQ(command.GetTexID(), atlas->TexID);
      }
    }
    EXPECT_GT(commands, 0);
  }
  EXPECT_NE(atlas->TexID, nullptr);
  EXPECT_EQ(overlay_backend::FontUploads() - uploads, 1);
}

TEST_F(WindowsTest, ContextsEndWithTheOverlayAndComeBackFresh) {
  Window a(800, 600);
  Window b(640, 480);
  OpenSettings(a);
  OpenSettings(b);
  EXPECT_EQ(LiveWindowContexts(), 2u);
  const int uploads = overlay_backend::FontUploads();

  ShutdownOverlay();
  EXPECT_EQ(a.Context(), nullptr);
  EXPECT_EQ(b.Context(), nullptr);
  EXPECT_EQ(LiveWindowContexts(), 0u);
  a.Frame();  // not ready: nothing made
  EXPECT_EQ(a.Context(), nullptr);

  InitOverlay(nullptr, nullptr);
  for (Window* w : {&a, &b}) {
    w->Frame();
    ASSERT_NE(w->Context(), nullptr);
    EXPECT_EQ(OpenPopups(), 0);
    w->Click(w->FollowX(), w->ButtonY());
    EXPECT_EQ(w->Commands(), std::vector<Command>({{10, 0.0f}}));
  }
  EXPECT_EQ(LiveWindowContexts(), 2u);
  EXPECT_EQ(overlay_backend::FontUploads() - uploads, 1) << "one upload for the new atlas";
}

TEST(OverlayWindowsHeap, SteadyFramesInTurnAllocateNothing) {
  CountedHeap heap;
  ASSERT_TRUE(heap.CountsAKnownAllocation());
  overlay_backend::SetFontPaths(kTestFont, kTestFont);
  InitOverlay(nullptr, nullptr);
  {
    Window menus(800, 600);
    Window compass(640, 480);
    Window idle(320, 240);
    menus.state().cartwellInstalled.store(true);
    menus.SetLocos(u"Class 66\nClass 08\nClass 37");
    OpenSettings(menus);
    HoverItem(menus, Popup(0), "Cartwell");
    HoverItem(menus, Popup(1), "Follow");
    ASSERT_NE(Popup(2), nullptr);
    compass.Hover(600.0f, 390.0f);
    compass.Left(true);
    idle.MoveTo(100.0f, 100.0f);
    Window scaled(1200, 900);  // on a monitor of 144 DPI, with its own font size
    scaled.state().dpi.store(144);
    scaled.Hover(1160.0f, 880.0f);
    Window* windows[] = {&menus, &compass, &idle, &scaled};
    for (int i = 0; i < 30; ++i) {
      for (Window* w : windows) w->Frame();
    }
    const long before = heap.allocations();
    for (int i = 0; i < 120; ++i) {
      for (Window* w : windows) {
        w->Frame();
        w->Commands();
      }
    }
    EXPECT_EQ(heap.allocations() - before, 0);
  }
  ShutdownOverlay();
  overlay_backend::SetFontPaths(nullptr, nullptr);
}

// The game's thread lets go of windows while the render thread draws the others, and the overlay is
// built anew meanwhile; the last reference to a window drops on either thread.
TEST(OverlayWindowsThreads, WindowsEndOnAnyThreadWhileOthersRender) {
  InitOverlay(nullptr, nullptr);
  Guarded<std::vector<WindowStatePtr>> shown;
  std::atomic<bool> stop{false};
  std::atomic<long> frames{0};
  std::thread render([&] {
    while (!stop.load()) {
      const std::vector<WindowStatePtr> windows = *shown.Lock();
      for (const WindowStatePtr& w : windows) {
        // Pressing the gear in turn, so that popups open and close as windows come and go.
        w->pointerFeed.Lock()->ring.Button(0, frames.load() % 4 == 1);
        RunOverlayFrame(*w, 800, 600);
        frames.fetch_add(1);
      }
      std::this_thread::yield();
    }
  });
  auto waitForFrames = [&](long count) {
    const long target = frames.load() + count;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (frames.load() < target && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return frames.load() >= target;
  };
  for (int round = 0; round < 120; ++round) {
    auto w = std::make_shared<WindowState>();
    w->pointerFeed.Lock()->ring.Move(783.0f, 589.0f);
    shown.Lock()->push_back(std::move(w));
    ASSERT_TRUE(waitForFrames(6)) << "round " << round;
    {
      auto windows = shown.Lock();
      if (windows->size() > 3) windows->erase(windows->begin());
    }
    if (round % 40 == 39) {
      ShutdownOverlay();
      InitOverlay(nullptr, nullptr);
    }
  }
  stop.store(true);
  render.join();
  shown.Lock()->clear();
  EXPECT_EQ(LiveWindowContexts(), 0u);
  ShutdownOverlay();
}

}  // namespace
}  // namespace orvik::testing
