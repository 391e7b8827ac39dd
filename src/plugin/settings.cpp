// Reading and writing the settings file. The reader takes the file in 128-byte pieces as fgets does,
// splits each piece at its first '=', and converts the value as atof does, rounded to a float; the
// writer replaces the file in one step with a complete new one.
#include "settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "diagnostics.h"
#include "window_host.h"
#include "window_state.h"

namespace orvik {
namespace {

#ifdef _WIN32
constexpr char16_t kSettingsFolder[] = u"Orvik\\";
#else
constexpr char16_t kSettingsFolder[] = u"Orvik/";
#endif

constexpr char16_t kTemporarySuffix[] = u".tmp";

// Rounds as IEEE conversion does. A plain cast of a double beyond the float range is undefined in C++,
// while atof happily returns such values ("1e300").
float RoundToFloat(double value) {
  const double overflowMidpoint = 3.4028235677973366e38;  // halfway from FLT_MAX to the next power
  if (value >= overflowMidpoint) return std::numeric_limits<float>::infinity();
  if (value <= -overflowMidpoint) return -std::numeric_limits<float>::infinity();
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

template <SettingForm form>
SettingType<form> FromFile(float value) {
  if constexpr (form == SettingForm::Integer) {
    return SettingToInt(value);
  } else if constexpr (form == SettingForm::Flag) {
    return SettingToBool(value);
  } else {
    return value;
  }
}

// The first key that matches wins; a key that matches none is ignored.
void ApplySetting(WindowState& state, const char* key, float value) {
#define ORVIK_APPLY_SETTING(name, form, initial)          \
  if (std::strcmp(key, #name) == 0) {                     \
    state.name.store(FromFile<SettingForm::form>(value)); \
    return;                                               \
  }
  ORVIK_SETTINGS_LINES(ORVIK_APPLY_SETTING)
#undef ORVIK_APPLY_SETTING
}

// One line, with the forms of the original single formatted write: "%d", "%.2f" and "%.1f" of the
// float widened to double. The file carries its own CR LF, which is what text mode stores on
// Windows, and the same bytes on every platform.
template <SettingForm form>
void AppendLine(std::string& text, const char* key, SettingType<form> value) {
  char line[128];  // the longest float, 3.4e38 with its decimals, fits with room to spare
  if constexpr (form == SettingForm::Integer) {
    std::snprintf(line, sizeof line, "%s=%d\r\n", key, static_cast<int>(value));
  } else if constexpr (form == SettingForm::Flag) {
    std::snprintf(line, sizeof line, "%s=%d\r\n", key, value ? 1 : 0);
  } else if constexpr (form == SettingForm::Hundredths) {
    std::snprintf(line, sizeof line, "%s=%.2f\r\n", key, static_cast<double>(value));
  } else {
    std::snprintf(line, sizeof line, "%s=%.1f\r\n", key, static_cast<double>(value));
  }
  text += line;
}

}  // namespace

int32_t SettingToInt(float value) {
  // NaN fails both comparisons; so does anything outside the 32-bit range.
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool SettingToBool(float value) { return value != 0.0f; }

std::u16string GetSettingsPath(int32_t slot) {
  std::u16string path = ExecutablePath();
  std::size_t cut = path.find_last_of(u"\\/");
  if (cut != std::u16string::npos) path.resize(cut + 1);
  path += kSettingsFolder;
  path += u"config";
  if (slot != 1) {
    path += u'-';
    for (char digit : std::to_string(slot)) path += static_cast<char16_t>(digit);
  }
  path += u".ini";
  return path;
}

void LoadSettings(WindowState* state) {
  if (state != nullptr) LoadSettingsFile(GetSettingsPath(state->settingsSlot), *state);
}

void LoadSettingsFile(const std::u16string& path, WindowState& state) {
  std::FILE* file = OpenFile(path, "r");
  if (file == nullptr) return;
  LoadSettingsStream(file, state);
  std::fclose(file);
}

void LoadSettingsStream(std::FILE* file, WindowState& state) {
  char piece[128];
  while (std::fgets(piece, sizeof piece, file) != nullptr) {
    char* equals = std::strchr(piece, '=');
    if (equals == nullptr) continue;
    *equals = '\0';
    const float value = RoundToFloat(std::strtod(equals + 1, nullptr));
    ApplySetting(state, piece, value);
  }
}

SettingsValues SnapshotSettings(const WindowState& state) {
  SettingsValues values;
#define ORVIK_COPY_SETTING(name, form, initial) values.name = state.name.load();
  ORVIK_SETTINGS_LINES(ORVIK_COPY_SETTING)
#undef ORVIK_COPY_SETTING
  return values;
}

SettingsValues ValuesToSave(const SavedPlacement& placement, const WindowState& state) {
  SettingsValues values = SnapshotSettings(state);
  // The placement comes from the window itself, never from what was loaded at start.
  const OuterRect& rect = placement.restored;
  values.windowX = rect.left;
  values.windowY = rect.top;
  // Widened, so that a nonsense rectangle cannot overflow the subtraction.
  values.windowWidth = static_cast<int32_t>(static_cast<int64_t>(rect.right) - rect.left);
  values.windowHeight = static_cast<int32_t>(static_cast<int64_t>(rect.bottom) - rect.top);
  values.windowMaximized = placement.maximized;
  return values;
}

std::string FormatSettings(const SettingsValues& values) {
  std::string text;
#define ORVIK_FORMAT_SETTING(name, form, initial) AppendLine<SettingForm::form>(text, #name, values.name);
  ORVIK_SETTINGS_LINES(ORVIK_FORMAT_SETTING)
#undef ORVIK_FORMAT_SETTING
  return text;
}

void SaveSettings(const SettingsValues& values, int32_t slot) { SaveSettingsFile(GetSettingsPath(slot), values); }

// The new bytes go to a file beside the old one, which they replace only once they are all written
// and on the disk: a failure or a crash at any point leaves the old file as it was. A temporary file
// left by a crash is simply written over next time.
bool SaveSettingsFile(const std::u16string& path, const SettingsValues& values) {
  const std::string text = FormatSettings(values);
  const std::u16string temporary = path + kTemporarySuffix;
  std::FILE* file = OpenFile(temporary, "wb");
  if (file == nullptr) return false;  // nothing was made that needs removing
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (!written) ReportFailure(FailureKind::FileWrite, "fwrite", errno);
  if (CloseFileDurably(file) && written && ReplaceFileWith(temporary, path)) return true;
  RemoveFile(temporary);
  return false;
}

}  // namespace orvik
