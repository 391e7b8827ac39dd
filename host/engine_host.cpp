// The engine stand-in: its interface registry, device, device events and render events, and the
// look-up of the plugin's windows by caption.
#include "engine_host.h"

#include <cstring>

#include "window/window_classes.h"

namespace orvik::host {
namespace {

std::atomic<EngineHost*> activeHost{nullptr};

bool SameGuid(const UnityInterfaceGUID& a, const UnityInterfaceGUID& b) { return a.high == b.high && a.low == b.low; }

}  // namespace

// The engine's interface functions: plain functions, so they find the one engine globally.
struct EngineInterfaces {
  static IUnityInterface* UNITY_INTERFACE_API GetInterface(UnityInterfaceGUID guid) {
    EngineHost* host = activeHost.load();
    if (host == nullptr) return nullptr;
    if (SameGuid(guid, kIUnityGraphicsGuid) && host->options_.offerGraphics) return &host->graphics_;
    if (SameGuid(guid, kIUnityGraphicsD3D11Guid) && host->options_.offerD3D11) return &host->d3d11_;
    return nullptr;
  }
  static IUnityInterface* UNITY_INTERFACE_API GetInterfaceSplit(uint64_t high, uint64_t low) {
    return GetInterface(UnityInterfaceGUID{high, low});
  }
  static void UNITY_INTERFACE_API RegisterInterface(UnityInterfaceGUID, IUnityInterface*) {}
  static void UNITY_INTERFACE_API RegisterInterfaceSplit(uint64_t, uint64_t, IUnityInterface*) {}

  static int32_t UNITY_INTERFACE_API GetRenderer() {
    EngineHost* host = activeHost.load();
    return host != nullptr ? host->options_.renderer : kUnityGfxRendererNull;
  }
  static void UNITY_INTERFACE_API RegisterDeviceEventCallback(IUnityGraphicsDeviceEventCallback callback) {
    if (EngineHost* host = activeHost.load()) host->deviceEventCallback_.store(callback);
  }
  static void UNITY_INTERFACE_API UnregisterDeviceEventCallback(IUnityGraphicsDeviceEventCallback callback) {
    if (EngineHost* host = activeHost.load()) host->deviceEventCallback_.compare_exchange_strong(callback, nullptr);
  }
  static int32_t UNITY_INTERFACE_API ReserveEventIDRange(int32_t) { return -1; }

  static ID3D11Device* UNITY_INTERFACE_API GetDevice() {
    EngineHost* host = activeHost.load();
    return host != nullptr && host->options_.handOutDevice ? host->device_.Get() : nullptr;
  }
};

EngineHost::EngineHost(EngineOptions options) : options_(options) {
  interfaces_.GetInterface = &EngineInterfaces::GetInterface;
  interfaces_.RegisterInterface = &EngineInterfaces::RegisterInterface;
  interfaces_.GetInterfaceSplit = &EngineInterfaces::GetInterfaceSplit;
  interfaces_.RegisterInterfaceSplit = &EngineInterfaces::RegisterInterfaceSplit;
  graphics_.GetRenderer = &EngineInterfaces::GetRenderer;
  graphics_.RegisterDeviceEventCallback = &EngineInterfaces::RegisterDeviceEventCallback;
  graphics_.UnregisterDeviceEventCallback = &EngineInterfaces::UnregisterDeviceEventCallback;
  graphics_.ReserveEventIDRange = &EngineInterfaces::ReserveEventIDRange;
  d3d11_.GetDevice = &EngineInterfaces::GetDevice;
  activeHost.store(this);
}

EngineHost::~EngineHost() {
  EngineHost* self = this;
  activeHost.compare_exchange_strong(self, nullptr);
}

bool EngineHost::CreateDevice() {
  D3D_FEATURE_LEVEL level{};
  return SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                     device_.ReleaseAndGetAddressOf(), &level, context_.ReleaseAndGetAddressOf()));
}

