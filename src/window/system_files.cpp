// The executable's path and the file operations of the settings file, by UTF-16 path. char16_t and
// wchar_t are both 16 bits on Windows, so texts cross the boundary unchanged.
#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "plugin/diagnostics.h"
#include "plugin/host_files.h"

namespace orvik {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are wchar_t on Windows");

namespace {
const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
}  // namespace

std::u16string ExecutablePath() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A path longer than the buffer comes back cut, at the buffer's full length.
  if (length == 0 || length >= MAX_PATH) {
    ReportFailure(FailureKind::ExecutablePath, "GetModuleFileNameW", static_cast<long>(GetLastError()));
  }
  return std::u16string(reinterpret_cast<const char16_t*>(path));
}

// _wfopen_s opens without sharing, so a second writer at the same moment fails instead of mixing.
// A file that is not there to be read is the first run's normal case, not a failure.
std::FILE* OpenFile(const std::u16string& path, const char* mode) {
  std::wstring wideMode(mode, mode + std::strlen(mode));
  std::FILE* file = nullptr;
  const errno_t error = _wfopen_s(&file, Wide(path), wideMode.c_str());
  if (error == 0) return file;
  const bool writing = std::strpbrk(mode, "wa+") != nullptr;
  if (writing) {
    ReportFailure(FailureKind::FileOpenForWriting, "_wfopen_s", error);
  } else if (error != ENOENT) {
    ReportFailure(FailureKind::FileOpenForReading, "_wfopen_s", error);
  }
  return nullptr;
}

// _commit is FlushFileBuffers on the file's handle: without it a power cut soon after the rename may
// leave the new name on data that never reached the disk.
bool CloseFileDurably(std::FILE* file) {
  bool flushed = std::fflush(file) == 0;
  if (!flushed) {
    ReportFailure(FailureKind::FileFlush, "fflush", errno);
  } else if (_commit(_fileno(file)) != 0) {
    flushed = false;
    ReportFailure(FailureKind::FileFlush, "_commit", errno);
  }
  const bool closed = std::fclose(file) == 0;
  if (!closed) ReportFailure(FailureKind::FileFlush, "fclose", errno);
  return closed && flushed;
}

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

// A target that another handle holds without delete sharing refuses the rename with access denied; a
// sharing or lock violation likewise means a handle in the way that may soon let go. A read-only
// target answers access denied too, and so is only given up on after the caller's wait.
ReplaceResult ReplaceFileWith(const std::u16string& replacement, const std::u16string& target) {
  if (MoveFileExW(Wide(replacement), Wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {ReplaceOutcome::Replaced, "", 0};
  }
  const DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION) {
    return {ReplaceOutcome::TargetInUse, "MoveFileExW", static_cast<long>(error)};
  }
  ReportFailure(FailureKind::FileReplace, "MoveFileExW", static_cast<long>(error));
  return {ReplaceOutcome::Failed, "MoveFileExW", static_cast<long>(error)};
}

// A file already gone is what the caller wanted.
void RemoveFile(const std::u16string& path) {
  if (DeleteFileW(Wide(path))) return;
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_NOT_FOUND) ReportFailure(FailureKind::FileRemove, "DeleteFileW", static_cast<long>(error));
}

}  // namespace orvik
