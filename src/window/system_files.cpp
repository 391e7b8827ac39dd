// The executable's path and the file operations of the settings file, by UTF-16 path. char16_t and
// wchar_t are both 16 bits on Windows, so texts cross the boundary unchanged.
#include <windows.h>

#include <io.h>

#include <cstring>
#include <string>

#include "window_host.h"

namespace orvik {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are wchar_t on Windows");

namespace {
const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
}  // namespace

std::u16string ExecutablePath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::u16string(reinterpret_cast<const char16_t*>(path));
}

// _wfopen_s opens without sharing, so a second writer at the same moment fails instead of mixing.
std::FILE* OpenFile(const std::u16string& path, const char* mode) {
  std::wstring wideMode(mode, mode + std::strlen(mode));
  std::FILE* file = nullptr;
  if (_wfopen_s(&file, Wide(path), wideMode.c_str()) != 0) return nullptr;
  return file;
}

// _commit is FlushFileBuffers on the file's handle: without it a power cut soon after the rename may
// leave the new name on data that never reached the disk.
bool CloseFileDurably(std::FILE* file) {
  const bool flushed = std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
  return std::fclose(file) == 0 && flushed;
}

bool ReplaceFileWith(const std::u16string& replacement, const std::u16string& target) {
  return MoveFileExW(Wide(replacement), Wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

void RemoveFile(const std::u16string& path) { DeleteFileW(Wide(path)); }

}  // namespace orvik
