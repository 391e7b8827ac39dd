// Test-only entry points of the native test library libOrvik.so, which the C# checks call beside the
// real exports: they show what a window's record holds and steer the stand-in host. Never in Orvik.dll.
#include <cstring>
#include <string>

#include "plugin/orvik_api.h"
#include "plugin/pointer_route.h"
#include "plugin/window_events.h"
#include "plugin/window_registry.h"
#include "stand_in_host.h"

using namespace orvik;

namespace {

// Copies a NUL-terminated UTF-8 text out byte for byte; returns its length, not counting the NUL.
int32_t CopyOut(const char* text, std::size_t room, uint8_t* out, int32_t capacity) {
  const void* nul = std::memchr(text, 0, room);
  const std::size_t length = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : room;
  if (out != nullptr && capacity > 0) {
    const std::size_t n = length < static_cast<std::size_t>(capacity) ? length : static_cast<std::size_t>(capacity);
    std::memcpy(out, text, n);
  }
  return static_cast<int32_t>(length);
}

Guarded<RevisedNameList> WindowState::* ListOf(int32_t which) {
  return which == 0 ? &WindowState::locoNames : &WindowState::locationNames;
}

}  // namespace

// The settings file is then looked for in "Orvik/config.ini" beside `path`.
ORVIK_EXPORT void ORVIK_CALL OrvikTest_SetExecutablePath(const char16_t* path) {
  standin::SetExecutablePath(path != nullptr ? std::u16string(path) : std::u16string());
}

// Nonzero: every window thread from now on reports that its window was not created.
ORVIK_EXPORT void ORVIK_CALL OrvikTest_SetCreationFails(int32_t fails) {
  standin::SetCreationOutcome(fails != 0 ? standin::CreationOutcome::Fails : standin::CreationOutcome::Created);
}

// Closes the window as its user would; 0 when the id has no open window.
ORVIK_EXPORT int32_t ORVIK_CALL OrvikTest_CloseByUser(int32_t id) { return standin::CloseByUser(id) ? 1 : 0; }

// Minimises or restores the window as its user would: the window procedure stores a client size of
// 0 x 0 while minimised and the restored size afterwards. 0 when the id is not registered.
ORVIK_EXPORT int32_t ORVIK_CALL OrvikTest_SetClientSize(int32_t id, int32_t width, int32_t height) {
  WindowStatePtr state = Registry().Find(id);
  if (!state) return 0;
  state->clientWidth.store(width);
  state->clientHeight.store(height);
  return 1;
}

// Due answers on a schedule: `shown` true of each `asked` questions (asked 0: whenever the window has a
// size). 0 when the id is not registered; -1 clears every window's schedule.
ORVIK_EXPORT int32_t ORVIK_CALL OrvikTest_SetDueSchedule(int32_t id, int32_t shown, int32_t asked) {
  if (id == -1) {
    standin::ClearDueSchedules();
    return 1;
  }
  WindowStatePtr state = Registry().Find(id);
  if (!state) return 0;
  standin::SetDueSchedule(state.get(), shown, asked);
  return 1;
}

// The producers' side of the queue: returns 0 when the id is not registered.
ORVIK_EXPORT int32_t ORVIK_CALL OrvikTest_PushEvent(int32_t id, int32_t kind, float x, float y, float delta) {
  WindowStatePtr state = Registry().Find(id);
  if (!state) return 0;
  PushEvent(*state, InputEvent{kind, x, y, delta});
  return 1;
}

ORVIK_EXPORT int32_t ORVIK_CALL OrvikTest_PushCommand(int32_t id, int32_t code, float argument) {
  WindowStatePtr state = Registry().Find(id);
  if (!state) return 0;
  PushCommand(*state, static_cast<OverlayCommand>(code), argument);
  return 1;
}

// A press and release on the overlay at (x, y) in client pixels of a 800 x 600 window, routed as the
// window thread routes it while a popup covers the window: the overlay's, so the game gets none of it.
ORVIK_EXPORT int32_t ORVIK_CALL OrvikTest_PressOnTheOverlay(int32_t id, float x, float y) {
  WindowStatePtr state = Registry().Find(id);
  if (!state) return 0;
  state->pointerFeed.Lock()->footprint.popupOpen = true;
  const PointerAt at{x, y, 800, 600};
  RouteButton(*state, MouseButton::Left, true, at);
  RouteButton(*state, MouseButton::Left, false, at);
  state->pointerFeed.Lock()->footprint.Clear();
  return 1;
}

// The stored status line as UTF-8 bytes: returns its length (at most `capacity` bytes are copied), or
// -1 when the id is not registered.
ORVIK_EXPORT int32_t ORVIK_CALL OrvikTest_CopyStatusText(int32_t id, uint8_t* out, int32_t capacity) {
  WindowStatePtr state = Registry().Find(id);
  if (!state) return -1;
  const StatusText text = *state->statusText.Lock();
  return CopyOut(text.data(), text.size(), out, capacity);
}

// `which`: 0 the locomotive names, 1 the location names. -1 when the id is not registered.
ORVIK_EXPORT int32_t ORVIK_CALL OrvikTest_NameCount(int32_t id, int32_t which) {
  WindowStatePtr state = Registry().Find(id);
  if (!state) return -1;
  return static_cast<int32_t>(((*state).*ListOf(which)).Lock()->names.size());
}

// One stored name as UTF-8 bytes: its length, or -1 when the id or the entry does not exist.
ORVIK_EXPORT int32_t ORVIK_CALL OrvikTest_CopyName(int32_t id, int32_t which, int32_t index, uint8_t* out,
                                                   int32_t capacity) {
  WindowStatePtr state = Registry().Find(id);
  if (!state) return -1;
  NameEntry entry;
  {
    auto list = ((*state).*ListOf(which)).Lock();
    if (index < 0 || static_cast<std::size_t>(index) >= list->names.size()) return -1;
    entry = list->names[static_cast<std::size_t>(index)];
  }
  return CopyOut(entry.data(), entry.size(), out, capacity);
}

// 1 or 0, or -1 when the id is not registered.
ORVIK_EXPORT int32_t ORVIK_CALL OrvikTest_GetCartwellInstalled(int32_t id) {
  WindowStatePtr state = Registry().Find(id);
  if (!state) return -1;
  return state->cartwellInstalled.load() ? 1 : 0;
}

// The texture and sub-rectangle as stored; 0 when the id is not registered.
ORVIK_EXPORT int32_t ORVIK_CALL OrvikTest_GetFrameTexture(int32_t id, void** texture, float* u0, float* v0, float* u1,
                                                          float* v1) {
  WindowStatePtr state = Registry().Find(id);
  if (!state) return 0;
  *texture = state->frameTexture.Peek();
  *u0 = state->uvRect.u0.load();
  *v0 = state->uvRect.v0.load();
  *u1 = state->uvRect.u1.load();
  *v1 = state->uvRect.v1.load();
  return 1;
}
