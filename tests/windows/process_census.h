// What this process holds right now: kernel handles (in total and by object type), threads, and the
// plugin's float windows; for the leak checks of the soak and unload programs.
#pragma once

#include <windows.h>

#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "window/window_classes.h"

namespace census {

// One entry of the system's handle list (the layout of SystemHandleInformation).
struct SystemHandleEntry {
  ULONG ownerProcessId;
  UCHAR objectType;
  UCHAR flags;
  USHORT handleValue;
  void* object;
  ACCESS_MASK access;
};
struct SystemHandleList {
  ULONG count;
  // Declared as one entry, but `count` of them lie one after another in the reply, so indexing
  // runs past this bound into the buffer the caller supplied.
  SystemHandleEntry entries[1];
};

// The name of a handle's object type ("Event", "Thread", ...), or its number when none comes back.
inline std::string ObjectTypeName(HANDLE handle, int typeNumber) {
  using Query = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
  constexpr ULONG kObjectTypeInformation = 2;
  struct CountedString {
    USHORT length;
    USHORT maximumLength;
    wchar_t* buffer;
  };
  // Looked up once, on the first call. If the export is not found this stays null, and every call
  // then answers with the type number.
  static const auto query =
      reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
  // The counted string sits at the start of the reply, hence the pointer alignment. Its characters
  // lie in this same array, so the name has to be copied out before returning.
  alignas(8) unsigned char info[1024] = {};
  if (query != nullptr && query(handle, kObjectTypeInformation, info, sizeof info, nullptr) == 0) {
    const auto* name = reinterpret_cast<const CountedString*>(info);
    std::string narrow;
    // `length` is in bytes, not characters: "Event" has length 10 and gives five rounds. The loop
    // relies on it and not on a terminating zero.
    for (USHORT i = 0; name->buffer != nullptr && i < name->length / 2; ++i) {
      narrow.push_back(name->buffer[i] < 128 ? static_cast<char>(name->buffer[i]) : '?');
    }
    if (!narrow.empty()) return narrow;
  }
  return "type " + std::to_string(typeNumber);
}

// The handles of this process by object type. GetProcessHandleCount answers 0 under Wine, so the
// count comes from the system's handle list, which Wine does keep (and Windows has as well).
inline std::map<std::string, int> HandlesByType() {
  using Query = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
  constexpr ULONG kSystemHandleInformation = 16;
  constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004L);
  std::map<std::string, int> byType;
  // Kept between calls, so only the first handle seen of a type is queried and later ones reuse
  // its name, the "type N" fallback included. No lock guards it, so calls must not overlap.
  static std::map<int, std::string> names;
  static const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) return byType;
  std::vector<unsigned char> buffer(1 << 20);
  // The list covers the whole system and its size can change between two calls, so the buffer
  // doubles from 1 MiB to 2, 4 and so on until the reply fits. Any other failure returns an empty
  // tally.
  for (;;) {
    ULONG needed = 0;
    const LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == kInfoLengthMismatch) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != 0) return byType;
    break;
  }
  const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
  const ULONG self = GetCurrentProcessId();
  for (ULONG i = 0; i < list->count; ++i) {
    const SystemHandleEntry& entry = list->entries[i];
    // This has to come before the name lookup: a handle value means something only within its own
    // process, and another process's number could name an unrelated object here.
    if (entry.ownerProcessId != self) continue;
    auto name = names.find(entry.objectType);
    if (name == names.end()) {
      const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(entry.handleValue));
      name = names.emplace(entry.objectType, ObjectTypeName(handle, entry.objectType)).first;
    }
    ++byType[name->second];
  }
  return byType;
}

// A failed call and a count of 0 both lead to the sum over the types; that sum is 0 if the handle
// list cannot be had either.
inline int HandleCount() {
  DWORD reported = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &reported) && reported > 0) return static_cast<int>(reported);
  int total = 0;
  for (const auto& type : HandlesByType()) total += type.second;
  return total;
}

// Returns -1 when no snapshot can be taken. The calling thread is counted too.
inline int ThreadCount() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry{};
  // Thread32First fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    // A thread snapshot holds the threads of all processes, whatever process id it was asked for.
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

// The process's threads by the module their start routine lies in ("?" when it cannot be told).
inline std::map<std::string, int> ThreadsByStartModule() {
  using Query = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
  constexpr ULONG kThreadQuerySetWin32StartAddress = 9;
  static const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
  std::map<std::string, int> byModule;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return byModule;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
    std::string name = "?";
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
    void* start = nullptr;
    HMODULE module = nullptr;
    // Each step needs the one before it, and a failure at any of them, such as a thread that has
    // ended since the snapshot, leaves the name at "?". The unchanged-refcount flag means no
    // FreeLibrary is owed, and the census does not itself keep a module loaded.
    if (thread != nullptr && query != nullptr &&
        query(thread, kThreadQuerySetWin32StartAddress, &start, sizeof start, nullptr) == 0 &&
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(start), &module)) {
      char path[MAX_PATH] = {};
      GetModuleFileNameA(module, path, MAX_PATH);
      name = path;
      // Keeps the file name: "C:\Windows\System32\ntdll.dll" becomes "ntdll.dll". Without a
      // backslash, npos + 1 wraps to 0 and the whole text stays.
      name = name.substr(name.find_last_of('\\') + 1);
    }
    if (thread != nullptr) CloseHandle(thread);
    ++byModule[name];
  }
  CloseHandle(snapshot);
  return byModule;
}

inline int FloatWindowCount() {
  int count = 0;
  HWND window = nullptr;
  // Each search resumes behind the window found last, starting from the first top-level one. Other
  // processes may have windows of this class, so the owner is checked as well.
  while ((window = FindWindowExW(nullptr, window, orvik::kFloatWindowClassName, nullptr)) != nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) ++count;
  }
  return count;
}

// The keys whose counts differ between two tallies, one "    <what> <key>: a -> b" line each.
template <typename Key>
std::string Difference(const char* what, const std::map<Key, int>& before, const std::map<Key, int>& after) {
  // A key missing from one side keeps the 0 its pair starts with. Event 5 before, and Event 7 with
  // Thread 2 after, give "Event: 5 -> 7" and "Thread: 0 -> 2"; equal tallies give an empty text.
  std::map<Key, std::pair<int, int>> both;
  for (const auto& entry : before) both[entry.first].first = entry.second;
  for (const auto& entry : after) both[entry.first].second = entry.second;
  std::string text;
  for (const auto& entry : both) {
    if (entry.second.first == entry.second.second) continue;
    const std::string key = [&] {
      // Chosen at compile time because std::to_string takes no string; any other key type must be
      // one it accepts.
      if constexpr (std::is_same<Key, std::string>::value)
        return entry.first;
      else
        return std::to_string(entry.first);
    }();
    text += std::string("    ") + what + " " + key + ": " + std::to_string(entry.second.first) + " -> " +
            std::to_string(entry.second.second) + "\n";
  }
  return text;
}

}  // namespace census
