// The paths of a paced frame that Wine's chains never take, through the window's chain and its latency
// object with the plugin's code linked in: a latency object that is not signalled, a present that is
// still drawing, fails or finds the device removed; and the game's questions through the export.
#include <d3d11.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>

#include "debug_output.h"
#include "gtest_windows.h"
#include "lab_agent.h"
#include "plugin/orvik_api.h"
#include "plugin/render_seam.h"
#include "plugin/window_registry.h"
#include "plugin/window_state.h"
#include "render/blit_pipeline.h"
#include "render/present_target.h"
#include "test_textures.h"
#include "test_window.h"

namespace {

using textures::NewDevice;

using namespace orvik;

// A chain that forwards to a real one, but answers the presents it is told to with a code of its own
// (presenting nothing), as a full queue or a removed device would.
class ScriptedChain final : public IDXGISwapChain {
 public:
  explicit ScriptedChain(ComPtr<IDXGISwapChain> real) : real_(std::move(real)) {}

  std::deque<HRESULT> answers;  // the next presents' codes; empty: the real chain presents
  int presents = 0;             // every Present call

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDXGIObject) || iid == __uuidof(IDXGIDeviceSubObject) ||
        iid == __uuidof(IDXGISwapChain)) {
      *out = static_cast<IDXGISwapChain*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The test deletes it; the last reference lets the real chain go, as the chain itself would go.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) real_.Reset();
    return left;
  }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID g, UINT n, const void* d) override {
    return real_->SetPrivateData(g, n, d);
  }
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID g, const IUnknown* u) override {
    return real_->SetPrivateDataInterface(g, u);
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID g, UINT* n, void* d) override {
    return real_->GetPrivateData(g, n, d);
  }
  HRESULT STDMETHODCALLTYPE GetParent(REFIID iid, void** out) override { return real_->GetParent(iid, out); }
  HRESULT STDMETHODCALLTYPE GetDevice(REFIID iid, void** out) override { return real_->GetDevice(iid, out); }
  HRESULT STDMETHODCALLTYPE Present(UINT sync, UINT flags) override {
    ++presents;
    lastFlags = flags;
    if (answers.empty()) return real_->Present(sync, flags);
    const HRESULT answer = answers.front();
    answers.pop_front();
    return answer;
  }
  HRESULT STDMETHODCALLTYPE GetBuffer(UINT i, REFIID iid, void** out) override { return real_->GetBuffer(i, iid, out); }
  HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL f, IDXGIOutput* o) override {
    return real_->SetFullscreenState(f, o);
  }
  HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL* f, IDXGIOutput** o) override {
    return real_->GetFullscreenState(f, o);
  }
  HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* desc) override { return real_->GetDesc(desc); }
  HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT n, UINT w, UINT h, DXGI_FORMAT f, UINT flags) override {
    return real_->ResizeBuffers(n, w, h, f, flags);
  }
  HRESULT STDMETHODCALLTYPE ResizeTarget(const DXGI_MODE_DESC* mode) override { return real_->ResizeTarget(mode); }
  HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput** o) override { return real_->GetContainingOutput(o); }
  HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS* s) override {
    return real_->GetFrameStatistics(s);
  }
  HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT* count) override { return real_->GetLastPresentCount(count); }

  UINT lastFlags = 0;
  ULONG references() const { return references_; }

 private:
  ComPtr<IDXGISwapChain> real_;
  std::atomic<ULONG> references_{1};  // the one the window's slot takes over
};

// A float window and its content child on this thread, registered under an id as the plugin's are,
// showing a texture of the test's device.
struct PacedWindow {
  static constexpr WindowId kId = 7001;
  wintest::TestWindow pair;
  std::shared_ptr<WindowState> state = std::make_shared<WindowState>();
  ComPtr<ID3D11Texture2D> texture;

  explicit PacedWindow(ID3D11Device* device) {
    state->floatWindow.store(pair.parent);
    state->contentWindow.store(pair.child);
    state->clientWidth.store(320);
    state->clientHeight.store(240);
    // The slowest rate: a frame is never due again within the few milliseconds a check takes.
    state->mapFrameRate.store(15);
    texture = textures::Solid(device, 0x305070);
    state->frameTexture.HandOver(texture.Get());
    Registry().Register(kId, state);
  }
  ~PacedWindow() {
    Registry().Unregister(kId);
    TryReleaseSwapChain(*state);
    state->frameTexture.HandOver(nullptr);
  }

