// Robustness of the window host: many create/destroy cycles under mouse traffic and frames from other
// threads leave no thread, window or handle behind; a window thread that reports after the creator
// gave up, or that outlives the destroy call's wait, ends cleanly on its own.
#include <d3d11.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "gtest_windows.h"
#include "test_textures.h"
#include "window_host_fixture.h"

using namespace fixture;

namespace {

// The windows of the current cycle, published by the game thread for the other threads. The other
// threads never search for windows themselves: searching the window list while other threads create
// and destroy windows at this rate can wedge the lab's Wine server.
struct CurrentWindow {
  std::atomic<int32_t> id{0};
  std::atomic<HWND> frame{nullptr};
  std::atomic<HWND> content{nullptr};
};

// Posts mouse and topmost messages to the current windows until stopped; a window destroyed meanwhile
// makes the post fail, as it would for the game's own late input.
void PostMouseTraffic(const std::atomic<bool>& stop, const CurrentWindow& current, std::atomic<int>& posted) {
  const UINT messages[] = {WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP,
                           WM_RBUTTONDOWN, WM_RBUTTONUP,   WM_MOUSEWHEEL};
  unsigned n = 0;
  while (!stop.load()) {
    for (HWND target : {current.frame.load(), current.content.load()}) {
      if (target == nullptr) continue;
      const UINT message = messages[n++ % 7];
      const WPARAM wParam = message == WM_MOUSEWHEEL ? MAKEWPARAM(0, 120) : 0;
      if (PostMessageW(target, message, wParam, MAKELPARAM(n % 300, n % 200))) posted.fetch_add(1);
    }
    if (n % 64 == 0) {
      if (HWND frame = current.frame.load()) PostMessageW(frame, kSetTopmostMessage, n % 128 == 0, 0);
    }
    Sleep(1);  // paced: a flood would only measure how fast message queues grow
  }
}

// The engine's render thread: frames of the current window, one after the other.
void RenderFrames(const std::atomic<bool>& stop, const CurrentWindow& current, std::atomic<int>& frames) {
  OrvikRenderEventFunc render = Orvik().getRenderEventFunc();
  while (!stop.load()) {
    if (const int32_t id = current.id.load()) {
      render(id);
      frames.fetch_add(1);
    }
    Sleep(1);
  }
}

enum class Ending { DestroyAtOnce, DestroyWithContent, UserCloseThenDestroy };

// One window from creation to destruction; false when the creation failed.
bool Cycle(const wchar_t* title, Ending ending, ID3D11Texture2D* texture, CurrentWindow& current) {
  const int32_t id = Orvik().createWindow(reinterpret_cast<const char16_t*>(title), 320, 240);
  if (id == 0) return false;
  Orvik().setFrameTexture(id, texture, 0, 0, 1, 1);
  HWND frame = FindFloatWindow(title);
  current.frame.store(frame);
  current.id.store(id);
  if (ending != Ending::DestroyAtOnce && frame != nullptr) {
    lab::WaitUntil([&] { return ContentWindowOf(frame) != nullptr; }, 2000);
    current.content.store(ContentWindowOf(frame));
    Sleep(5);  // a few frames and posts reach the complete window
  }
  if (ending == Ending::UserCloseThenDestroy && frame != nullptr) {
    PostMessageW(frame, WM_CLOSE, 0, 0);
    Sleep(2);
  }
  orvik::InputEvent events[64];
  Orvik().pollInputEvents(id, events, 64);
  current.id.store(0);
  Orvik().destroyWindow(id);
  current.frame.store(nullptr);
  current.content.store(nullptr);
  return true;
}

// 200 create/destroy cycles under mouse traffic and frames leave nothing behind
TEST(WindowRobustness, Case200CreateDestroyCyclesUnderMouseTrafficAndFramesLeaveNothingBehind) {
  EXPECT_TRUE(Orvik().Complete());
  ClearSettings();
  // A device of the test's own, so that frames really build and present swap chains.
  textures::OwnDevice source;
  EXPECT_TRUE(source.Create());
  CurrentWindow current;
  std::atomic<bool> stop{false};
  std::atomic<int> posted{0}, frames{0};

  // One cycle of each kind first: the system and the graphics stack set up what they keep for the
  // whole process (the compositor's shared objects, the graphics driver's threads) on first use.
  {
    std::thread renderer(RenderFrames, std::cref(stop), std::cref(current), std::ref(frames));
    EXPECT_TRUE(Cycle(L"Orvik warm-up", Ending::DestroyWithContent, source.texture.Get(), current));
    EXPECT_TRUE(Cycle(L"Orvik warm-up", Ending::UserCloseThenDestroy, source.texture.Get(), current));
    stop.store(true);
    renderer.join();
  }
  EXPECT_TRUE(lab::WaitUntil([] { return FloatWindows().empty(); }, 3000));
  lab::PumpMessages(100);
  const int threadsBefore = ThreadCount();
  const int handlesBefore = HandleCount();

  stop.store(false);
  int created = 0;
  const DWORD start = GetTickCount();
  {
    std::thread poster(PostMouseTraffic, std::cref(stop), std::cref(current), std::ref(posted));
    std::thread renderer(RenderFrames, std::cref(stop), std::cref(current), std::ref(frames));
    const Ending endings[] = {Ending::DestroyWithContent, Ending::DestroyAtOnce, Ending::UserCloseThenDestroy,
                              Ending::DestroyAtOnce};
    for (int i = 0; i < 200; ++i) {
      if (Cycle(L"Orvik cycle", endings[i % 4], source.texture.Get(), current)) ++created;
    }
    stop.store(true);
    poster.join();
    renderer.join();
  }
  std::printf("  %d windows in %lu ms, %d messages posted, %d frames\n", created,
              static_cast<unsigned long>(GetTickCount() - start), posted.load(), frames.load());
  EXPECT_EQ(created, 200);
  EXPECT_GT(posted.load(), 0);
  EXPECT_GT(frames.load(), 0);
  EXPECT_TRUE(lab::WaitUntil([] { return FloatWindows().empty(); }, 5000));
  // Each destroy waited for its thread; a thread still ending gets a moment more.
  EXPECT_TRUE(lab::WaitUntil([&] { return ThreadCount() <= threadsBefore; }, 5000));
  lab::PumpMessages(100);
  const int threadsAfter = ThreadCount();
  const int handlesAfter = HandleCount();
  std::printf("  threads %d -> %d, handles %d -> %d\n", threadsBefore, threadsAfter, handlesBefore, handlesAfter);
  EXPECT_LE(threadsAfter, threadsBefore);
  // A handle leaked per window would show as 200 or more. The few allowed are handles that the
  // system opens for the process on its own schedule (its worker threads' events and the like).
  EXPECT_LE(handlesAfter, handlesBefore + 8);
  ClearSettings();
}

// --- window threads that outlive the creator's or the destroyer's wait --------------------------------
// A computer-based-training hook sees a float window's creation and destruction on the window thread
// itself, so it can hold that thread up at exactly those points.

std::atomic<DWORD> holdCreationMs{0};
std::atomic<DWORD> holdDestructionMs{0};

bool IsFloatWindow(HWND window) {
  wchar_t name[64] = {};
  return GetClassNameW(window, name, 64) > 0 && std::wstring(name) == kFloatClass;
}

LRESULT CALLBACK HoldUp(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
    const wchar_t* cls = create->lpcs->lpszClass;
    if (!IS_INTRESOURCE(cls) && std::wstring(cls) == kFloatClass) Sleep(holdCreationMs.load());
  } else if (code == HCBT_DESTROYWND && IsFloatWindow(reinterpret_cast<HWND>(wParam))) {
    Sleep(holdDestructionMs.load());
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct HoldUpHook {
  HHOOK hook = SetWindowsHookExW(WH_CBT, HoldUp, GetModuleHandleW(nullptr), 0);
  ~HoldUpHook() {
    if (hook) UnhookWindowsHookEx(hook);
    holdCreationMs = 0;
    holdDestructionMs = 0;
  }
};

TEST(WindowRobustness, AWindowThatReportsAfterTheCreatorGaveUpClosesUnsavedAndLeavesNothingBehind) {
  ClearSettings();
  const int threadsBefore = ThreadCount();
  HoldUpHook hook;
  ASSERT_NE(hook.hook, nullptr);
  holdCreationMs = 5600;  // longer than the creator's 5000 ms, shorter than 5000 + its 2000 ms
  const DWORD start = GetTickCount();
  const int32_t failed = Orvik().createWindow(u"Orvik late", 320, 240);
  const DWORD took = GetTickCount() - start;
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(took >= 5000 && took < 7500);
  // The late thread found nobody waiting: its window went without a close, so nothing was saved.
  EXPECT_TRUE(lab::WaitUntil([] { return FloatWindows().empty(); }, 3000));
  EXPECT_TRUE(lab::WaitUntil([&] { return ThreadCount() <= threadsBefore; }, 3000));
  EXPECT_FALSE(SettingsFileExists());
  holdCreationMs = 0;
  // The failed id stays retired; the next window opens normally.
  const int32_t next = Orvik().createWindow(u"Orvik after late", 320, 240);
  EXPECT_GT(next, 0);
  Orvik().destroyWindow(next);
  EXPECT_TRUE(FloatWindows().empty());
  ClearSettings();
}

TEST(WindowRobustness, AWindowThreadSlowerThanTheDestroyCallsWaitStillSavesClosesAndEnds) {
  ClearSettings();
  const int threadsBefore = ThreadCount();
  HoldUpHook hook;
  ASSERT_NE(hook.hook, nullptr);
  OpenedWindow opened = OpenWindow(Orvik(), L"Orvik slow close", 400, 300, OpenUntil::Shown);
  EXPECT_NE(opened.frame, nullptr);
  Orvik().setMapZoom(opened.id, 321.0f);
  holdDestructionMs = 3000;  // longer than the destroy call's 2000 ms
  const DWORD start = GetTickCount();
  Orvik().destroyWindow(opened.id);
  const DWORD took = GetTickCount() - start;
  EXPECT_TRUE(took >= 1900 && took < 2900);
  // The record is gone from the game's side, but its window thread still uses it to finish the close.
  EXPECT_EQ(SettingsLine("mapZoom"), "mapZoom=321.0");
  EXPECT_TRUE(IsWindow(opened.frame));
  EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(opened.frame); }, 4000));
  EXPECT_TRUE(lab::WaitUntil([&] { return ThreadCount() <= threadsBefore; }, 3000));
  float zoom = 0;
  Orvik().getPersistedState(opened.id, nullptr, nullptr, nullptr, &zoom);
  EXPECT_EQ(zoom, 500.0f);
  ClearSettings();
}

}  // namespace
