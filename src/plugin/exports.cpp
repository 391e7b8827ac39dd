// The exported functions: window creation and destruction, setters, read-backs and the poll.
#include <cmath>
#include <cstring>

#include "plugin/orvik_api.h"
#include "plugin/remote_seam.h"
#include "plugin/render_seam.h"
#include "plugin/text_utf8.h"
#include "plugin/window_events.h"
#include "plugin/window_registry.h"
#include "plugin/window_waits.h"

using namespace orvik;

namespace {

void ORVIK_CALL RenderEventCallback(int eventId) { RenderEvent(eventId); }

// `list` picks which of the record's two name lists is replaced. The new list is parsed before the
// lock is taken, so a menu drawing the old one holds up only the swap. Null text leaves the list
// as it was.
void ReplaceNameList(WindowId id, const char16_t* text, Guarded<RevisedNameList> WindowState::* list) {
  WindowStatePtr state = Registry().Find(id);
  if (!state || text == nullptr) return;
  NameList fresh = BuildNameList(text);
  // The old entries are freed after the lock is released.
  {
    auto shown = ((*state).*list).Lock();
    shown->names.swap(fresh);
    // Changed under the same lock as the names, since a menu sends an entry's index together with
    // this revision; apart, an index could be paired with the wrong list.
    shown->revision = NextListRevision(shown->revision);
  }
  // Raised only after the swap, because WantCharactersOf reads this counter before the texts.
  // Raised first, from 4 to 5, it could let an overlay note 5 while looking over the old names,
  // and the new ones would then be passed over.
  state->namesRevision.fetch_add(1);
}

// Ends a window thread's handle: waits a bounded time for the thread, then lets the handle go.
// The thread keeps its own reference to the record, so a thread that is still running is safe.
void CloseWindowThread(WindowThreadHandle thread) {
  if (thread) WaitForWindowThread(*thread, kThreadEndWaitMs);
}

}  // namespace

// Registers the record, starts the window's thread and blocks until the window is reported created
// or kCreationWaitMs runs out. On success the thread's handle is parked in the record for
// ORVIK_DestroyWindow to take; on failure the record is unregistered again and the result is 0.
ORVIK_EXPORT int32_t ORVIK_CALL ORVIK_CreateWindow(const char16_t* title, int32_t width, int32_t height) {
  if (!RegisterFloatWindowClass()) return 0;
  const WindowId id = Registry().nextWindowId.fetch_add(1);

  auto state = std::make_shared<WindowState>();
  StoreClientSize(*state, width, height);
  Registry().Register(id, state);

  auto params = std::make_shared<WindowThreadParams>();
  if (title != nullptr) params->title.assign(title, Utf16Length(title));
  params->requestedWidth = width;
  params->requestedHeight = height;
  params->windowId = id;

  WindowThreadHandle thread = StartWindowThread(params);
  if (thread) {
    if (params->readyEvent.WaitCreated(kCreationWaitMs)) {
      *state->windowThread.Lock() = std::move(thread);
      return id;
    }
    // A failed creation can therefore hold the caller for both waits, kCreationWaitMs and then
    // kThreadEndWaitMs.
    CloseWindowThread(std::move(thread));
  }
  Registry().Unregister(id);
  return 0;
}

// Unregistering comes first, so later calls with this id find no record, while `state` keeps it
// alive for the steps below.
ORVIK_EXPORT void ORVIK_CALL ORVIK_DestroyWindow(int32_t id) {
  WindowStatePtr state = Registry().Unregister(id);
  if (!state) return;
  if (NativeWindow frame = state->floatWindow.load()) PostCloseRequest(frame);
  // The handle is moved out and the lock dropped at the end of this statement, so the wait below
  // doesn't hold it.
  WindowThreadHandle thread = std::move(*state->windowThread.Lock());
  CloseWindowThread(std::move(thread));
}