  // Waits (a bounded time) until the window's schedule has a frame due, whatever its latency object says.
  ::testing::AssertionResult WaitUntilScheduleDue() const {
    return lab::WaitUntil([&] { return state->schedule.Lock()->IsDue(NowNs()); }, 2000);
  }
  // The same, once the game's last true answer no longer paces the window: a render event with no
  // answer is then composed by the schedule.
  ::testing::AssertionResult WaitUntilPacedByTheSchedule() const {
    return lab::WaitUntil(
        [&] {
          auto schedule = state->schedule.Lock();
          return !schedule->PacedByAnswers(NowNs()) && schedule->IsDue(NowNs());
        },
        2000);
  }
  static int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  bool HasChain() {
    auto present = state->present.Lock();
    return present->target && present->target->swapChain;
  }
  UINT PresentCount() {
    auto present = state->present.Lock();
    UINT count = 0;
    if (present->target && present->target->swapChain) present->target->swapChain->GetLastPresentCount(&count);
    return count;
  }
  // Puts `chain` in the place of the window's chain; the real one is kept inside it.
  void Script(ScriptedChain*& chain) {
    auto present = state->present.Lock();
    chain = new ScriptedChain(present->target->swapChain);
    present->target->swapChain.Attach(chain);
  }
};

TEST(CompositorPacingInprocess, ALatencyObjectThatIsNotSignalledMakesTheWindowNotDueEachSignalLetsOneFrameThrough) {
  ComPtr<ID3D11Device> device = NewDevice();
  EXPECT_TRUE(device);
  InitGraphics(Graphics().Lock(), device.Get());
  {
    PacedWindow window(device.Get());
    RenderEvent(PacedWindow::kId);
    EXPECT_TRUE(window.HasChain());
    const UINT first = window.PresentCount();
    EXPECT_GE(first, 1u);

    // In place of the chain's own object (Wine's chains have none): a semaphore, as the system's is.
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 8, nullptr);
    window.state->latencyGate.Lock()->waitable = std::shared_ptr<void>(semaphore, [](void* h) { CloseHandle(h); });
    EXPECT_TRUE(window.WaitUntilScheduleDue());
    EXPECT_FALSE(IsFrameDue(*window.state));
    for (int i = 0; i < 3; ++i) RenderEvent(PacedWindow::kId);
    EXPECT_EQ(window.PresentCount(), first);

    ReleaseSemaphore(semaphore, 1, nullptr);
    EXPECT_TRUE(IsFrameDue(*window.state));   // takes the signal, and keeps it for the next event
    EXPECT_FALSE(IsFrameDue(*window.state));  // asked again at once: that answer has the slot
    RenderEvent(PacedWindow::kId);
    EXPECT_EQ(window.PresentCount(), first + 1);
    EXPECT_TRUE(window.WaitUntilPacedByTheSchedule());
    RenderEvent(PacedWindow::kId);  // the one signal is spent
    EXPECT_EQ(window.PresentCount(), first + 1);
    EXPECT_FALSE(IsFrameDue(*window.state));
  }
  ShutdownGraphics(Graphics().Lock());
}

TEST(CompositorPacingInprocess, APresentThatIsStillDrawingIsNoFrameTheNextEventComposesAgain) {
  ComPtr<ID3D11Device> device = NewDevice();
  InitGraphics(Graphics().Lock(), device.Get());
  {
    PacedWindow window(device.Get());
    RenderEvent(PacedWindow::kId);
    EXPECT_TRUE(window.HasChain());
    ScriptedChain* chain = nullptr;
    window.Script(chain);
    const UINT before = window.PresentCount();
    chain->answers = {DXGI_ERROR_WAS_STILL_DRAWING, DXGI_ERROR_WAS_STILL_DRAWING};
    EXPECT_TRUE(window.WaitUntilScheduleDue());
    RenderEvent(PacedWindow::kId);
    RenderEvent(PacedWindow::kId);  // back to back: both still due, as neither reached the screen
    EXPECT_EQ(chain->presents, 2);
    EXPECT_NE(chain->lastFlags & DXGI_PRESENT_DO_NOT_WAIT, 0u);
    RenderEvent(PacedWindow::kId);  // the real present
    EXPECT_EQ(chain->presents, 3);
    EXPECT_EQ(window.PresentCount(), before + 1);
    RenderEvent(PacedWindow::kId);  // right after a frame that reached the screen: not due
    EXPECT_EQ(chain->presents, 3);
    TryReleaseSwapChain(*window.state);
    EXPECT_EQ(chain->references(), 0ul);
    delete chain;
  }
  ShutdownGraphics(Graphics().Lock());
}

