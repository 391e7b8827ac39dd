// Every function Orvik.dll exports, listed once: the declarations, the stand-in engine's and the test
// programs' look-ups, the export-table check and the C# binding check are all made from these lists.
#pragma once

// X(name, member, result, parameters). `member` is what the in-process callers (the engine stand-in,
// the test programs) name the resolved pointer. The game's calls: extern "C", ORVIK_CALL (stdcall).
// Texts are NUL-terminated UTF-16; bools are one byte; every call is safe with any id.
#define ORVIK_GAME_EXPORTS(X)                                                                                          \
  X(ORVIK_CreateWindow, createWindow, int32_t, (const char16_t* title, int32_t width, int32_t height))                 \
  X(ORVIK_DestroyWindow, destroyWindow, void, (int32_t id))                                                            \
  X(ORVIK_GetWindowSize, getWindowSize, void, (int32_t id, int32_t* width, int32_t* height))                           \
  /* True while the player has not closed the window and the game has not destroyed it; a minimised */                 \
  /* window is open (its size reads 0 x 0 all the same). False for every id that is not registered. */                 \
  X(ORVIK_IsWindowOpen, isWindowOpen, bool, (int32_t id))                                                              \
  /* True when a render event issued now would be composed; after a true answer the next render event */               \
  /* of that window is. False for an id that is not open and for a window nobody can see. */                           \
  X(ORVIK_IsFrameDue, isFrameDue, bool, (int32_t id))                                                                  \
  X(ORVIK_GetPersistedState, getPersistedState, void,                                                                  \
    (int32_t id, int32_t* followPlayer, int32_t* syncRotation, float* mapRotation, float* mapZoom))                    \
  X(ORVIK_GetRenderEventFunc, getRenderEventFunc, OrvikRenderEventFunc, ())                                            \
  X(ORVIK_PollInputEvents, pollInputEvents, int32_t, (int32_t id, orvik::InputEvent* events, int32_t capacity))        \
  X(ORVIK_SetFrameTexture, setFrameTexture, void, (int32_t id, void* texture, float u0, float v0, float u1, float v1)) \
  X(ORVIK_SetStatusText, setStatusText, void, (int32_t id, const char16_t* text))                                      \
  X(ORVIK_SetLocoList, setLocoList, void, (int32_t id, const char16_t* text))                                          \
  X(ORVIK_SetLocationList, setLocationList, void, (int32_t id, const char16_t* text))                                  \
  X(ORVIK_SetFollowPlayer, setFollowPlayer, void, (int32_t id, bool value))                                            \
  X(ORVIK_SetMapSyncPlayer, setMapSyncPlayer, void, (int32_t id, bool value))                                          \
  X(ORVIK_SetCartwellInstalled, setCartwellInstalled, void, (int32_t id, bool value))                                  \
  /* Rotation and zoom: a NaN or an infinity is ignored, so the window keeps, hands back and saves the */              \
  /* last finite value. */                                                                                             \
  X(ORVIK_SetMapRotation, setMapRotation, void, (int32_t id, float degrees))                                           \
  X(ORVIK_SetMapZoom, setMapZoom, void, (int32_t id, float zoom))                                                      \
  /* A window's switch by its system-menu command (9001 Always on Top ... 9005 Click Through) or 9006 */               \
  /* (shown): set as the menu sets it, on the window's thread, returning once it is applied (at most a */              \
  /* second); read from the window. An unknown id or switch does nothing and reads false. */                           \
  X(ORVIK_SetWindowSwitch, setWindowSwitch, void, (int32_t id, int32_t which, bool on))                                \
  X(ORVIK_GetWindowSwitch, getWindowSwitch, bool, (int32_t id, int32_t which))                                         \
  /* The remote view's address ("http://HOST:PORT/?t=TOKEN"), NUL-terminated, and its length; 0 while */               \
  /* the view is off (or its port taken) and for an unknown id. A buffer too small for the address and */              \
  /* its NUL gets nothing: the length says how much it needs. */                                                       \
  X(ORVIK_GetRemoteViewUrl, getRemoteViewUrl, int32_t, (int32_t id, char16_t* buffer, int32_t capacity))

// The engine's two hooks, in the same form. unity_interfaces.h declares them as the engine's own
// header does (UNITY_INTERFACE_API, also stdcall); engine_hooks.cpp checks that they match this list.
// (Left as written: the layout tool reads the parameter list as a product.)
// clang-format off
#define ORVIK_ENGINE_EXPORTS(X)                                        \
  X(UnityPluginLoad, pluginLoad, void, (IUnityInterfaces* interfaces)) \
  X(UnityPluginUnload, pluginUnload, void, ())
// clang-format on

// Everything in the DLL's export table: tools/check-dll compares the built DLL's table with these names.
#define ORVIK_DLL_EXPORTS(X) ORVIK_GAME_EXPORTS(X) ORVIK_ENGINE_EXPORTS(X)
