// The swap-chain rules seen from inside the renderer, with the plugin's code linked into this program:
// which call keeps, replaces or refuses a window's chain (minimised, resized, a new device binding, a
// second binding of the same device), and the window thread's release against a running frame.
#include <d3d11.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine_host.h"
#include "gtest_windows.h"
#include "lab_agent.h"
#include "plugin/render_seam.h"
#include "plugin/window_state.h"
#include "render/blit_pipeline.h"
#include "render/compose_frame.h"
#include "render/present_target.h"
#include "render/swap_chain.h"
#include "test_textures.h"
#include "test_window.h"

namespace {

using namespace orvik;
using orvik::host::ReferenceCount;
using textures::NewDevice;
using wintest::TestWindow;

std::shared_ptr<WindowState> StateFor(HWND content, int w, int h) {
  auto state = std::make_shared<WindowState>();
  state->contentWindow.store(content);
  state->clientWidth.store(w);
  state->clientHeight.store(h);
  return state;
}

// What a frame does first: both locks, then the swap-chain step.
bool Ensure(WindowState& state) {
  GraphicsAccess pipeline = Graphics().Lock();
  Guarded<PresentSlot>::Access present = state.present.Lock();
  return EnsureSwapChain(*pipeline, state, *present);
}

// The window's current chain with a reference of the caller's own (so a released chain is seen to
// go: its count drops to that one reference), or null.
ComPtr<IDXGISwapChain> Chain(WindowState& state) {
  Guarded<PresentSlot>::Access present = state.present.Lock();
  return present->target ? present->target->swapChain : nullptr;
}

struct PresentHolding {
  bool held = false;
  bool released = false;
};

// A frame's hold on a window's present slot, taken on a thread of its own as the render thread takes
// it, from construction until Release (or destruction).
class HeldPresentLock {
 public:
  explicit HeldPresentLock(WindowState& state)
      : thread_([this, &state] {
          Guarded<PresentSlot>::Access present = state.present.Lock();
          auto holding = holding_.Lock();
          holding->held = true;
          changed_.notify_all();
          holding.Wait(changed_, [](const PresentHolding& h) { return h.released; });
        }) {
    holding_.Lock().Wait(changed_, [](const PresentHolding& h) { return h.held; });
  }
  ~HeldPresentLock() { Release(); }
  HeldPresentLock(const HeldPresentLock&) = delete;
  HeldPresentLock& operator=(const HeldPresentLock&) = delete;

