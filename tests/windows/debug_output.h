// The debugger's output caught inside a Windows test program, as a debugger catches it: from the
// exception OutputDebugString raises, whether the plugin is linked in or loaded as Orvik.dll.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#ifndef DBG_PRINTEXCEPTION_WIDE_C
#define DBG_PRINTEXCEPTION_WIDE_C 0x4001000AL
#endif

namespace debug_output {

// What reached the debugger's output, in order: the lines that came as UTF-16, from
// OutputDebugStringW, and those that came narrow.
struct DebugOutput {
  std::mutex mutex;
  std::vector<std::string> wide;
  std::vector<std::string> narrow;
};
inline DebugOutput& Output() {
  static DebugOutput output;
  return output;
}

// OutputDebugStringW raises the wide exception first; handled, no narrow copy follows. A narrow one
// alone comes from OutputDebugStringA (the shader compiler's messages).
inline LONG CALLBACK CatchDebugOutput(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  const bool wide = record.ExceptionCode == static_cast<DWORD>(DBG_PRINTEXCEPTION_WIDE_C);
  if (!wide && record.ExceptionCode != static_cast<DWORD>(DBG_PRINTEXCEPTION_C)) return EXCEPTION_CONTINUE_SEARCH;
  if (record.NumberParameters < 2) return EXCEPTION_CONTINUE_EXECUTION;
  std::string line;
  if (wide) {
    for (const auto* c = reinterpret_cast<const wchar_t*>(record.ExceptionInformation[1]); *c != L'\0'; ++c) {
      line.push_back(static_cast<char>(*c));  // the plugin's lines are ASCII
    }
  } else {
    line = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
  }
  std::lock_guard<std::mutex> lock(Output().mutex);
  (wide ? Output().wide : Output().narrow).push_back(line);
  return EXCEPTION_CONTINUE_EXECUTION;
}

// Catches the debug output from construction to destruction, starting with nothing caught.
struct CaughtDebugOutput {
  CaughtDebugOutput() {
    {
      std::lock_guard<std::mutex> lock(Output().mutex);
      Output().wide.clear();
      Output().narrow.clear();
    }
    handler = AddVectoredExceptionHandler(1, CatchDebugOutput);
  }
  ~CaughtDebugOutput() { RemoveVectoredExceptionHandler(handler); }
  CaughtDebugOutput(const CaughtDebugOutput&) = delete;
  CaughtDebugOutput& operator=(const CaughtDebugOutput&) = delete;
  PVOID handler = nullptr;
};

// How often `line` came through OutputDebugStringW.
inline size_t Count(const std::string& line) {
  std::lock_guard<std::mutex> lock(Output().mutex);
  return static_cast<size_t>(std::count(Output().wide.begin(), Output().wide.end(), line));
}
inline void PrintLines() {
  std::lock_guard<std::mutex> lock(Output().mutex);
  for (const std::string& line : Output().wide) std::printf("  debug output: %s", line.c_str());
  for (const std::string& line : Output().narrow) std::printf("  debug output (narrow): %s", line.c_str());
}

}  // namespace debug_output
