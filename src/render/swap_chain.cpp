// Per-window swap chains: made on the render thread for the content window, replaced when the
// client size or the device binding changes, released by the window thread when the window goes.
#include "swap_chain.h"

#include <windows.h>

#include "failed_call.h"
#include "render_seam.h"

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
}

bool SizeMatches(IDXGISwapChain* chain, int32_t width, int32_t height) {
  DXGI_SWAP_CHAIN_DESC desc{};
  if (ReportIfFailed(chain->GetDesc(&desc), FailureKind::SwapChainDesc, "GetDesc")) return false;
  return desc.BufferDesc.Width == static_cast<UINT>(width) && desc.BufferDesc.Height == static_cast<UINT>(height);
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
  if (target.swapChain) {
    if (target.generation == pipeline.generation && SizeMatches(target.swapChain.Get(), width, height)) {
      return true;
    }
    ReleaseForRebuild(pipeline, target);
  }

  ComPtr<IDXGIDevice> dxgiDevice;
  ComPtr<IDXGIAdapter> adapter;
  ComPtr<IDXGIFactory> factory;
  constexpr FailureKind factoryKind = FailureKind::DxgiFactory;
  if (ReportIfFailed(pipeline.device->QueryInterface(__uuidof(IDXGIDevice), dxgiDevice.PutVoid()), factoryKind,
                     "QueryInterface(IDXGIDevice)")) {
    return false;
  }
  if (ReportIfFailed(dxgiDevice->GetAdapter(adapter.Put()), factoryKind, "GetAdapter")) return false;
  if (ReportIfFailed(adapter->GetParent(__uuidof(IDXGIFactory), factory.PutVoid()), factoryKind, "GetParent")) {
    return false;
  }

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
  if (ReportIfFailed(factory->CreateSwapChain(pipeline.device, &desc, target.swapChain.Put()), FailureKind::SwapChain,
                     "CreateSwapChain") ||
      !target.swapChain) {
    target.swapChain.Reset();
    return false;
  }
  target.generation = pipeline.generation;
  ReportIfFailed(factory->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER), FailureKind::WindowAssociation,
                 "MakeWindowAssociation");

  ComPtr<ID3D11Texture2D> buffer;
  ReportIfFailed(target.swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), buffer.PutVoid()), FailureKind::BackBuffer,
                 "GetBuffer");
  if (buffer) {
    ReportIfFailed(pipeline.device->CreateRenderTargetView(buffer.Get(), nullptr, target.backBufferView.Put()),
                   FailureKind::BackBuffer, "CreateRenderTargetView");
  }
  return static_cast<bool>(target.backBufferView);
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
  if ((*present)->target) {
    (*present)->target->backBufferView.Reset();
    (*present)->target->swapChain.Reset();
  }
  state.swapChainReleasePending.store(false);
  return true;
}

}  // namespace orvik