TEST(CompositorPacingInprocess, APresentThatFindsTheDeviceRemovedStopsComposingAndLetsTheChainGoUntilTheNextBinding) {
  ComPtr<ID3D11Device> device = NewDevice();
  InitGraphics(Graphics().Lock(), device.Get());
  {
    PacedWindow window(device.Get());
    RenderEvent(PacedWindow::kId);
    EXPECT_TRUE(window.HasChain());
    ScriptedChain* chain = nullptr;
    window.Script(chain);
    chain->answers = {DXGI_ERROR_DEVICE_REMOVED};
    EXPECT_TRUE(window.WaitUntilScheduleDue());
    RenderEvent(PacedWindow::kId);
    EXPECT_EQ(chain->presents, 1);
    EXPECT_FALSE(window.HasChain());
    EXPECT_EQ(chain->references(), 0ul);  // the plugin holds no reference to it any more
    EXPECT_TRUE(Graphics().Lock()->deviceLost);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(window.WaitUntilScheduleDue());
      RenderEvent(PacedWindow::kId);
    }
    EXPECT_FALSE(window.HasChain());  // nothing composes on the lost device

    InitGraphics(Graphics().Lock(), device.Get());  // the engine's initialize event, here with the same device
    EXPECT_FALSE(Graphics().Lock()->deviceLost);
    EXPECT_TRUE(window.WaitUntilScheduleDue());
    RenderEvent(PacedWindow::kId);
    EXPECT_TRUE(window.HasChain());
    EXPECT_GE(window.PresentCount(), 1u);
    delete chain;
  }
  ShutdownGraphics(Graphics().Lock());
}

// a device taken from the game's texture and lost: its textures bind nothing, the first texture of
// another device binds that one and frames present again
TEST(CompositorPacingInprocess, ALostDeviceTakenFromTheTexturesIsBoundAgainFromTheFirstTextureOfAnotherDevice) {
  ComPtr<ID3D11Device> first = NewDevice();
  ComPtr<ID3D11Device> second = NewDevice();
  ASSERT_TRUE(first && second);
  ShutdownGraphics(Graphics().Lock());  // no engine: the frame takes the texture's device
  {
    PacedWindow window(first.Get());
    RenderEvent(PacedWindow::kId);
    EXPECT_TRUE(window.HasChain());
    EXPECT_EQ(Graphics().Lock()->device, first.Get());
    ScriptedChain* chain = nullptr;
    window.Script(chain);
    chain->answers = {DXGI_ERROR_DEVICE_REMOVED};
    EXPECT_TRUE(window.WaitUntilScheduleDue());
    RenderEvent(PacedWindow::kId);
    EXPECT_TRUE(Graphics().Lock()->deviceLost);
    EXPECT_EQ(chain->references(), 0ul);

    // Another texture, still of the lost device: as many due events as the new device gets below.
    ComPtr<ID3D11Texture2D> stale = textures::Solid(first.Get(), 0x607080);
    window.state->frameTexture.HandOver(stale.Get());
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(window.WaitUntilScheduleDue());
      RenderEvent(PacedWindow::kId);
    }
    EXPECT_FALSE(window.HasChain());
    EXPECT_TRUE(Graphics().Lock()->deviceLost);
    EXPECT_EQ(Graphics().Lock()->device, first.Get());

    ComPtr<ID3D11Texture2D> fresh = textures::Solid(second.Get(), 0x207040);
    window.state->frameTexture.HandOver(fresh.Get());
    UINT presented = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(window.WaitUntilScheduleDue());
      RenderEvent(PacedWindow::kId);
      presented = window.PresentCount();
    }
    EXPECT_FALSE(Graphics().Lock()->deviceLost);
    EXPECT_EQ(Graphics().Lock()->device, second.Get());
    EXPECT_TRUE(window.HasChain());
    EXPECT_EQ(presented, 3u);
    delete chain;
  }
  ShutdownGraphics(Graphics().Lock());
}

