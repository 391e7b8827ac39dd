// Reading and writing the settings file. The reader takes the file in 128-byte pieces as fgets does,
// splits each piece at its first '=', and converts the value as atof does, rounded to a float; the
// writer replaces the file in one step with a complete new one.
#include "plugin/settings.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <type_traits>

#include "plugin/diagnostics.h"
#include "plugin/host_files.h"
#include "plugin/window_state.h"

namespace orvik {
namespace {

#ifdef _WIN32
constexpr char16_t kSettingsFolder[] = u"Orvik\\";
#else
constexpr char16_t kSettingsFolder[] = u"Orvik/";
#endif

// What a text editor may put before the first line of a file it saved as UTF-8.
constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// How long a save waits for a reader of the old file (another game process starting) to let it go.
constexpr std::chrono::milliseconds kReplacePatience{100};
constexpr std::chrono::milliseconds kReplaceRetryPause{5};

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

// Rotation and zoom are numbers the game computes with: a NaN or an infinity in the file would be
// handed back to it at every start, so neither is read nor written. Whole numbers and flags are
// always some value.
template <SettingForm form>
bool IsUsable(SettingType<form> value) {
  if constexpr (std::is_same_v<SettingType<form>, float>) {
    return std::isfinite(value);
  } else {
    (void)value;
    return true;
  }
}

template <SettingForm form>
SettingType<form> UsableOr(SettingType<form> value, SettingType<form> initial) {
  return IsUsable<form>(value) ? value : initial;
}

// A whole number as the file's float truncates to; anything the 32-bit range cannot hold reads as the
// most negative one.
int32_t SettingToInt(float value) {
  // NaN fails both comparisons; so does anything outside the 32-bit range.
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool SettingToBool(float value) { return value != 0.0f; }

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
void ApplySetting(SettingsValues& values, const char* key, float value) {
#define ORVIK_APPLY_SETTING(name, form, initial, kept)                                      \
  if (std::strcmp(key, #name) == 0) {                                                       \
    values.name = UsableOr<SettingForm::form>(FromFile<SettingForm::form>(value), initial); \
    return;                                                                                 \
  }
  ORVIK_SETTINGS_LINES(ORVIK_APPLY_SETTING)
#undef ORVIK_APPLY_SETTING
}

// A line kept on the record moves between the values and its atomic; a placement line does not.
#define ORVIK_ON_RECORD_OnRecord(statement) statement
#define ORVIK_ON_RECORD_Placement(statement)

// One line: "%d" for whole numbers and flags, "%.2f" and "%.1f" of the float widened to double, the
// forms every reader of the file expects. The file carries its own CR LF, which is what text mode stores on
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

// The mark is not part of the text: the first piece starts after it. Anything else at the start is
// read again from where the stream began.
void SkipByteOrderMark(std::FILE* file) {
  const long start = std::ftell(file);
  if (start < 0) return;  // a stream that cannot go back is read as it is
  unsigned char first[sizeof kByteOrderMark] = {};
  const std::size_t got = std::fread(first, 1, sizeof first, file);
  if (got == sizeof first && std::memcmp(first, kByteOrderMark, sizeof first) == 0) return;
  std::clearerr(file);
  std::fseek(file, start, SEEK_SET);
}

// Beside the file, under a name of this process's own: two games closing at once each write their
// own temporary file, and the later replace wins whole.
std::u16string TemporaryPathFor(const std::u16string& path) {
  std::u16string temporary = path + u'.';
  for (char digit : std::to_string(CurrentProcessId())) temporary += static_cast<char16_t>(digit);
  return temporary + u".tmp";
}

// A reader of the old file (another game opening its window) holds it only for a moment: wait for
// it a little before the old file is kept.
bool ReplacePatiently(const std::u16string& replacement, const std::u16string& target) {
  const auto giveUp = std::chrono::steady_clock::now() + kReplacePatience;
  for (;;) {
    const ReplaceResult result = ReplaceFileWith(replacement, target);
    if (result.outcome == ReplaceOutcome::Replaced) return true;
    if (result.outcome == ReplaceOutcome::Failed) return false;
    if (std::chrono::steady_clock::now() >= giveUp) {
      ReportFailure(FailureKind::FileReplace, result.call, result.error);
      return false;
    }
    std::this_thread::sleep_for(kReplaceRetryPause);
  }
}

}  // namespace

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

SettingsValues LoadSettings(int32_t slot) { return LoadSettingsFile(GetSettingsPath(slot)); }

SettingsValues LoadSettingsFile(const std::u16string& path) {
  std::FILE* file = OpenFile(path, "r");
  if (file == nullptr) return kInitialSettings;
  const SettingsValues values = LoadSettingsStream(file);
  std::fclose(file);
  return values;
}

SettingsValues LoadSettingsStream(std::FILE* file) {
  SettingsValues values;
  SkipByteOrderMark(file);
  char piece[128];
  while (std::fgets(piece, sizeof piece, file) != nullptr) {
    char* equals = std::strchr(piece, '=');
    if (equals == nullptr) continue;
    *equals = '\0';
    const float value = RoundToFloat(std::strtod(equals + 1, nullptr));
    ApplySetting(values, piece, value);
  }
  return values;
}

void KeepOnRecord(const SettingsValues& values, WindowState& state){
#define ORVIK_STORE_SETTING(name, form, initial, kept) ORVIK_ON_RECORD_##kept(state.name.store(values.name);)
    ORVIK_SETTINGS_LINES(ORVIK_STORE_SETTING)
#undef ORVIK_STORE_SETTING
}

SettingsValues ValuesToSave(const SavedPlacement& placement, const WindowState& state) {
  SettingsValues values;
#define ORVIK_COPY_SETTING(name, form, initial, kept) ORVIK_ON_RECORD_##kept(values.name = state.name.load();)
  ORVIK_SETTINGS_LINES(ORVIK_COPY_SETTING)
#undef ORVIK_COPY_SETTING
  // The placement comes from the window itself.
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
#define ORVIK_FORMAT_SETTING(name, form, initial, kept) \
  AppendLine<SettingForm::form>(text, #name, UsableOr<SettingForm::form>(values.name, initial));
  ORVIK_SETTINGS_LINES(ORVIK_FORMAT_SETTING)
#undef ORVIK_FORMAT_SETTING
  return text;
}

void SaveSettings(const SettingsValues& values, int32_t slot) { SaveSettingsFile(GetSettingsPath(slot), values); }

// The new bytes go to a file beside the old one, which they replace only once they are all written
// and on the disk: a failure or a crash at any point leaves the old file as it was. A temporary file
// left by a crash is written over by the next save of a process with the same id.
bool SaveSettingsFile(const std::u16string& path, const SettingsValues& values) {
  const std::string text = FormatSettings(values);
  const std::u16string temporary = TemporaryPathFor(path);
  std::FILE* file = OpenFile(temporary, "wb");
  if (file == nullptr) return false;  // nothing was made that needs removing
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (!written) ReportFailure(FailureKind::FileWrite, "fwrite", errno);
  if (CloseFileDurably(file) && written && ReplacePatiently(temporary, path)) return true;
  RemoveFile(temporary);
  return false;
}

}  // namespace orvik
