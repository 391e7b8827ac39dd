// Fuzz target of the settings reader: any bytes load without harm, only the keys present can change
// their fields, and what the writer makes of the result reads back to a fixed point.
#include <stdlib.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "plugin/settings.h"
#include "plugin/window_state.h"
#include "utf_oracle.h"

using namespace orvik;

namespace {

bool SameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;  // tells -0.0 from 0.0
}

// Written with `halfStep` as half its last decimal, then read back to the nearest float.
bool WithinRounding(float before, float after, double halfStep) {
  const double slack = halfStep + std::fabs(static_cast<double>(before)) * FLT_EPSILON;
  return std::fabs(static_cast<double>(after) - static_cast<double>(before)) <= slack;
}

bool SameValue(int32_t a, int32_t b) { return a == b; }
bool SameValue(bool a, bool b) { return a == b; }
bool SameValue(float a, float b) { return SameFloat(a, b); }
bool SameValue(const SettingText& a, const SettingText& b) { return a == b; }

template <SettingForm form>
bool KeepsItsRule(const SettingType<form>& value, const SettingType<form>& initial) {
  if constexpr (form == SettingForm::Text) {
    return initial.Fits(value.View());
  } else {
    (void)value;
    (void)initial;
    return true;
  }
}

bool Same(const SettingsValues& a, const SettingsValues& b) {
  bool same = true;
#define SAME_FIELD(key, form, initial, kept) same = same && SameValue(a.key, b.key);
  ORVIK_SETTINGS_LINES(SAME_FIELD)
#undef SAME_FIELD
  return same;
}

const std::u16string& ScratchPath() {
  static const std::u16string path = [] {
    // Memory-backed when the system has it: every input writes and reads this file twice.
    const char* dir = getenv("TMPDIR");
    if (access("/dev/shm", W_OK) == 0) dir = "/dev/shm";
    std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/orvik-fuzz-settings.XXXXXX";
    const int fd = mkstemp(pattern.data());
    FUZZ_CHECK(fd >= 0);
    close(fd);
    return std::u16string(pattern.begin(), pattern.end());
  }();
  return path;
}

void RemoveScratch() { std::remove(std::string(ScratchPath().begin(), ScratchPath().end()).c_str()); }

std::string ReadScratch() {
  std::string bytes;
  std::FILE* file = std::fopen(std::string(ScratchPath().begin(), ScratchPath().end()).c_str(), "rb");
  FUZZ_CHECK(file != nullptr);
  char chunk[512];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
  std::fclose(file);
  return bytes;
}

// Saves `state` as a window's close would, its map settings and switches from a record that holds
// them and the outer rectangle its placement describes (a rectangle the 32-bit edges cannot hold
// keeps only its corner), then reads the file back.
SettingsValues SaveAndReload(const SettingsValues& state, bool checkLines) {
  WindowState source;
  KeepOnRecord(state, source);
  auto edge = [](int64_t from, int64_t span) {
    const int64_t to = from + span;
    return to >= INT32_MIN && to <= INT32_MAX ? static_cast<int32_t>(to) : static_cast<int32_t>(from);
  };
  const OuterRect outer{state.windowX, state.windowY, edge(state.windowX, state.windowWidth),
                        edge(state.windowY, state.windowHeight)};
  SaveSettingsFile(ScratchPath(), ValuesToSave(SavedPlacement{outer, state.windowMaximized}, source));
  if (checkLines) {
    const std::string written = ReadScratch();
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = written.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    FUZZ_CHECK(lines == std::size(kSettingsKeys));
    FUZZ_CHECK(written.size() >= 2 && written.compare(written.size() - 2, 2, "\r\n") == 0);
  }

  return LoadSettingsFile(ScratchPath());
}

bool Mentions(const uint8_t* data, std::size_t size, const char* key) {
  const std::string needle = std::string(key) + "=";
  return memmem(data, size, needle.data(), needle.size()) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ScratchPath();
  atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const SettingsValues defaults = kInitialSettings;
  SettingsValues loaded = defaults;
  if (size > 0) {
    std::vector<uint8_t> bytes(data, data + size);
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
    FUZZ_CHECK(file != nullptr);
    loaded = LoadSettingsStream(file);
    std::fclose(file);
  }

  // A field changes only when its key, followed by '=', stands somewhere in the input.
#define UNCHANGED_UNLESS_MENTIONED(key, form, initial, kept) \
  FUZZ_CHECK(Mentions(data, size, #key) || SameValue(loaded.key, defaults.key));
  ORVIK_SETTINGS_LINES(UNCHANGED_UNLESS_MENTIONED)
#undef UNCHANGED_UNLESS_MENTIONED

  // No NaN or infinity is ever read: the game gets rotation and zoom it can compute with. No text
  // breaks its line's rule: within the line's length, no control character.
  FUZZ_CHECK(std::isfinite(loaded.mapRotation) && std::isfinite(loaded.mapZoom));
#define KEEPS_ITS_RULE(key, form, initial, kept) FUZZ_CHECK(KeepsItsRule<SettingForm::form>(loaded.key, initial));
  ORVIK_SETTINGS_LINES(KEEPS_ITS_RULE)
#undef KEEPS_ITS_RULE

  // The writer loses only precision: corner and flags survive; one more round trip changes nothing
  // at all.
  const SettingsValues once = SaveAndReload(loaded, true);
  FUZZ_CHECK(once.windowX == loaded.windowX && once.windowY == loaded.windowY);
  FUZZ_CHECK(once.alwaysOnTop == loaded.alwaysOnTop && once.followPlayer == loaded.followPlayer &&
             once.syncRotation == loaded.syncRotation && once.windowMaximized == loaded.windowMaximized);
  FUZZ_CHECK(WithinRounding(loaded.mapRotation, once.mapRotation, 0.005));
  FUZZ_CHECK(WithinRounding(loaded.mapZoom, once.mapZoom, 0.05));
  FUZZ_CHECK(once.hotkeyShowMap == loaded.hotkeyShowMap && once.hotkeyClickThrough == loaded.hotkeyClickThrough &&
             once.hotkeyFullScreen == loaded.hotkeyFullScreen);

  FUZZ_CHECK(Same(SaveAndReload(once, false), once));
  return 0;
}
