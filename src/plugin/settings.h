// The settings file "Orvik\config.ini" beside the game's executable: window placement, always-on-top
// and the map settings, nine key=value lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace orvik {

struct WindowState;

// Outer rectangle of the float window in screen pixels.
struct OuterRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

std::u16string GetSettingsPath();

// Reads the file into `state`; a missing or unreadable file changes nothing.
void LoadSettings(WindowState* state);
void LoadSettingsFile(const std::u16string& path, WindowState& state);
// Reads settings from an open stream (text mode), as LoadSettingsFile does after opening the file.
void LoadSettingsStream(std::FILE* file, WindowState& state);

// Writes the nine lines; a file that cannot be opened is left alone.
void SaveSettings(const OuterRect& outer, const WindowState& state);
void SaveSettingsFile(const std::u16string& path, const OuterRect& outer, const WindowState& state);

// The reader's conversions, exposed for tests.
int32_t SettingToInt(float value);
bool SettingToBool(float value);

}  // namespace orvik
