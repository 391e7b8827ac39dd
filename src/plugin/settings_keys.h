// The one list of the settings file's lines: every key, in the order the writer puts them, with the
// form of its value. The reader, the writer, the tests and the fuzz target all expand this list.
#pragma once

#include <cstdint>

namespace orvik {

// How a value is written ("%d", 0 or 1, "%.2f", "%.1f") and what it is read into.
enum class SettingForm { Integer, Flag, Hundredths, Tenths };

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
template <SettingForm form>
using SettingType = typename SettingTypeOf<form>::type;

// LINE(key, form, initial) for every line. The key is also the name of the WindowState field that it
// loads into; `initial` is what a window has before (or without) a file, and what a key missing from
// the file leaves. Lines are only ever added at the end, so that older readers and files stay good.
#define ORVIK_SETTINGS_LINES(LINE)    \
  LINE(windowX, Integer, -1)          \
  LINE(windowY, Integer, -1)          \
  LINE(windowWidth, Integer, 900)     \
  LINE(windowHeight, Integer, 700)    \
  LINE(alwaysOnTop, Flag, false)      \
  LINE(followPlayer, Flag, false)     \
  LINE(syncRotation, Flag, false)     \
  LINE(mapRotation, Hundredths, 0.0f) \
  LINE(mapZoom, Tenths, 500.0f)       \
  LINE(windowMaximized, Flag, false)  \
  LINE(keepGameFocus, Flag, true)     \
  LINE(mapFrameRate, Integer, 0)      \
  LINE(borderless, Flag, false)       \
  LINE(fullScreen, Flag, false)

// One value per line, as the writer gets them; a value made without a file holds the initial ones.
struct SettingsValues {
#define ORVIK_SETTINGS_VALUE_FIELD(key, form, initial) SettingType<SettingForm::form> key{initial};
  ORVIK_SETTINGS_LINES(ORVIK_SETTINGS_VALUE_FIELD)
#undef ORVIK_SETTINGS_VALUE_FIELD
};

inline constexpr SettingsValues kInitialSettings{};

inline constexpr const char* kSettingsKeys[] = {
#define ORVIK_SETTINGS_KEY_NAME(key, form, initial) #key,
    ORVIK_SETTINGS_LINES(ORVIK_SETTINGS_KEY_NAME)
#undef ORVIK_SETTINGS_KEY_NAME
};

}  // namespace orvik
