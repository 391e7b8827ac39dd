// Reading and writing the settings file. The reader takes the file in 128-byte pieces as fgets does,
// splits each piece at its first '=', and converts a number as atof does, rounded to a float, or
// takes a text as it stands to the line's end; the writer replaces the file in one step with a
// complete new one.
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
#include "plugin/see_through.h"
#include "plugin/window_registry.h"
#include "plugin/window_state.h"

namespace orvik {
namespace {

#ifdef _WIN32
constexpr char16_t kSettingsFolder[] = u"Orvik\\";
#else
constexpr char16_t kSettingsFolder[] = u"Orvik/";
#endif

// What the reader takes at once, as fgets does with a buffer of this size: 127 bytes and a NUL.
constexpr std::size_t kSettingsPiece = 128;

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
// handed back to it at every start, so neither is read nor written. A text is written only when it
// keeps its line's rule, which the initial value carries. Whole numbers and flags are always some value.
template <SettingForm form>
SettingType<form> UsableOr(const SettingType<form>& value, const SettingType<form>& initial) {
  if constexpr (std::is_same_v<SettingType<form>, float>) {
    return std::isfinite(value) ? value : initial;
  } else if constexpr (form == SettingForm::Text) {
    SettingText kept = initial;
    return kept.Assign(value.View()) ? kept : initial;
  } else {
    (void)initial;
    return value;
  }
}

// A text line, key, '=', its longest text and CR LF, is read in one piece, whole.
template <SettingForm form>
constexpr bool FitsOnePiece(std::size_t keyLength, const SettingType<form>& initial) {
  if constexpr (form == SettingForm::Text) {
    return keyLength + 1 + initial.Limit() + 2 <= kSettingsPiece - 1;
  } else {
    (void)keyLength;
    (void)initial;
    return true;
  }
}
#define ORVIK_CHECK_PIECE(name, form, initial, kept)                                      \
  static_assert(FitsOnePiece<SettingForm::form>(sizeof #name - 1, kInitialSettings.name), \
                #name "'s longest line does not fit the reader's piece");
ORVIK_SETTINGS_LINES(ORVIK_CHECK_PIECE)
#undef ORVIK_CHECK_PIECE

// A whole number as the file's float truncates to; anything the 32-bit range cannot hold reads as the
// most negative one.
int32_t SettingToInt(float value) {
  // NaN fails both comparisons; so does anything outside the 32-bit range.
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool SettingToBool(float value) { return value != 0.0f; }

float NumberInFile(const char* text) { return RoundToFloat(std::strtod(text, nullptr)); }

// A text runs to the end of its piece: the line break the piece ends with (LF, or the CR LF the writer
// wrote when the stream does not translate it) is not part of it. A piece with no line break is the
// file's last line, or a line too long for any text line, which the rule refuses.
std::string_view TextInFile(std::string_view piece) {
  if (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
  if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
  return piece;
}

// A number becomes the line's value, or its initial one when it is not usable; a text that breaks
// its line's rule (a NUL or another control character in it included) leaves the value as it was.
template <SettingForm form>
void ReadInto(SettingType<form>& field, const SettingType<form>& initial, std::string_view value) {
  const char* text = value.data();  // a number ends where C's conversion stops, at the latest at a NUL
  if constexpr (form == SettingForm::Text) {
    SettingText read = initial;
    if (read.Assign(TextInFile(value))) field = read;
  } else if constexpr (form == SettingForm::Integer) {
    field = SettingToInt(NumberInFile(text));
  } else if constexpr (form == SettingForm::Flag) {
    field = SettingToBool(NumberInFile(text));
  } else {
    field = UsableOr<form>(NumberInFile(text), initial);
  }
}

// The first key that matches wins; a key that matches none is ignored.
void ApplySetting(SettingsValues& values, const char* key, std::string_view text) {
#define ORVIK_APPLY_SETTING(name, form, initial, kept)       \
  if (std::strcmp(key, #name) == 0) {                        \
    ReadInto<SettingForm::form>(values.name, initial, text); \
    return;                                                  \
  }
  ORVIK_SETTINGS_LINES(ORVIK_APPLY_SETTING)
#undef ORVIK_APPLY_SETTING
}

// A line kept on the record moves between the values and its atomic; the others have no field there.
#define ORVIK_ON_RECORD_OnRecord(statement) statement
#define ORVIK_ON_RECORD_Placement(statement)
#define ORVIK_ON_RECORD_FirstSlot(statement)
#define ORVIK_PROCESS_OWN(kept) (SettingKept::kept == SettingKept::FirstSlot)

// One line: "%d" for whole numbers and flags, "%.2f" and "%.1f" of the float widened to double, the
// forms every reader of the file expects. The file carries its own CR LF, which is what text mode stores on
// Windows, and the same bytes on every platform.
template <SettingForm form>
void AppendLine(std::string& text, const char* key, const SettingType<form>& value) {
  char line[128];  // the longest float, 3.4e38 with its decimals, fits with room to spare
  if constexpr (form == SettingForm::Text) {
    const std::string_view chars = value.View();
    std::snprintf(line, sizeof line, "%s=%.*s\r\n", key, static_cast<int>(chars.size()), chars.data());
  } else if constexpr (form == SettingForm::Integer) {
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

// One piece as fgets takes it: up to and with the next line break, at most kSettingsPiece - 1 bytes,
// NUL-terminated; its length counts the NULs inside it too. 0 at the end of the stream.
std::size_t ReadPiece(std::FILE* file, char (&piece)[kSettingsPiece]) {
  std::size_t length = 0;
  while (length < kSettingsPiece - 1) {
    const int c = std::getc(file);
    if (c == EOF) break;
    piece[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  piece[length] = '\0';
  return length;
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

SettingsValues LoadSettings(int32_t slot) {
  SettingsValues values = LoadSettingsFile(GetSettingsPath(slot));
  if (slot != 1) {
#define ORVIK_FORGET_FIRST_SLOT(name, form, initial, kept) \
  if (ORVIK_PROCESS_OWN(kept)) values.name = initial;
    ORVIK_SETTINGS_LINES(ORVIK_FORGET_FIRST_SLOT)
#undef ORVIK_FORGET_FIRST_SLOT
  }
  return values;
}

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
  char piece[kSettingsPiece];
  while (const std::size_t length = ReadPiece(file, piece)) {
    char* equals = std::strchr(piece, '=');
    if (equals == nullptr) continue;
    *equals = '\0';
    ApplySetting(values, piece, std::string_view(equals + 1, static_cast<std::size_t>(piece + length - equals - 1)));
  }
  values.opacity = UsableOpacity(values.opacity);
  return values;
}

void KeepOnRecord(const SettingsValues& values, WindowState& state) {
#define ORVIK_STORE_SETTING(name, form, initial, kept) ORVIK_ON_RECORD_##kept(state.name.store(values.name);)
  ORVIK_SETTINGS_LINES(ORVIK_STORE_SETTING)
#undef ORVIK_STORE_SETTING
  if (*state.settingsSlot != 1) return;
  auto process = Registry().processSettings.Lock();
#define ORVIK_STORE_PROCESS_SETTING(name, form, initial, kept) \
  if (ORVIK_PROCESS_OWN(kept)) process->name = values.name;
  ORVIK_SETTINGS_LINES(ORVIK_STORE_PROCESS_SETTING)
#undef ORVIK_STORE_PROCESS_SETTING
}

SettingsValues ValuesToSave(const SavedPlacement& placement, const WindowState& state) {
  SettingsValues values;
#define ORVIK_COPY_SETTING(name, form, initial, kept) ORVIK_ON_RECORD_##kept(values.name = state.name.load();)
  ORVIK_SETTINGS_LINES(ORVIK_COPY_SETTING)
#undef ORVIK_COPY_SETTING
  {
    auto process = Registry().processSettings.Lock();
#define ORVIK_COPY_PROCESS_SETTING(name, form, initial, kept) \
  if (ORVIK_PROCESS_OWN(kept)) values.name = process->name;
    ORVIK_SETTINGS_LINES(ORVIK_COPY_PROCESS_SETTING)
#undef ORVIK_COPY_PROCESS_SETTING
  }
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

std::string FormatSettings(const SettingsValues& values, int32_t slot) {
  std::string text;
  const bool firstSlot = slot == 1;
#define ORVIK_FORMAT_SETTING(name, form, initial, kept) \
  if (firstSlot || !ORVIK_PROCESS_OWN(kept))            \
    AppendLine<SettingForm::form>(text, #name, UsableOr<SettingForm::form>(values.name, initial));
  ORVIK_SETTINGS_LINES(ORVIK_FORMAT_SETTING)
#undef ORVIK_FORMAT_SETTING
  return text;
}

void SaveSettings(const SettingsValues& values, int32_t slot) { SaveSettingsFile(GetSettingsPath(slot), values, slot); }

// The new bytes go to a file beside the old one, which they replace only once they are all written
// and on the disk: a failure or a crash at any point leaves the old file as it was. A temporary file
// left by a crash is written over by the next save of a process with the same id.
bool SaveSettingsFile(const std::u16string& path, const SettingsValues& values, int32_t slot) {
  const std::string text = FormatSettings(values, slot);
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
