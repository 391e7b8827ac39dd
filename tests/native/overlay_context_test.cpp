// The overlay's lifetime and a window's UI context: the fonts, what a frame takes from the window and
// writes back, and no heap traffic in a steady frame.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "counted_heap.h"
#include "overlay_harness.h"
#include "plugin/pointer_route.h"

namespace orvik::testing {
namespace {

using ContextTest = OverlayTest;

TEST(OverlayLifecycle, ReadyFromInitUntilShutdownAndFramesOnlyThen) {
  WindowState state;
  state.overlayWantsMouse.store(true);
  state.pointerFeed.Lock()->ring.Wheel(2.0f);
  auto untouched = [&] {
    EXPECT_TRUE(state.overlayWantsMouse.load());
    EXPECT_TRUE(PointerChangesWaiting(state));
  };

  EXPECT_FALSE(OverlayReady());
  ShutdownOverlay();  // nothing to shut down
  RunOverlayFrame(state, 800, 600);
  untouched();

  InitOverlay(nullptr, nullptr);
  EXPECT_TRUE(OverlayReady());
  EXPECT_EQ(UiContextOf(state), nullptr) << "made on the window's first frame";
  EXPECT_EQ(ImGui::GetCurrentContext(), nullptr) << "the overlay leaves no context current";

  // Before the first mouse message the pointer is at (-1, -1), outside every control.
  RunOverlayFrame(state, 800, 600);
  EXPECT_FALSE(state.overlayWantsMouse.load());
  EXPECT_FALSE(PointerChangesWaiting(state));
  EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
  ASSERT_NE(UiContextOf(state), nullptr);
  {
    CurrentUiContext window(UiContextOf(state));
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
    EXPECT_NE(ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange, 0);
    EXPECT_EQ(style.WindowRounding, 0.0f);
    EXPECT_EQ(style.WindowBorderSize, 0.0f);
    EXPECT_EQ(style.FrameRounding, 3.0f);
    EXPECT_EQ(style.PopupBorderSize, 1.0f);
    EXPECT_EQ(style.Colors[ImGuiCol_WindowBg].x, 0.12f);
  }

  ShutdownOverlay();
  EXPECT_FALSE(OverlayReady());
  EXPECT_EQ(UiContextOf(state), nullptr);
  EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
  state.overlayWantsMouse.store(true);
  state.pointerFeed.Lock()->ring.Wheel(2.0f);
  RunOverlayFrame(state, 800, 600);
  untouched();
}

TEST(OverlayLifecycle, SecondInitReplacesTheContext) {
  CountedHeap heap;
  overlay_backend::SetFontPaths(kTestFont, kTestFont);
  {
    InitOverlay(nullptr, nullptr);
    Window w;
    OpenSettings(w);
    ASSERT_EQ(OpenPopups(), 1);

    InitOverlay(nullptr, nullptr);  // the device bound again without a shutdown in between
    EXPECT_TRUE(OverlayReady());
    EXPECT_EQ(w.Context(), nullptr);
    w.Frame();
    EXPECT_EQ(OpenPopups(), 0);
    ShutdownOverlay();
  }
  overlay_backend::SetFontPaths(nullptr, nullptr);
  EXPECT_EQ(heap.live(), 0) << "something of a context was left behind";
  EXPECT_GT(heap.allocations(), 0);
}

TEST_F(ContextTest, WheelNotchesOfOneFrame) {
  Window w;
  w.Frame();
  float wheel = 0.0f;
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_NewFramePost;
  hook.UserData = &wheel;
  hook.Callback = [](ImGuiContext* context, ImGuiContextHook* self) {
    *static_cast<float*>(self->UserData) = context->IO.MouseWheel;
  };
  ImGui::AddContextHook(ImGui::GetCurrentContext(), &hook);

  // Notches as the window thread hands them over, each turn of a run on its own.
  const struct {
    std::vector<float> turns;
    float wheel;
  } cases[] = {{{1.0f, 1.0f, 1.0f}, 3.0f}, {{-2.0f}, -2.0f}, {{0.5f}, 0.5f}, {{}, 0.0f}, {{-0.5f, -0.5f}, -1.0f}};
  float x = 10.0f;
  for (const auto& c : cases) {
    for (float turn : c.turns) w.state().pointerFeed.Lock()->ring.Wheel(turn);
    // A pointer that moved, over the map: a frame without wheel steps runs its UI for it, too. The
    // library takes the move one frame after the turns, so a second frame empties what it holds.
    w.state().pointerFeed.Lock()->ring.Move(x += 1.0f, 10.0f);
    wheel = -99.0f;
    w.Frame();
    EXPECT_EQ(wheel, c.wheel) << c.wheel;
    w.Frame();
    EXPECT_FALSE(PointerChangesWaiting(w.state())) << c.wheel;
  }
}

TEST_F(ContextTest, WheelStepsDuringAFrameCountForTheNext) {
  struct Seen {
    WindowState* state;
    float wheel;
  } seen{nullptr, 0.0f};
  Window w;
  w.Frame();
  seen.state = &w.state();
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_NewFramePost;
  hook.UserData = &seen;
  hook.Callback = [](ImGuiContext* context, ImGuiContextHook* self) {
    auto* s = static_cast<Seen*>(self->UserData);
    s->wheel = context->IO.MouseWheel;
    s->state->pointerFeed.Lock()->ring.Wheel(1.0f);  // a notch arrives while the frame runs
  };
  ImGui::AddContextHook(ImGui::GetCurrentContext(), &hook);

  w.state().pointerFeed.Lock()->ring.Wheel(2.0f);
  w.Frame();
  EXPECT_EQ(seen.wheel, 2.0f);
  EXPECT_TRUE(PointerChangesWaiting(w.state()));
  w.Frame();
  EXPECT_EQ(seen.wheel, 1.0f);
}

// A click quicker than the frames: its press and release both wait in the ring, and the UI library
// takes them in two frames, so the control still clicks.
TEST_F(ContextTest, PressAndReleaseBetweenTwoFramesStillClick) {
  const struct {
    const char* what;
    float x, y;  // in an 800 x 600 window; the compass centre is (744, 522)
    int button;
    std::vector<Command> commands;
    int popups;
    float rotation;
  } cases[] = {
      {"follow button", 757.0f, 589.0f, 0, {{10, 0.0f}}, 0, 33.0f},
      {"gear button", 783.0f, 589.0f, 0, {}, 1, 33.0f},
      {"compass press north of the centre", 744.0f, 500.0f, 0, {{7, 0.0f}}, 0, 0.0f},
      {"compass reset", 744.0f, 500.0f, 1, {{8, 0.0f}}, 0, 0.0f},
  };
  for (const auto& c : cases) {
    Window w;
    w.state().mapRotation.store(33.0f);
    w.Hover(c.x, c.y);
    {
      auto feed = w.state().pointerFeed.Lock();
      feed->ring.Button(c.button, true);
      feed->ring.Button(c.button, false);
    }
    for (int frame = 0; frame < 3; ++frame) w.Frame();
    EXPECT_EQ(w.Commands(), c.commands) << c.what;
    EXPECT_EQ(OpenPopups(), c.popups) << c.what;
    EXPECT_EQ(w.state().mapRotation.load(), c.rotation) << c.what;
    EXPECT_FALSE(PointerChangesWaiting(w.state())) << c.what;
  }
}

// A minimised window has an empty client area; frames of it and of tiny ones must run all the same.
TEST_F(ContextTest, EmptyAndTinyClientAreas) {
  const struct {
    int width, height;
  } sizes[] = {{0, 0}, {1, 1}, {0, 600}, {800, 0}, {30, 135}, {800, 600}};
  Window w;
  w.state().pointerFeed.Lock()->ring.Move(5.0f, 5.0f);
  for (const auto& size : sizes) {
    w.Resize(size.width, size.height);
    w.Frame();
    w.Frame();
    EXPECT_EQ(Compass() != nullptr, size.height > 134) << size.width << " x " << size.height;
    EXPECT_NE(Toolbar(), nullptr);
  }
  EXPECT_TRUE(w.Commands().empty());
}

TEST(OverlayFonts, MergedGlyphsFollowTheFiles) {
  const char* missing = "/nonexistent/font.ttf";
  const struct {
    const char* what;
    const char* ui;
    const char* symbol;
    bool punctuation;
    bool symbols;
  } cases[] = {
      {"both", kTestFont, kTestFont, true, true},
      {"no ui font", missing, kTestFont, false, true},
      {"no symbol font", kTestFont, missing, true, false},
      {"neither", missing, nullptr, false, false},
  };
  const unsigned punctuation[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201B, 0x201C, 0x201D, 0x2026};
  const unsigned symbols[] = {0x2699, 0x25CE};
  const unsigned neverMerged[] = {0x2012, 0x2015, 0x201E, 0x2022, 0x2025, 0x2698, 0x25CF, 0x2190};
  for (const auto& c : cases) {
    overlay_backend::SetFontPaths(c.ui, c.symbol);
    InitOverlay(nullptr, nullptr);
    Window w(800, 600);
    w.Frame();
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 1) << c.what;
    EXPECT_EQ(font->FontSize, 13.0f) << c.what;
    for (unsigned cp : punctuation) {
      EXPECT_EQ(font->FindGlyphNoFallback(static_cast<ImWchar>(cp)) != nullptr, c.punctuation) << c.what << " " << cp;
    }
    for (unsigned cp : symbols) {
      const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(cp));
      EXPECT_EQ(glyph != nullptr, c.symbols) << c.what << " " << cp;
      if (glyph != nullptr) {
        EXPECT_GE(glyph->AdvanceX, 13.0f) << cp;
      }
    }
    for (unsigned cp : neverMerged) {
      EXPECT_EQ(font->FindGlyphNoFallback(static_cast<ImWchar>(cp)), nullptr) << c.what << " " << cp;
    }

