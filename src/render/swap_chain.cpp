// Per-window swap chains: made on the render thread for the content window, replaced when the
// client size or the device binding changes, released by the window thread when the window goes.
#include "render/swap_chain.h"

#include <windows.h>

#include <dxgi1_5.h>

#include <cstdio>
#include <memory>

#include "plugin/render_seam.h"
#include "plugin/see_through.h"
#include "render/failed_call.h"
#include "render/remote_capture.h"

namespace orvik {
namespace {

// The old chain may still be bound and referenced by the context: unbind and flush before it goes.
void ReleaseForRebuild(const BlitPipeline& pipeline, PresentTarget& target) {
  if (pipeline.context) {
    pipeline.context->OMSetRenderTargets(0, nullptr, nullptr);
    pipeline.context->Flush();
  }
  target.backBufferView.Reset();
  target.swapChain.Reset();
  // A flip chain is destroyed once the context lets its last buffer go, and until then no new flip
  // chain can be made for the window.
  if (pipeline.context) pipeline.context->Flush();
}

// Tearing lets a present of a windowed flip chain with sync interval 0 reach the screen without
// waiting for the compositor's next interval; only where the system says it can.
bool TearingSupported(IDXGIFactory* factory) {
  ComPtr<IDXGIFactory5> factory5;
  if (FAILED(factory->QueryInterface(IID_PPV_ARGS(factory5.ReleaseAndGetAddressOf())))) return false;
  BOOL allowed = FALSE;
  return SUCCEEDED(factory5->CheckFeatureSupport(DXGI_FEATURE_PRESENT_ALLOW_TEARING, &allowed, sizeof allowed)) &&
         allowed != FALSE;
}

// The flip-model chain: two buffers, discarded after each present, with a latency object of its own
// and a latency of one frame set on the chain (never on the engine's device). False, with nothing
// made, where the system makes no such chain (before Windows 10, or a driver that refuses it).
bool MakeFlipChain(const BlitPipeline& pipeline, IDXGIFactory* factory, HWND window, int32_t width, int32_t height,
                   PresentTarget& target, std::shared_ptr<void>& waitable) {
  ComPtr<IDXGIFactory2> factory2;
  if (FAILED(factory->QueryInterface(IID_PPV_ARGS(factory2.ReleaseAndGetAddressOf())))) return false;
  const bool tearing = TearingSupported(factory);
  DXGI_SWAP_CHAIN_DESC1 desc{};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 2;
  desc.Scaling = DXGI_SCALING_STRETCH;
  desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
  desc.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
  desc.Flags = DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT | (tearing ? DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING : 0);
  ComPtr<IDXGISwapChain1> chain;
  if (FAILED(factory2->CreateSwapChainForHwnd(pipeline.device, window, &desc, nullptr, nullptr,
                                              chain.ReleaseAndGetAddressOf())) ||
      !chain) {
    return false;
  }
  ComPtr<IDXGISwapChain2> chain2;
  if (SUCCEEDED(chain->QueryInterface(IID_PPV_ARGS(chain2.ReleaseAndGetAddressOf())))) {
    ReportIfFailed(chain2->SetMaximumFrameLatency(1), FailureKind::FrameLatency, "SetMaximumFrameLatency");
    if (HANDLE handle = chain2->GetFrameLatencyWaitableObject()) {
      waitable = std::shared_ptr<void>(handle, [](void* owned) { CloseHandle(owned); });
    }
  }
  target.swapChain.Reset();
  chain->QueryInterface(IID_PPV_ARGS(target.swapChain.ReleaseAndGetAddressOf()));
  target.model = ChainModel::Flip;
  target.tearing = tearing;
  return static_cast<bool>(target.swapChain);
}

// The legacy blt-model chain, where no flip chain can be made.
bool MakeBltChain(const BlitPipeline& pipeline, IDXGIFactory* factory, HWND window, int32_t width, int32_t height,
                  PresentTarget& target) {
  DXGI_SWAP_CHAIN_DESC desc{};
  desc.BufferDesc.Width = static_cast<UINT>(width);
  desc.BufferDesc.Height = static_cast<UINT>(height);
  desc.BufferDesc.RefreshRate = {0, 0};
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
  desc.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
  desc.SampleDesc = {1, 0};
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 2;
  desc.OutputWindow = window;
  desc.Windowed = TRUE;
  desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
  if (ReportIfFailed(factory->CreateSwapChain(pipeline.device, &desc, target.swapChain.ReleaseAndGetAddressOf()),
                     FailureKind::SwapChain, "CreateSwapChain") ||
      !target.swapChain) {
    target.swapChain.Reset();
    return false;
  }
  target.model = ChainModel::Blt;
  target.tearing = false;
  return true;
}

// One line per window and model, so that a log says which chain a window got (a resize that makes
// the same kind again writes nothing).
void ReportChainModel(HWND window, PresentTarget& target) {
  if (target.reportedModel == target.model) return;
  target.reportedModel = target.model;
  char line[160];
  std::snprintf(line, sizeof line, "Orvik: content window %p presents through a %s chain%s\n",
                static_cast<void*>(window), target.model == ChainModel::Flip ? "flip-model" : "blt-model",
                target.tearing ? " with tearing" : "");
  WriteDebugLine(line);
}

}  // namespace

void PresentTargetDeleter::operator()(PresentTarget* target) const noexcept { delete target; }

bool EnsureSwapChain(const BlitPipeline& pipeline, WindowState& state, PresentSlot& slot) {
  auto* window = static_cast<HWND>(state.contentWindow.load());
  if (pipeline.device == nullptr || window == nullptr) return false;
  // The handle outlives its window; a chain made for it now could land on a recycled handle.
  if (slot.contentWindowDestroyed) return false;
  const int32_t width = state.clientWidth.load();
  const int32_t height = state.clientHeight.load();
  if (width <= 0 || height <= 0) return false;  // minimised: the old chain waits for the restore

  if (!slot.target) slot.target.reset(new PresentTarget());
  PresentTarget& target = *slot.target;
  const bool layered = NeedsLayering(state.opacity.load(), state.clickThrough.load());
  if (target.swapChain) {
    if (target.generation == pipeline.generation && target.forLayered == layered && target.width == width &&
        target.height == height) {
      return true;
    }
    ReleaseForRebuild(pipeline, target);
    // The old chain's latency object signals no more: a frame must not wait on it for the new chain.
    state.latencyGate.Lock()->waitable.reset();
  }

  ComPtr<IDXGIDevice> dxgiDevice;
  ComPtr<IDXGIAdapter> adapter;
  ComPtr<IDXGIFactory> factory;
  constexpr FailureKind factoryKind = FailureKind::DxgiFactory;
  if (ReportIfFailed(pipeline.device->QueryInterface(IID_PPV_ARGS(dxgiDevice.ReleaseAndGetAddressOf())), factoryKind,
                     "QueryInterface(IDXGIDevice)")) {
    return false;
  }
  if (ReportIfFailed(dxgiDevice->GetAdapter(adapter.ReleaseAndGetAddressOf()), factoryKind, "GetAdapter")) return false;
  if (ReportIfFailed(adapter->GetParent(IID_PPV_ARGS(factory.ReleaseAndGetAddressOf())), factoryKind, "GetParent")) {
    return false;
  }

  std::shared_ptr<void> waitable;
  if ((layered || !MakeFlipChain(pipeline, factory.Get(), window, width, height, target, waitable)) &&
      !MakeBltChain(pipeline, factory.Get(), window, width, height, target)) {
    return false;
  }
  // A new chain's latency object starts with its own signals; the frame takes one before presenting.
  AdoptLatencyObject(state.latencyGate, std::move(waitable));
  target.generation = pipeline.generation;
  target.forLayered = layered;
  target.width = width;
  target.height = height;
  ReportChainModel(window, target);
  ReportIfFailed(factory->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER), FailureKind::WindowAssociation,
                 "MakeWindowAssociation");

