// The executable's path and file opening by UTF-16 path. char16_t and wchar_t are both 16 bits on
// Windows, so texts cross the boundary unchanged.
#include <windows.h>

#include <cstring>
#include <string>

#include "window_host.h"

namespace orvik {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are wchar_t on Windows");

std::u16string ExecutablePath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::u16string(reinterpret_cast<const char16_t*>(path));
}

// _wfopen_s opens without sharing, so a second writer at the same moment fails instead of mixing.
std::FILE* OpenFile(const std::u16string& path, const char* mode) {
  std::wstring wideMode(mode, mode + std::strlen(mode));
  std::FILE* file = nullptr;
  if (_wfopen_s(&file, reinterpret_cast<const wchar_t*>(path.c_str()), wideMode.c_str()) != 0) return nullptr;
  return file;
}

}  // namespace orvik
