/* The plugin's exported functions, as the game's scripts call them.
   Texts are NUL-terminated UTF-16; bools are one byte; every call is safe with any id. */
#pragma once

#include <stdint.h>

#include "input_event.h"

#if defined(_WIN32)
#define ORVIK_CALL __stdcall
#if defined(ORVIK_BUILDING_PLUGIN)
#define ORVIK_EXPORT extern "C" __declspec(dllexport)
#else
#define ORVIK_EXPORT extern "C" __declspec(dllimport)
#endif
#else
#define ORVIK_CALL
#define ORVIK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

typedef void(ORVIK_CALL* OrvikRenderEventFunc)(int eventId);

ORVIK_EXPORT int32_t ORVIK_CALL ORVIK_CreateWindow(const char16_t* title, int32_t width, int32_t height);
ORVIK_EXPORT void ORVIK_CALL ORVIK_DestroyWindow(int32_t id);
ORVIK_EXPORT void ORVIK_CALL ORVIK_GetWindowSize(int32_t id, int32_t* width, int32_t* height);
// True while the player has not closed the window and the game has not destroyed it; a minimised window
// is open (its size reads 0 x 0 all the same). False for every id that is not registered.
ORVIK_EXPORT bool ORVIK_CALL ORVIK_IsWindowOpen(int32_t id);
ORVIK_EXPORT void ORVIK_CALL ORVIK_GetPersistedState(int32_t id, int32_t* followPlayer, int32_t* syncRotation,
                                                     float* mapRotation, float* mapZoom);
ORVIK_EXPORT OrvikRenderEventFunc ORVIK_CALL ORVIK_GetRenderEventFunc();
ORVIK_EXPORT int32_t ORVIK_CALL ORVIK_PollInputEvents(int32_t id, orvik::InputEvent* events, int32_t capacity);
ORVIK_EXPORT void ORVIK_CALL ORVIK_SetFrameTexture(int32_t id, void* texture, float u0, float v0, float u1, float v1);
ORVIK_EXPORT void ORVIK_CALL ORVIK_SetStatusText(int32_t id, const char16_t* text);
ORVIK_EXPORT void ORVIK_CALL ORVIK_SetLocoList(int32_t id, const char16_t* text);
ORVIK_EXPORT void ORVIK_CALL ORVIK_SetLocationList(int32_t id, const char16_t* text);
ORVIK_EXPORT void ORVIK_CALL ORVIK_SetFollowPlayer(int32_t id, bool value);
ORVIK_EXPORT void ORVIK_CALL ORVIK_SetMapSyncPlayer(int32_t id, bool value);
ORVIK_EXPORT void ORVIK_CALL ORVIK_SetCartwellInstalled(int32_t id, bool value);
ORVIK_EXPORT void ORVIK_CALL ORVIK_SetMapRotation(int32_t id, float degrees);
ORVIK_EXPORT void ORVIK_CALL ORVIK_SetMapZoom(int32_t id, float zoom);
