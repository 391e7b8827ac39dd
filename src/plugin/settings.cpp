// Reading and writing the settings file. The reader takes the file in 128-byte pieces as fgets does,
// splits each piece at its first '=', and converts the value as atof does, rounded to a float.
#include "settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "window_host.h"
#include "window_state.h"

namespace orvik {
namespace {

#ifdef _WIN32
constexpr char16_t kRelativePath[] = u"Orvik\\config.ini";
#else
constexpr char16_t kRelativePath[] = u"Orvik/config.ini";
#endif

// One formatted write. The file is opened in binary mode and carries its own CR LF, which is exactly
// what text mode stores on Windows, and the same bytes on every platform.
constexpr char kFileFormat[] =
    "windowX=%d\r\nwindowY=%d\r\nwindowWidth=%d\r\nwindowHeight=%d\r\nalwaysOnTop=%d\r\n"
    "followPlayer=%d\r\nsyncRotation=%d\r\nmapRotation=%.2f\r\nmapZoom=%.1f\r\n";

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

void ApplySetting(WindowState& state, const char* key, float value) {
  if (std::strcmp(key, "windowX") == 0) {
    state.windowX.store(SettingToInt(value));
  } else if (std::strcmp(key, "windowY") == 0) {
    state.windowY.store(SettingToInt(value));
  } else if (std::strcmp(key, "windowWidth") == 0) {
    state.windowWidth.store(SettingToInt(value));
  } else if (std::strcmp(key, "windowHeight") == 0) {
    state.windowHeight.store(SettingToInt(value));
  } else if (std::strcmp(key, "alwaysOnTop") == 0) {
    state.alwaysOnTop.store(SettingToBool(value));
  } else if (std::strcmp(key, "followPlayer") == 0) {
    state.followPlayer.store(SettingToBool(value));
  } else if (std::strcmp(key, "syncRotation") == 0) {
    state.syncRotation.store(SettingToBool(value));
  } else if (std::strcmp(key, "mapRotation") == 0) {
    state.mapRotation.store(value);
  } else if (std::strcmp(key, "mapZoom") == 0) {
    state.mapZoom.store(value);
  }
}

}  // namespace

int32_t SettingToInt(float value) {
  // NaN fails both comparisons; so does anything outside the 32-bit range.
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool SettingToBool(float value) { return value != 0.0f; }

std::u16string GetSettingsPath() {
  std::u16string path = ExecutablePath();
  std::size_t cut = path.find_last_of(u"\\/");
  if (cut != std::u16string::npos) path.resize(cut + 1);
  path += kRelativePath;
  return path;
}

void LoadSettings(WindowState* state) {
  if (state != nullptr) LoadSettingsFile(GetSettingsPath(), *state);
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

void SaveSettings(const OuterRect& outer, const WindowState& state) {
  SaveSettingsFile(GetSettingsPath(), outer, state);
}

void SaveSettingsFile(const std::u16string& path, const OuterRect& outer, const WindowState& state) {
  std::FILE* file = OpenFile(path, "wb");
  if (file == nullptr) return;
  // Widened, so that a nonsense rectangle cannot overflow the subtraction.
  const int width = static_cast<int>(static_cast<int64_t>(outer.right) - outer.left);
  const int height = static_cast<int>(static_cast<int64_t>(outer.bottom) - outer.top);
  std::fprintf(file, kFileFormat, outer.left, outer.top, width, height, state.alwaysOnTop.load() ? 1 : 0,
               state.followPlayer.load() ? 1 : 0, state.syncRotation.load() ? 1 : 0,
               static_cast<double>(state.mapRotation.load()), static_cast<double>(state.mapZoom.load()));
  std::fclose(file);
}

}  // namespace orvik
