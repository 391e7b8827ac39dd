// The settings files beside the game's executable ("Orvik\config.ini", and "config-n.ini" for windows
// open at the same time): placement, switches and map settings, one key=value line each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "plugin/placement.h"
#include "plugin/settings_keys.h"

namespace orvik {

struct WindowState;

// The float window's outer rectangle, frame included, in screen pixels.
using OuterRect = ScreenRect;

// The float window's placement as the file keeps it: where and how large it stands when restored
// (also while it is minimised or maximised), and whether it is maximised.
struct SavedPlacement {
  OuterRect restored;
  bool maximized = false;
};

// The file of settings slot `slot` (1: config.ini, n: config-n.ini; see settings_slots.h).
std::u16string GetSettingsPath(int32_t slot = 1);

// Reads the file of settings slot `slot`. A missing or unreadable file, and every key a file lacks,
// leave the initial values (kInitialSettings), as do the process's own lines (FirstSlot) in any
// file but the first slot's.
SettingsValues LoadSettings(int32_t slot);
SettingsValues LoadSettingsFile(const std::u16string& path);
// Reads settings from an open stream (text mode), as LoadSettingsFile does after opening the file.
SettingsValues LoadSettingsStream(std::FILE* file);

// Hands the lines kept on the record (the map settings and the switches, which other threads read)
// to `state`; the placement lines stay with the window's creation. The first slot's window hands the
// process's own lines to the registry (processSettings).
void KeepOnRecord(const SettingsValues& values, WindowState& state);
// What a close writes: the record's map settings and switches, the process's own lines, with the
// float window's own placement.
SettingsValues ValuesToSave(const SavedPlacement& placement, const WindowState& state);

// Writes every line (the process's own only to the first slot's file) to the file of settings slot
// `slot`, replacing it only once they are all written: whatever fails, the file is left as it was
// and no temporary file stays behind. SaveSettingsFile says whether the file was replaced.
void SaveSettings(const SettingsValues& values, int32_t slot);
bool SaveSettingsFile(const std::u16string& path, const SettingsValues& values, int32_t slot = 1);

// The bytes of settings slot `slot`'s file for the values.
std::string FormatSettings(const SettingsValues& values, int32_t slot = 1);

}  // namespace orvik