  void Release() {
    holding_.Lock()->released = true;
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  Guarded<PresentHolding> holding_;
  std::condition_variable changed_;  // notified under holding_'s lock, or just after
  std::thread thread_;               // last: it starts at once and uses the members above
};

SIZE ChainSize(IDXGISwapChain* chain) {
  DXGI_SWAP_CHAIN_DESC desc{};
  if (chain) chain->GetDesc(&desc);
  return SIZE{static_cast<LONG>(desc.BufferDesc.Width), static_cast<LONG>(desc.BufferDesc.Height)};
}

// a chain is made at the client size, kept while the size holds and across a minimise, replaced on a resize
TEST(CompositorSwapchainInprocess,
     AChainIsMadeAtTheClientSizeKeptWhileTheSizeHoldsAndAcrossAMinimiseReplacedOnAResize) {
  ComPtr<ID3D11Device> device = NewDevice();
  EXPECT_TRUE(device);
  InitGraphics(Graphics().Lock(), device.Get());
  TestWindow window;
  auto state = StateFor(window.child, 320, 240);

  EXPECT_TRUE(Ensure(*state));
  ComPtr<IDXGISwapChain> first = Chain(*state);
  EXPECT_TRUE(first);
  EXPECT_EQ(ChainSize(first.Get()).cx, 320L);
  EXPECT_EQ(ChainSize(first.Get()).cy, 240L);
  EXPECT_TRUE(Ensure(*state));
  EXPECT_EQ(Chain(*state).Get(), first.Get());

  const struct {
    int w, h;
  } minimised[] = {{0, 0}, {0, 240}, {320, -1}};
  for (const auto& m : minimised) {
    state->clientWidth.store(m.w);
    state->clientHeight.store(m.h);
    EXPECT_FALSE(Ensure(*state));
    EXPECT_EQ(Chain(*state).Get(), first.Get());
  }
  state->clientWidth.store(320);
  state->clientHeight.store(240);
  EXPECT_TRUE(Ensure(*state));
  EXPECT_EQ(Chain(*state).Get(), first.Get());

  // One pixel wider: the old view is unbound from the context before the old chain goes.
  {
    Guarded<PresentSlot>::Access present = state->present.Lock();
    ID3D11RenderTargetView* view = present->target->backBufferView.Get();
    GraphicsAccess pipeline = Graphics().Lock();
    pipeline->context->OMSetRenderTargets(1, &view, nullptr);
  }
  state->clientWidth.store(321);
  EXPECT_EQ(Chain(*state).Get(), first.Get());  // nothing happens until the next frame's call
  EXPECT_TRUE(Ensure(*state));
  ComPtr<IDXGISwapChain> second = Chain(*state);
  EXPECT_EQ(ChainSize(second.Get()).cx, 321L);
  EXPECT_EQ(ChainSize(second.Get()).cy, 240L);
  EXPECT_EQ(ReferenceCount(first.Get()), ULONG{1});
  {
    GraphicsAccess pipeline = Graphics().Lock();
    ComPtr<ID3D11RenderTargetView> bound;
    pipeline->context->OMGetRenderTargets(1, bound.ReleaseAndGetAddressOf(), nullptr);
    EXPECT_FALSE(bound);
  }
  ShutdownGraphics(Graphics().Lock());
}

TEST(CompositorSwapchainInprocess, DeviceBindingsTheSameDeviceAgainChangesNothingANewBindingReplacesEveryWindowsChain) {
  ComPtr<ID3D11Device> device = NewDevice();
  ComPtr<ID3D11Device> other = NewDevice();
  EXPECT_TRUE(device && other);
  const ULONG deviceStart = ReferenceCount(device.Get());
  TestWindow window;
  auto state = StateFor(window.child, 300, 200);

  InitGraphics(Graphics().Lock(), device.Get());
  EXPECT_TRUE(Ensure(*state));
  ComPtr<IDXGISwapChain> first = Chain(*state);
  ID3D11VertexShader* shader = nullptr;
  uint64_t generation = 0;
  {
    GraphicsAccess pipeline = Graphics().Lock();
    shader = pipeline->vertexShader.Get();
    generation = pipeline->generation;
  }
  EXPECT_NE(shader, nullptr);

  InitGraphics(Graphics().Lock(), device.Get());  // the engine announces the device it handed over at load
  {
    GraphicsAccess pipeline = Graphics().Lock();
    EXPECT_EQ(pipeline->vertexShader.Get(), shader);
    EXPECT_EQ(pipeline->generation, generation);
  }
  EXPECT_TRUE(Ensure(*state));
  EXPECT_EQ(Chain(*state).Get(), first.Get());
  first.Reset();

  const struct {
    const char* name;
    ID3D11Device* next;
    bool shutDownFirst;
  } bindings[] = {
      {"shutdown, then the same device", device.Get(), true},
      {"shutdown, then another device", other.Get(), true},
      {"another device without a shutdown", device.Get(), false},
  };
  for (const auto& b : bindings) {
    SCOPED_TRACE(b.name);
    ComPtr<IDXGISwapChain> before = Chain(*state);
    if (b.shutDownFirst) ShutdownGraphics(Graphics().Lock());
    InitGraphics(Graphics().Lock(), b.next);
    EXPECT_TRUE(Ensure(*state));
    ComPtr<IDXGISwapChain> after = Chain(*state);
    EXPECT_EQ(ReferenceCount(before.Get()), ULONG{1});
    ComPtr<ID3D11Device> chainDevice;
    if (after) after->GetDevice(IID_PPV_ARGS(chainDevice.ReleaseAndGetAddressOf()));
    EXPECT_EQ(chainDevice.Get(), b.next);
  }
  // Bound to `device` again: `other` is let go entirely.
  EXPECT_EQ(ReferenceCount(other.Get()), ULONG{1});

  EXPECT_TRUE(TryReleaseSwapChain(*state));
  ShutdownGraphics(Graphics().Lock());
  EXPECT_EQ(ReferenceCount(device.Get()), deviceStart);
}

// release on the window thread: refused while a frame holds the chain, then the dead window gets no new chain
TEST(CompositorSwapchainInprocess,
     ReleaseOnTheWindowThreadRefusedWhileAFrameHoldsTheChainThenTheDeadWindowGetsNoNewChain) {
  ComPtr<ID3D11Device> device = NewDevice();
  InitGraphics(Graphics().Lock(), device.Get());
  TestWindow window;
  auto state = StateFor(window.child, 200, 150);
  EXPECT_TRUE(Ensure(*state));
  ComPtr<IDXGISwapChain> chain = Chain(*state);

  {
    HeldPresentLock frame(*state);
    EXPECT_FALSE(TryReleaseSwapChain(*state));
  }
  EXPECT_EQ(Chain(*state).Get(), chain.Get());
  EXPECT_FALSE(state->present.Lock()->contentWindowDestroyed);

  EXPECT_TRUE(TryReleaseSwapChain(*state));
  EXPECT_FALSE(Chain(*state));
  EXPECT_EQ(ReferenceCount(chain.Get()), ULONG{1});
  EXPECT_TRUE(state->present.Lock()->contentWindowDestroyed);
  // The handle is still in the record; no chain is made for it again.
  EXPECT_FALSE(Ensure(*state));
  EXPECT_FALSE(Chain(*state));
  ShutdownGraphics(Graphics().Lock());
}

// a window thread waiting to release makes the next frames stand aside instead of taking the chain again
TEST(CompositorSwapchainInprocess,
     AWindowThreadWaitingToReleaseMakesTheNextFramesStandAsideInsteadOfTakingTheChainAgain) {
  ComPtr<ID3D11Device> device = NewDevice();
  InitGraphics(Graphics().Lock(), device.Get());
  TestWindow window;
  auto state = StateFor(window.child, 200, 150);
  ComPtr<ID3D11Texture2D> texture = textures::Solid(device.Get(), 0x204060);
  state->frameTexture.HandOver(texture.Get());
  ComposeFrame(state.get());
  EXPECT_TRUE(Chain(*state));
  EXPECT_FALSE(state->swapChainReleasePending.load());

  HeldPresentLock frame(*state);
  EXPECT_FALSE(TryReleaseSwapChain(*state));
  EXPECT_TRUE(state->swapChainReleasePending.load());
  // The next frame returns at once rather than queueing for the pair behind the one holding it.
  std::atomic<bool> nextFrameDone{false};
  std::thread next([&] {
    ComposeFrame(state.get());
    nextFrameDone.store(true);
  });
  EXPECT_TRUE(lab::WaitUntil([&] { return nextFrameDone.load(); }, 5000));  // the frame stood aside
  frame.Release();
  next.join();

  EXPECT_TRUE(TryReleaseSwapChain(*state));
  EXPECT_FALSE(state->swapChainReleasePending.load());
  EXPECT_FALSE(Chain(*state));
  state->frameTexture.HandOver(nullptr);
  ShutdownGraphics(Graphics().Lock());
}

TEST(CompositorSwapchainInprocess, NoChainWithoutADeviceOrWithoutAContentWindow) {
  TestWindow window;
  auto state = StateFor(window.child, 200, 150);
  EXPECT_FALSE(Ensure(*state));  // nothing bound
  EXPECT_FALSE(Chain(*state));
  ComPtr<ID3D11Device> device = NewDevice();
  InitGraphics(Graphics().Lock(), device.Get());
  auto windowless = StateFor(nullptr, 200, 150);
  EXPECT_FALSE(Ensure(*windowless));
  EXPECT_FALSE(Chain(*windowless));
  EXPECT_TRUE(Ensure(*state));
  EXPECT_TRUE(TryReleaseSwapChain(*state));
  ShutdownGraphics(Graphics().Lock());
}

}  // namespace