// Reports 0 by 0 for an unknown id and for a window that is closed or hidden. Either pointer may
// be null.
ORVIK_EXPORT void ORVIK_CALL ORVIK_GetWindowSize(int32_t id, int32_t* width, int32_t* height) {
  WindowStatePtr state = Registry().Find(id);
  int32_t w = 0;
  int32_t h = 0;
  if (state && state->windowOpen.load() && state->shown.load()) {
    w = state->clientWidth.load();
    h = state->clientHeight.load();
  }
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

ORVIK_EXPORT bool ORVIK_CALL ORVIK_IsWindowOpen(int32_t id) {
  WindowStatePtr state = Registry().Find(id);
  return state && state->windowOpen.load();
}

ORVIK_EXPORT bool ORVIK_CALL ORVIK_IsFrameDue(int32_t id) {
  WindowStatePtr state = Registry().Find(id);
  return state && IsFrameDue(*state);
}

ORVIK_EXPORT void ORVIK_CALL ORVIK_GetPersistedState(int32_t id, int32_t* followPlayer, int32_t* syncRotation,
                                                     float* mapRotation, float* mapZoom) {
  WindowStatePtr state = Registry().Find(id);
  const int32_t follow = state && state->followPlayer.load() ? 1 : 0;
  const int32_t sync = state && state->syncRotation.load() ? 1 : 0;
  // Without a record the game gets the initial rotation and zoom, not zeros.
  const float rotation = state ? state->mapRotation.load() : kInitialSettings.mapRotation;
  const float zoom = state ? state->mapZoom.load() : kInitialSettings.mapZoom;
  if (followPlayer != nullptr) *followPlayer = follow;
  if (syncRotation != nullptr) *syncRotation = sync;
  if (mapRotation != nullptr) *mapRotation = rotation;
  if (mapZoom != nullptr) *mapZoom = zoom;
}

ORVIK_EXPORT OrvikRenderEventFunc ORVIK_CALL ORVIK_GetRenderEventFunc() { return &RenderEventCallback; }

ORVIK_EXPORT int32_t ORVIK_CALL ORVIK_PollInputEvents(int32_t id, InputEvent* events, int32_t capacity) {
  WindowStatePtr state = Registry().Find(id);
  if (!state) return 0;
  return PollEvents(*state, events, capacity);
}

ORVIK_EXPORT void ORVIK_CALL ORVIK_SetFrameTexture(int32_t id, void* texture, float u0, float v0, float u1, float v1) {
  WindowStatePtr state = Registry().Find(id);
  if (!state) return;
  // The rectangle is stored before the texture is handed over; the other way round, a new texture
  // could be drawn with the previous one's rectangle.
  state->uvRect.u0.store(u0);
  state->uvRect.v0.store(v0);
  state->uvRect.u1.store(u1);
  state->uvRect.v1.store(v1);
  state->frameTexture.HandOver(texture);
}

ORVIK_EXPORT void ORVIK_CALL ORVIK_SetStatusText(int32_t id, const char16_t* text) {
  WindowStatePtr state = Registry().Find(id);
  if (!state || text == nullptr) return;
  StatusText converted{};
  // One byte is held back from the conversion, so the zero-filled array still ends in a terminator
  // when a long text is cut.
  Utf16ToUtf8(text, Utf16Length(text), converted.data(), kStatusTextSize - 1);
  *state->statusText.Lock() = converted;
  // Follows the text for the same reason as `namesRevision` follows the names.
  state->statusRevision.fetch_add(1);
}

ORVIK_EXPORT void ORVIK_CALL ORVIK_SetLocoList(int32_t id, const char16_t* text) {
  ReplaceNameList(id, text, &WindowState::locoNames);
}

ORVIK_EXPORT void ORVIK_CALL ORVIK_SetLocationList(int32_t id, const char16_t* text) {
  ReplaceNameList(id, text, &WindowState::locationNames);
}

// Setters store one word each; a bool argument is read from its lowest byte only.
#define ORVIK_DEFINE_SETTER(name, type, field)                                 \
  ORVIK_EXPORT void ORVIK_CALL name(int32_t id, type value) {                  \
    if (WindowStatePtr state = Registry().Find(id)) state->field.store(value); \
  }

// This is how the game answers a queued ToggleFollowPlayer: the toolbar's button changes colour
// once the flag is stored here, not on the click.
ORVIK_DEFINE_SETTER(ORVIK_SetFollowPlayer, bool, followPlayer)
ORVIK_DEFINE_SETTER(ORVIK_SetMapSyncPlayer, bool, syncRotation)
ORVIK_DEFINE_SETTER(ORVIK_SetCartwellInstalled, bool, cartwellInstalled)

// Rotation and zoom are handed back to the game and saved: a value that is no finite number is
// ignored, so the record keeps the last finite one (or its initial one).
#define ORVIK_DEFINE_FINITE_SETTER(name, field)                                \
  ORVIK_EXPORT void ORVIK_CALL name(int32_t id, float value) {                 \
    if (!std::isfinite(value)) return;                                         \
    if (WindowStatePtr state = Registry().Find(id)) state->field.store(value); \
  }

ORVIK_DEFINE_FINITE_SETTER(ORVIK_SetMapRotation, mapRotation)
ORVIK_DEFINE_FINITE_SETTER(ORVIK_SetMapZoom, mapZoom)

ORVIK_EXPORT void ORVIK_CALL ORVIK_SetWindowSwitch(int32_t id, int32_t which, bool on) {
  WindowStatePtr state = Registry().Find(id);
  // Tests whether `which` names a switch at all, not whether it is on: the result is an optional,
  // and one holding false passes.
  if (!state || !SwitchIsOn(*state, which)) return;
  if (NativeWindow frame = state->floatWindow.load()) ApplyWindowSwitch(frame, which, on);
}

ORVIK_EXPORT bool ORVIK_CALL ORVIK_GetWindowSwitch(int32_t id, int32_t which) {
  WindowStatePtr state = Registry().Find(id);
  return state && SwitchIsOn(*state, which).value_or(false);
}

// Returns the address's length without its terminator, or 0 when there is none. A null or short
// buffer is left untouched: for 40 characters, a capacity of 40 only returns 40, while 41 also
// writes the text and its terminator.
ORVIK_EXPORT int32_t ORVIK_CALL ORVIK_GetRemoteViewUrl(int32_t id, char16_t* buffer, int32_t capacity) {
  WindowStatePtr state = Registry().Find(id);
  if (!state || !state->windowOpen.load()) return 0;
  const std::string address = RemoteViewAddress(*state);
  if (address.empty()) return 0;
  const auto length = static_cast<int32_t>(address.size());
  if (buffer == nullptr || capacity <= length) return length;
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended: 0xE9 becomes
  // 0x00E9, not 0xFFE9.
  for (int32_t i = 0; i < length; ++i) buffer[i] = static_cast<char16_t>(static_cast<unsigned char>(address[i]));
  buffer[length] = u'\0';
  return length;
}