bool EngineHost::RecreateDevice() {
  renderThread_.Run([this] {
    context_.Reset();
    device_.Reset();
  });
  return CreateDevice();
}

bool EngineHost::LoadPlugin(const wchar_t* path) {
  module_ = LoadLibraryW(path);
  if (module_ == nullptr) return false;
  api_ = PluginApi(module_);
  return api_.Complete();
}

bool EngineHost::Start(bool callPluginLoad) {
  if (!CreateDevice() || !LoadPlugin()) return false;
  if (callPluginLoad) CallPluginLoad();
  return true;
}

void EngineHost::CallPluginLoad() {
  if (api_.pluginLoad) api_.pluginLoad(&interfaces_);
}

void EngineHost::CallPluginUnload() {
  if (api_.pluginUnload) api_.pluginUnload();
}

bool EngineHost::FreePlugin() {
  if (module_ == nullptr) return true;
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module_, path, MAX_PATH);
  FreeLibrary(module_);
  module_ = nullptr;
  api_ = PluginApi{};
  deviceEventCallback_.store(nullptr);
  return GetModuleHandleW(path) == nullptr;
}

void EngineHost::SendDeviceEvent(int32_t eventType) {
  if (IUnityGraphicsDeviceEventCallback callback = deviceEventCallback_.load()) {
    callback(static_cast<UnityGfxDeviceEventType>(eventType));
  }
}

namespace {

// A window that is not open never becomes due; an open one that stays not due (minimised, hidden)
// gets its event all the same once the wait is over.
void WaitUntilDue(const PluginApi& api, int32_t id) {
  if (!api.isFrameDue || !api.isWindowOpen || !api.isWindowOpen(id)) return;
  const ULONGLONG end = GetTickCount64() + EngineHost::kDueWaitMs;
  while (!api.isFrameDue(id) && GetTickCount64() < end) Sleep(1);
}

}  // namespace

void EngineHost::RenderEvent(int32_t id, const ContextHook& before, const ContextHook& after) {
  if (!api_.getRenderEventFunc) return;
  OrvikRenderEventFunc event = api_.getRenderEventFunc();
  ID3D11DeviceContext* context = context_.Get();
  WaitUntilDue(api_, id);
  renderThread_.Run([&] {
    if (before) before(context);
    event(id);
    if (after) after(context);
  });
}

void EngineHost::RenderEvents(int32_t id, int count) {
  if (!api_.getRenderEventFunc) return;
  OrvikRenderEventFunc event = api_.getRenderEventFunc();
  for (int i = 0; i < count; ++i) {
    WaitUntilDue(api_, id);
    renderThread_.Run([&] { event(id); });
  }
}

ComPtr<ID3D11Texture2D> EngineHost::CreateTexture(DXGI_FORMAT format, UINT width, UINT height, const void* texels,
                                                  UINT rowPitch) const {
  return CreateShaderTexture(device_.Get(), format, width, height, texels, rowPitch);
}

ULONG EngineHost::DeviceReferences() const { return device_ ? ReferenceCount(device_.Get()) : 0; }

ULONG ReferenceCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

HWND FindFloatWindow(const std::wstring& caption) {
  return FindWindowExW(nullptr, nullptr, kFloatWindowClassName, caption.c_str());
}

HWND ContentWindowOf(HWND floatWindow) {
  return floatWindow != nullptr ? FindWindowExW(floatWindow, nullptr, kContentWindowClassName, nullptr) : nullptr;
}

ComPtr<ID3D11Texture2D> CreateShaderTexture(ID3D11Device* device, DXGI_FORMAT format, UINT width, UINT height,
                                            const void* texels, UINT rowPitch) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  D3D11_SUBRESOURCE_DATA initial{texels, rowPitch, 0};
  ComPtr<ID3D11Texture2D> texture;
  if (device != nullptr)
    device->CreateTexture2D(&desc, texels != nullptr ? &initial : nullptr, texture.ReleaseAndGetAddressOf());
  return texture;
}

}  // namespace orvik::host
