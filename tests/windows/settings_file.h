// The plugin's settings file as the test programs see it: Orvik\config.ini in the folder of the
// executable, written, read and removed byte for byte.
#pragma once

#include <windows.h>

#include <string>

namespace fixture {

inline std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}
inline std::wstring SettingsFolder() { return ExecutableFolder() + L"Orvik"; }
inline std::wstring SettingsPath() { return SettingsFolder() + L"\\config.ini"; }

inline bool SettingsFileExists() { return GetFileAttributesW(SettingsPath().c_str()) != INVALID_FILE_ATTRIBUTES; }
inline bool SettingsFolderExists() { return GetFileAttributesW(SettingsFolder().c_str()) != INVALID_FILE_ATTRIBUTES; }

// The files of the second and later windows open at the same time: config-2.ini, config-3.ini, ...
inline void DeleteOtherSlotFiles() {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((SettingsFolder() + L"\\config-*.ini").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    DeleteFileW((SettingsFolder() + L"\\" + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}
// Folder present, no settings file of any window.
inline void ClearSettings() {
  CreateDirectoryW(SettingsFolder().c_str(), nullptr);
  DeleteFileW(SettingsPath().c_str());
  DeleteOtherSlotFiles();
}
// Each window saves its placement on close and the next one would load it: a test that starts a window
// from no settings file gets the size it asked for.
inline void ForgetSavedPlacement() { ClearSettings(); }
inline void RemoveSettingsFolder() {
  DeleteFileW(SettingsPath().c_str());
  DeleteOtherSlotFiles();
  RemoveDirectoryW(SettingsFolder().c_str());
}
// Writes `bytes` exactly as given.
inline void WriteSettings(const std::string& bytes) {
  ClearSettings();
  HANDLE file = CreateFileW(SettingsPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}
// The file of settings slot `slot`: config.ini for the first window, config-n.ini for the n-th.
inline std::wstring SlotPath(int slot) {
  return slot == 1 ? SettingsPath() : SettingsFolder() + L"\\config-" + std::to_wstring(slot) + L".ini";
}
// The file's bytes; "<none>" when it cannot be read.
inline std::string ReadSettings(int slot = 1) {
  HANDLE file = CreateFileW(SlotPath(slot).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<none>";
  std::string bytes(4096, '\0');
  DWORD read = 0;
  ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}
// One "key=value" line of the file's value for `key`, or "" when it has none.
inline std::string SettingsLine(const std::string& key) {
  const std::string bytes = ReadSettings();
  const std::string start = key + "=";
  std::size_t at = bytes.compare(0, start.size(), start) == 0 ? 0 : bytes.find("\n" + start);
  if (at == std::string::npos) return "";
  if (at != 0) ++at;
  return bytes.substr(at, bytes.find('\r', at) - at);
}

}  // namespace fixture
