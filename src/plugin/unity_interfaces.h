// Our declarations of the engine's native plugin interface: the interface registry, the graphics
// interface with its device events, and the Direct3D 11 interface that hands out the engine's device.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define UNITY_INTERFACE_API __stdcall
#define UNITY_INTERFACE_EXPORT __declspec(dllexport)
#else
#define UNITY_INTERFACE_API
#define UNITY_INTERFACE_EXPORT __attribute__((visibility("default")))
#endif

struct ID3D11Device;

// An interface identifier: two 64-bit words, high then low.
struct UnityInterfaceGUID {
  uint64_t high;
  uint64_t low;
};

struct IUnityInterface {};

struct IUnityInterfaces {
  IUnityInterface*(UNITY_INTERFACE_API* GetInterface)(UnityInterfaceGUID guid);
  void(UNITY_INTERFACE_API* RegisterInterface)(UnityInterfaceGUID guid, IUnityInterface* ptr);
  IUnityInterface*(UNITY_INTERFACE_API* GetInterfaceSplit)(uint64_t guidHigh, uint64_t guidLow);
  void(UNITY_INTERFACE_API* RegisterInterfaceSplit)(uint64_t guidHigh, uint64_t guidLow, IUnityInterface* ptr);
};

enum UnityGfxDeviceEventType : int32_t {
  kUnityGfxDeviceEventInitialize = 0,
  kUnityGfxDeviceEventShutdown = 1,
  kUnityGfxDeviceEventBeforeReset = 2,
  kUnityGfxDeviceEventAfterReset = 3,
};

// The engine's codes for the graphics API it draws with, as `IUnityGraphics::GetRenderer` reports them.
enum UnityGfxRenderer : int32_t {
  kUnityGfxRendererD3D11 = 2,
  kUnityGfxRendererNull = 4,
  kUnityGfxRendererOpenGLCore = 17,
  kUnityGfxRendererD3D12 = 18,
  kUnityGfxRendererVulkan = 21,
};

typedef void(UNITY_INTERFACE_API* IUnityGraphicsDeviceEventCallback)(UnityGfxDeviceEventType eventType);

struct IUnityGraphics : IUnityInterface {
  int32_t(UNITY_INTERFACE_API* GetRenderer)();
  void(UNITY_INTERFACE_API* RegisterDeviceEventCallback)(IUnityGraphicsDeviceEventCallback callback);
  void(UNITY_INTERFACE_API* UnregisterDeviceEventCallback)(IUnityGraphicsDeviceEventCallback callback);
  int32_t(UNITY_INTERFACE_API* ReserveEventIDRange)(int32_t count);
};
inline constexpr UnityInterfaceGUID kIUnityGraphicsGuid{0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL};

// Only the first entry is used; the engine's record goes on with entries we never call.
struct IUnityGraphicsD3D11 : IUnityInterface {
  ID3D11Device*(UNITY_INTERFACE_API* GetDevice)();
};
inline constexpr UnityInterfaceGUID kIUnityGraphicsD3D11Guid{0xAAB37EF87A87D748ULL, 0xBF76967F07EFB177ULL};

// The render event callback the engine calls on its render thread with the issued event id.
typedef void(UNITY_INTERFACE_API* UnityRenderingEvent)(int eventId);

// Entry points the plugin exports to the engine.
extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API UnityPluginLoad(IUnityInterfaces* interfaces);
extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API UnityPluginUnload();
