// The file calls the settings file needs from the host: where the executable lies, the process's id,
// and opening, flushing, replacing and removing files by UTF-16 paths. Windows: src/window/system_files.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace orvik {

// The full path of the process's executable.
std::u16string ExecutablePath();
// The process's id, which no other running process has.
uint32_t CurrentProcessId();
// Opens a file by its UTF-16 path, unshared; null on failure. Modes as fopen's.
std::FILE* OpenFile(const std::u16string& path, const char* mode);
// Flushes a file opened for writing through to the disk and closes it; false when any of that failed
// (the file is closed either way).
bool CloseFileDurably(std::FILE* file);
// What became of a replace. TargetInUse: another handle has the target open without delete sharing
// (another process reading it), which may let go soon; it is not reported. Failed: any other reason,
// reported. `error` is the system's code when the replace did not happen.
enum class ReplaceOutcome { Replaced, TargetInUse, Failed };
struct ReplaceResult {
  ReplaceOutcome outcome = ReplaceOutcome::Failed;
  const char* call = "";  // the system call that refused, for the report
  long error = 0;
};
// Puts the file `replacement` in the place of `target` in one step, replacing it if it exists; unless
// it was Replaced, both are left as they were.
ReplaceResult ReplaceFileWith(const std::u16string& replacement, const std::u16string& target);
// Deletes a file; a file that cannot be deleted is left.
void RemoveFile(const std::u16string& path);

}  // namespace orvik