TEST(CompositorPacingInprocess, AMinimisedWindowAndOneOnNoMonitorAreNeverDueAndComposeNothingBackInViewTheyAre) {
  ComPtr<ID3D11Device> device = NewDevice();
  InitGraphics(Graphics().Lock(), device.Get());
  {
    PacedWindow window(device.Get());
    RenderEvent(PacedWindow::kId);
    ScriptedChain* chain = nullptr;
    window.Script(chain);
    const struct {
      const char* name;
      void (*hide)(HWND);
      void (*show)(HWND);
    } cases[] = {
        {"minimised", [](HWND w) { ShowWindow(w, SW_MINIMIZE); }, [](HWND w) { ShowWindow(w, SW_RESTORE); }},
        {"on no monitor", [](HWND w) { SetWindowPos(w, nullptr, -30000, -30000, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
         [](HWND w) { SetWindowPos(w, nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      c.hide(window.pair.parent);
      lab::PumpMessages(50);
      EXPECT_TRUE(window.WaitUntilScheduleDue());
      const int presents = chain->presents;
      // As long as its twin below waits for the window to become due.
      EXPECT_TRUE(lab::HoldsFor([&] { return !IsFrameDue(*window.state); }, 500));
      RenderEvent(PacedWindow::kId);
      EXPECT_EQ(chain->presents, presents);
      c.show(window.pair.parent);
      EXPECT_TRUE(lab::WaitUntil([&] { return IsFrameDue(*window.state); }, 500));
      RenderEvent(PacedWindow::kId);
      EXPECT_EQ(chain->presents, presents + 1);
    }
    TryReleaseSwapChain(*window.state);
    delete chain;
  }
  ShutdownGraphics(Graphics().Lock());
}

TEST(CompositorPacingInprocess, ATrueAnswerIsHonouredByTheNextRenderEventEvenWhenAFrameMovedTheScheduleMeanwhile) {
  ComPtr<ID3D11Device> device = NewDevice();
  InitGraphics(Graphics().Lock(), device.Get());
  {
    PacedWindow window(device.Get());
    RenderEvent(PacedWindow::kId);
    EXPECT_TRUE(window.HasChain());
    // The second event must come before the schedule's next slot is due, or presenting is right: a
    // loaded machine that holds the thread up that long gets another try, and the check is exact in
    // the try that counts.
    constexpr int kTries = 5;
    bool judged = false;
    for (int attempt = 0; attempt < kTries && !judged; ++attempt) {
      EXPECT_TRUE(window.WaitUntilScheduleDue());
      EXPECT_TRUE(ORVIK_IsFrameDue(PacedWindow::kId));
      // A frame on its way before the question takes the next slot: nothing is due by the schedule now.
      window.state->schedule.Lock()->Take(PacedWindow::NowNs(), FrameIntervalNs(15, 60000));
      const UINT before = window.PresentCount();
      RenderEvent(PacedWindow::kId);
      EXPECT_EQ(window.PresentCount(), before + 1);
      RenderEvent(PacedWindow::kId);
      if (window.state->schedule.Lock()->IsDue(PacedWindow::NowNs())) continue;  // held up: try again
      judged = true;
      EXPECT_EQ(window.PresentCount(), before + 1);
    }
    EXPECT_TRUE(judged) << "no try ran both events within half a slot";
  }
  ShutdownGraphics(Graphics().Lock());
}

TEST(CompositorPacingInprocess, AFailedPresentKeepsTheLatencySignalAndIsReportedOnceTheNextEventPresentsAgain) {
  debug_output::CaughtDebugOutput caught;
  ComPtr<ID3D11Device> device = NewDevice();
  InitGraphics(Graphics().Lock(), device.Get());
  {
    PacedWindow window(device.Get());
    RenderEvent(PacedWindow::kId);
    EXPECT_TRUE(window.HasChain());
    ScriptedChain* chain = nullptr;
    window.Script(chain);
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 8, nullptr);  // one signal, for one frame
    window.state->latencyGate.Lock()->waitable = std::shared_ptr<void>(semaphore, [](void* h) { CloseHandle(h); });
    const UINT before = window.PresentCount();
    chain->answers = {DXGI_ERROR_INVALID_CALL, DXGI_ERROR_INVALID_CALL};
    EXPECT_TRUE(window.WaitUntilScheduleDue());
    RenderEvent(PacedWindow::kId);
    RenderEvent(PacedWindow::kId);  // due again, on the signal the failed one kept
    EXPECT_EQ(chain->presents, 2);
    RenderEvent(PacedWindow::kId);  // the real present
    EXPECT_EQ(chain->presents, 3);
    EXPECT_EQ(window.PresentCount(), before + 1);
    EXPECT_TRUE(window.WaitUntilScheduleDue());
    RenderEvent(PacedWindow::kId);  // that present spent the one signal
    EXPECT_EQ(chain->presents, 3);
    EXPECT_EQ(debug_output::Count("Orvik: Present failed: 0x887A0001\n"), size_t{1});
    TryReleaseSwapChain(*window.state);
    delete chain;
  }
  ShutdownGraphics(Graphics().Lock());
}

TEST(CompositorPacingInprocess, AGameAt144FramesASecondAskingEveryFrameItsRenderThreadAFrameBehindGetsTheRate) {
  ComPtr<ID3D11Device> device = NewDevice();
  InitGraphics(Graphics().Lock(), device.Get());
  {
    PacedWindow window(device.Get());
    window.state->mapFrameRate.store(0);  // the display's rate: 60 in the lab
    RenderEvent(PacedWindow::kId);
    EXPECT_TRUE(window.HasChain());
    constexpr int kFrames = 144 * 3;
    constexpr int64_t kGameFrameNs = 1000000000 / 144;
    int trueAnswers = 0;
    int composed = 0;
    int composedWithoutAnswer = 0;
    int heldUp = 0;  // frames whose question came over a quarter frame late: the loop lost its time
    // The true answers whose events have not come, oldest first, by when they were asked. One whose
    // event comes after it expired (two intervals on) goes without one: only a held-up loop makes it.
    constexpr int64_t kAnswerLifeNs = 2 * (1000000000 / 60);
    std::deque<int64_t> waiting;
    int expired = 0;
    const int64_t start = PacedWindow::NowNs();
    for (int k = 0; k <= kFrames; ++k) {
      while (PacedWindow::NowNs() < start + k * kGameFrameNs) {
      }
      const int64_t asked = PacedWindow::NowNs();
      if (asked - (start + k * kGameFrameNs) > kGameFrameNs / 4) ++heldUp;
      if (k < kFrames && ORVIK_IsFrameDue(PacedWindow::kId)) {  // the main thread's frame k
        ++trueAnswers;
        waiting.push_back(asked);
      }
      if (k == 0) continue;
      const UINT before = window.PresentCount();
      RenderEvent(PacedWindow::kId);  // the render thread's frame k - 1
      if (window.PresentCount() != before) {
        ++composed;
        if (waiting.empty()) {
          ++composedWithoutAnswer;
        } else {
          waiting.pop_front();
        }
      } else {
        const int64_t now = PacedWindow::NowNs();
        while (!waiting.empty() && now - waiting.front() > kAnswerLifeNs) {
          waiting.pop_front();
          ++expired;
        }
      }
    }
    const double seconds = static_cast<double>(PacedWindow::NowNs() - start) / 1e9;
    std::printf("  %d true answers and %d composed frames in %.2f s, %d frames held up, %d answers expired, %d left\n",
                trueAnswers, composed, seconds, heldUp, expired, static_cast<int>(waiting.size()));
    // Never above the rate; below it only by the frames a loaded machine held up (each costs a slot at most).
    EXPECT_LE(trueAnswers, 62 * 3 + 1);
    EXPECT_GE(trueAnswers + heldUp, 58 * 3);
    // Each true answer is followed by exactly one composed event, in order, and no event is composed
    // without one; only a frame the loop was held up in may leave an answer without its event (one
    // that expired, or whose event came too late to be composed).
    EXPECT_EQ(composedWithoutAnswer, 0);
    EXPECT_LE(expired + static_cast<int>(waiting.size()), heldUp);
  }
  ShutdownGraphics(Graphics().Lock());
}

}  // namespace
