// The engine stand-in: loads Orvik.dll as the game's engine does, offers it the engine's interface
// registry, graphics interface and Direct3D 11 device, sends device events, and issues render events
// on a render thread of its own. Used by the Windows tests and by the stand-in game.
#pragma once

#include <d3d11.h>
#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "plugin/orvik_api.h"
#include "plugin/unity_interfaces.h"
#include "plugin_api.h"
#include "render_thread.h"

namespace orvik::host {

using Microsoft::WRL::ComPtr;

// What the stand-in engine offers through its interface registry.
struct EngineOptions {
  bool offerGraphics = true;                  // IUnityGraphics is found (device events can be registered)
  bool offerD3D11 = true;                     // IUnityGraphicsD3D11 is found
  bool handOutDevice = true;                  // its GetDevice returns the device (else null)
  int32_t renderer = kUnityGfxRendererD3D11;  // what IUnityGraphics::GetRenderer reports
};

// Called on the render thread with the engine's immediate context, right before or after an event.
using ContextHook = std::function<void(ID3D11DeviceContext*)>;

// One engine per process at a time: the interface functions the plugin calls find it globally.
class EngineHost {
 public:
  explicit EngineHost(EngineOptions options = {});
  // Stops the render thread. The library stays loaded unless FreePlugin was called.
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  // A hardware device (llvmpipe under Wine) with its immediate context.
  bool CreateDevice();
  // Lets the device go and makes a new one, as an engine does after losing its device. Send the
  // shutdown event before and the initialize event after, as the engine would.
  bool RecreateDevice();
  // LoadLibraryW and every entry point found; false when the library or an entry point is missing.
  bool LoadPlugin(const wchar_t* path = L"Orvik.dll");
  // CreateDevice, LoadPlugin and, when asked, UnityPluginLoad: what an engine does at start.
  bool Start(bool callPluginLoad = true);
  void CallPluginLoad();
  // What GetRenderer reports from now on (an engine reports Null until its device exists).
  void SetRenderer(int32_t renderer) { options_.renderer = renderer; }
  void CallPluginUnload();
  // FreeLibrary; the entry points are forgotten. True when the library is gone from the process.
  bool FreePlugin();

  // Delivers a device event to the callback the plugin registered, on the calling thread; nothing
  // when none is registered.
  void SendDeviceEvent(int32_t eventType);
  bool DeviceEventsRegistered() const { return deviceEventCallback_.load() != nullptr; }

  // Issues one render event for `id` on the render thread and waits for it. As a game that paces its
  // map does, each event first waits (a bounded time: kDueWaitMs) until the plugin says a frame of
  // an open window is due, so that back-to-back events each compose one frame.
  void RenderEvent(int32_t id, const ContextHook& before = {}, const ContextHook& after = {});
  void RenderEvents(int32_t id, int count);
  // Longer than two frames at the slowest rate the player can choose (15 a second).
  static constexpr DWORD kDueWaitMs = 150;
  RenderThread& Render() { return renderThread_; }

  // A 2D texture of one mip level with `texels` as its content (rows `rowPitch` bytes apart),
  // bindable as a shader resource.
  ComPtr<ID3D11Texture2D> CreateTexture(DXGI_FORMAT format, UINT width, UINT height, const void* texels,
                                        UINT rowPitch) const;

  const PluginApi& Api() const { return api_; }
  HMODULE Module() const { return module_; }
  ID3D11Device* Device() const { return device_.Get(); }
  // The immediate context: use it only on the render thread while the plugin may draw.
  ID3D11DeviceContext* Context() const { return context_.Get(); }
  // The device's reference count right now.
  ULONG DeviceReferences() const;

 private:
  friend struct EngineInterfaces;

  EngineOptions options_;
  ComPtr<ID3D11Device> device_;
  ComPtr<ID3D11DeviceContext> context_;
  HMODULE module_ = nullptr;
  PluginApi api_;
  std::atomic<IUnityGraphicsDeviceEventCallback> deviceEventCallback_{nullptr};
  IUnityInterfaces interfaces_{};
  IUnityGraphics graphics_{};
  IUnityGraphicsD3D11 d3d11_{};
  RenderThread renderThread_;
};

// The reference count of a COM object right now (one AddRef and one Release).
ULONG ReferenceCount(IUnknown* object);

// A 2D texture of one mip level on `device` (null gives none) with `texels` as its content (rows
// `rowPitch` bytes apart; null leaves it undefined), bindable as a shader resource.
ComPtr<ID3D11Texture2D> CreateShaderTexture(ID3D11Device* device, DXGI_FORMAT format, UINT width, UINT height,
                                            const void* texels, UINT rowPitch);

// The plugin's float window with this caption, and its content window; null when absent.
HWND FindFloatWindow(const std::wstring& caption);
HWND ContentWindowOf(HWND floatWindow);

}  // namespace orvik::host
