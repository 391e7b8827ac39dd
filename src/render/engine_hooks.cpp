// The engine's plugin entry points, its device events and the library's entry point, reduced to
// binding and releasing the shared graphics objects.
#include <windows.h>

#include <atomic>
#include <type_traits>

#include "plugin/orvik_exports.h"
#include "plugin/unity_interfaces.h"
#include "render/blit_pipeline.h"
#include "render/graphics_api.h"

namespace orvik {
namespace {

// What the engine handed over at load. Neither is reference counted; both stay set until the
// process ends.
struct EngineBinding {
  std::atomic<IUnityInterfaces*> unityInterfaces{nullptr};
  std::atomic<IUnityGraphics*> unityGraphics{nullptr};
};
EngineBinding engine;

ID3D11Device* EngineDevice(IUnityInterfaces* interfaces) {
  if (interfaces == nullptr) return nullptr;
  auto* d3d11 = static_cast<IUnityGraphicsD3D11*>(interfaces->GetInterface(kIUnityGraphicsD3D11Guid));
  return d3d11 != nullptr ? d3d11->GetDevice() : nullptr;
}

// What the engine's graphics interface says it renders with; Untold without that interface.
EngineApi ApiOf(IUnityGraphics* graphics) {
  if (graphics == nullptr) return EngineApi::Untold;
  switch (graphics->GetRenderer()) {
    case kUnityGfxRendererD3D11:
      return EngineApi::Direct3D11;
    case kUnityGfxRendererNull:
      return EngineApi::NoneYet;
    default:
      return EngineApi::Other;
  }
}

// Binds the engine's device when the engine draws with Direct3D 11. Under any other API (or none
// yet) everything is let go and frames stay inert: the native texture pointers the game hands over
// are then objects of that API, and calling Direct3D 11 methods on them would crash the render thread.
void BindEngineDevice() {
  const EngineApi said = ApiOf(engine.unityGraphics.load());
  GraphicsAccess pipeline = Graphics().Lock();
  if (said == EngineApi::NoneYet || said == EngineApi::Other) {
    ShutdownGraphics(pipeline);
  } else {
    InitGraphics(pipeline, EngineDevice(engine.unityInterfaces.load()));
  }
  RecordEngineApi(said, pipeline->device != nullptr);
}

void UNITY_INTERFACE_API DeviceEventCallback(UnityGfxDeviceEventType eventType) {
  switch (static_cast<int32_t>(eventType)) {
    case kUnityGfxDeviceEventInitialize:
      BindEngineDevice();  // the engine's API is settled by now, whatever it said at load
      break;
    case kUnityGfxDeviceEventShutdown:
      ShutdownGraphics(Graphics().Lock());
      break;
    default:
      break;  // resets and anything newer mean nothing here
  }
}

// On FreeLibrary the graphics modules are still loaded and everything is released. A frame that
// holds the lock now would mean the engine unloads us under its own render thread; leaving the
// objects then is better than waiting inside the loader.
void ReleaseGraphicsAtUnload() {
  if (std::optional<GraphicsAccess> pipeline = Graphics().TryLock()) ShutdownGraphics(*pipeline);
}

}  // namespace
}  // namespace orvik

using namespace orvik;

extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API UnityPluginLoad(IUnityInterfaces* interfaces) {
  // A null table hands over nothing: the one stored by an earlier load stays in use.
  if (interfaces == nullptr) return;
  engine.unityInterfaces.store(interfaces);
  auto* graphics = static_cast<IUnityGraphics*>(interfaces->GetInterface(kIUnityGraphicsGuid));
  engine.unityGraphics.store(graphics);
  if (graphics != nullptr) graphics->RegisterDeviceEventCallback(&DeviceEventCallback);
  BindEngineDevice();
}

extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API UnityPluginUnload() {
  if (IUnityGraphics* graphics = engine.unityGraphics.load()) {
    graphics->UnregisterDeviceEventCallback(&DeviceEventCallback);
  }
}

// The two hooks keep the engine header's declarations; the list of exports must say the same of them.
#define ORVIK_CHECK_ENGINE_EXPORT(name, member, result, parameters)                       \
  static_assert(std::is_same_v<decltype(&name), result(UNITY_INTERFACE_API*) parameters>, \
                #name " is declared as orvik_exports.h lists it");
ORVIK_ENGINE_EXPORTS(ORVIK_CHECK_ENGINE_EXPORT)
#undef ORVIK_CHECK_ENGINE_EXPORT

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(module);
      break;
    case DLL_PROCESS_DETACH:
      // A terminating process (reserved set) may have unloaded the graphics and UI modules already:
      // release nothing and let the system reclaim it all.
      if (reserved == nullptr) ReleaseGraphicsAtUnload();
      break;
    default:
      break;
  }
  return TRUE;
}