  ComPtr<ID3D11Texture2D> buffer;
  ReportIfFailed(target.swapChain->GetBuffer(0, IID_PPV_ARGS(buffer.ReleaseAndGetAddressOf())), FailureKind::BackBuffer,
                 "GetBuffer");
  if (buffer) {
    ReportIfFailed(
        pipeline.device->CreateRenderTargetView(buffer.Get(), nullptr, target.backBufferView.ReleaseAndGetAddressOf()),
        FailureKind::BackBuffer, "CreateRenderTargetView");
  }
  return static_cast<bool>(target.backBufferView);
}

HRESULT PresentWithoutWaiting(PresentTarget& target) {
  UINT flags = DXGI_PRESENT_DO_NOT_WAIT;
  if (target.tearing) flags |= DXGI_PRESENT_ALLOW_TEARING;
  return target.swapChain->Present(0, flags);
}

void ReleaseLostChain(const BlitPipeline& pipeline, WindowState& state, PresentSlot& slot) {
  if (slot.target && slot.target->swapChain) ReleaseForRebuild(pipeline, *slot.target);
  // The texture's view, a resolve copy and the viewers' read-back belong to the lost device too.
  slot.source.reset();
  ReleaseRemoteCapture(state, slot);
  state.latencyGate.Lock()->waitable.reset();
}

bool TryReleaseSwapChain(WindowState& state) {
  std::optional<Guarded<PresentSlot>::Access> present = state.present.TryLock();
  if (!present) {
    // A frame is using the pair; the window thread comes back, and the next frames stand aside.
    state.swapChainReleasePending.store(true);
    return false;
  }
  (*present)->contentWindowDestroyed = true;
  (*present)->source.reset();
  ReleaseRemoteCapture(state, **present);
  if ((*present)->target) {
    (*present)->target->backBufferView.Reset();
    (*present)->target->swapChain.Reset();
  }
  state.latencyGate.Lock()->waitable.reset();
  state.swapChainReleasePending.store(false);
  return true;
}

}  // namespace orvik
