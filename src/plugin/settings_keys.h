// The one list of the settings file's lines: every key in the writer's order, its value's form and
// where a window keeps it. The reader, the writer, the tests and the fuzz target expand this list.
#pragma once

#include <cstdint>

#include "plugin/setting_text.h"

namespace orvik {

// How a value is written ("%d", 0 or 1, "%.2f", "%.1f", the text as it is) and what it is read into.
enum class SettingForm { Integer, Flag, Hundredths, Tenths, Text };

// Where a window keeps a line's value (the list's `kept`, below).
enum class SettingKept { OnRecord, Placement, FirstSlot };

template <SettingForm form>
struct SettingTypeOf {
  using type = float;
};
template <>
struct SettingTypeOf<SettingForm::Integer> {
  using type = int32_t;
};
template <>
struct SettingTypeOf<SettingForm::Flag> {
  using type = bool;
};
template <>
struct SettingTypeOf<SettingForm::Text> {
  using type = SettingText;
};
template <SettingForm form>
using SettingType = typename SettingTypeOf<form>::type;

// A hotkey's text, "Ctrl+Alt+Shift+Win+Backspace" with room to spare.
inline constexpr std::size_t kLongestHotkey = 48;
// The remote view's token: 32 hexadecimal digits (src/remote/remote_token.h makes and checks them).
inline constexpr std::size_t kRemoteTokenLength = 32;

// LINE(key, form, initial, kept) for every line. `initial` is what a window has before (or without) a
// file, and what a key missing from the file leaves. `kept` says where a window's value lives:
// OnRecord, a `WindowState` field of the same name that other threads read and a close saves (an
// atomic, or for a text a SharedSettingText);
// Placement, read once for the window's creation and saved from the window itself; FirstSlot, the
// process's own, read from the first slot's file only and saved only there (settings_slots.h). A
// width or height of 0 is no saved size: the window takes the one the game asks for. A text line's
// initial value names its maximum length: SettingText(limit, text). Lines are only ever added at the
// end, so that older readers and files stay good.
#define ORVIK_SETTINGS_LINES(LINE)                                                        \
  LINE(windowX, Integer, -1, Placement)                                                   \
  LINE(windowY, Integer, -1, Placement)                                                   \
  LINE(windowWidth, Integer, 0, Placement)                                                \
  LINE(windowHeight, Integer, 0, Placement)                                               \
  LINE(alwaysOnTop, Flag, false, OnRecord)                                                \
  LINE(followPlayer, Flag, false, OnRecord)                                               \
  LINE(syncRotation, Flag, false, OnRecord)                                               \
  LINE(mapRotation, Hundredths, 0.0f, OnRecord)                                           \
  LINE(mapZoom, Tenths, 500.0f, OnRecord)                                                 \
  LINE(windowMaximized, Flag, false, Placement)                                           \
  LINE(keepGameFocus, Flag, true, OnRecord)                                               \
  LINE(mapFrameRate, Integer, 0, OnRecord)                                                \
  LINE(borderless, Flag, false, OnRecord)                                                 \
  LINE(fullScreen, Flag, false, OnRecord)                                                 \
  LINE(hotkeyShowMap, Text, SettingText(kLongestHotkey, ""), FirstSlot)                   \
  LINE(hotkeyClickThrough, Text, SettingText(kLongestHotkey, "Ctrl+Shift+F8"), FirstSlot) \
  LINE(hotkeyFullScreen, Text, SettingText(kLongestHotkey, ""), FirstSlot)                \
  LINE(opacity, Integer, 100, OnRecord)                                                   \
  LINE(clickThrough, Flag, false, OnRecord)                                               \
  LINE(remoteView, Integer, 0, OnRecord)                                                  \
  LINE(remotePort, Integer, 0, OnRecord)                                                  \
  LINE(remoteFrameRate, Integer, 30, OnRecord)                                            \
  LINE(remoteToken, Text, SettingText(kRemoteTokenLength, ""), OnRecord)

// One value per line, as the writer gets them; a value made without a file holds the initial ones.
struct SettingsValues {
#define ORVIK_SETTINGS_VALUE_FIELD(key, form, initial, kept) SettingType<SettingForm::form> key{initial};
  ORVIK_SETTINGS_LINES(ORVIK_SETTINGS_VALUE_FIELD)
#undef ORVIK_SETTINGS_VALUE_FIELD
};

inline constexpr SettingsValues kInitialSettings{};

inline constexpr const char* kSettingsKeys[] = {
#define ORVIK_SETTINGS_KEY_NAME(key, form, initial, kept) #key,
    ORVIK_SETTINGS_LINES(ORVIK_SETTINGS_KEY_NAME)
#undef ORVIK_SETTINGS_KEY_NAME
};

}  // namespace orvik
