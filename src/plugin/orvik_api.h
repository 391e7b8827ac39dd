/* The plugin's exported functions, as the game's scripts call them, declared from orvik_exports.h.
   Texts are NUL-terminated UTF-16; bools are one byte; every call is safe with any id. */
#pragma once

#include <stdint.h>

#include "plugin/input_event.h"
#include "plugin/orvik_exports.h"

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

// The declarations, made from the one list of exports.
#define ORVIK_DECLARE_EXPORT(name, member, result, parameters) ORVIK_EXPORT result ORVIK_CALL name parameters;
ORVIK_GAME_EXPORTS(ORVIK_DECLARE_EXPORT)
#undef ORVIK_DECLARE_EXPORT