    // What the toolbar shows: the missing characters become the fallback "?".
    const DrawnText text(*Toolbar()->DrawList);
    EXPECT_EQ(text.Text(ImRect(0, 578, 746, 600)), c.punctuation ? "Ostvale \xE2\x80\x94 Map" : "Ostvale ? Map")
        << c.what;
    EXPECT_EQ(text.Text(ImRect(746, 580, 768, 598)), c.symbols ? "\xE2\x97\x8E" : "?") << c.what;
    EXPECT_EQ(text.Text(ImRect(772, 580, 794, 598)), c.symbols ? "\xE2\x9A\x99" : "?") << c.what;
    ShutdownOverlay();
  }
  overlay_backend::SetFontPaths(nullptr, nullptr);
}

// After warm-up a frame reuses what the library already holds, whatever controls are in use.
TEST(OverlayHeap, SteadyFramesAllocateNothing) {
  CountedHeap heap;
  ASSERT_TRUE(heap.CountsAKnownAllocation());
  overlay_backend::SetFontPaths(kTestFont, kTestFont);
  InitOverlay(nullptr, nullptr);
  const struct {
    const char* what;
    void (*enter)(Window&);
  } scenes[] = {
      {"compass held with its tooltip",
       [](Window& w) {
         w.Hover(760.0f, 510.0f);
         w.Left(true);
       }},
      {"follow tooltip while following",
       [](Window& w) {
         w.state().followPlayer.store(true);
         w.Hover(w.FollowX(), w.ButtonY());
       }},
      {"cartwell follow menu open",
       [](Window& w) {
         w.state().cartwellInstalled.store(true);
         w.SetLocos(u"Class 66\nClass 08\nClass 37");
         OpenSettings(w);
         HoverItem(w, Popup(0), "Cartwell");
         HoverItem(w, Popup(1), "Follow");
         HoverItem(w, Popup(2), "Class 08");
       }},
  };
  for (const auto& scene : scenes) {
    Window w;
    scene.enter(w);
    for (int i = 0; i < 30; ++i) w.Frame();
    const long before = heap.allocations();
    for (int i = 0; i < 120; ++i) {
      w.Frame();
      w.Commands();
    }
    EXPECT_EQ(heap.allocations() - before, 0) << scene.what;
    w.Left(false);
    CloseSettings(w);
  }
  ShutdownOverlay();
  overlay_backend::SetFontPaths(nullptr, nullptr);
}

}  // namespace
}  // namespace orvik::testing
