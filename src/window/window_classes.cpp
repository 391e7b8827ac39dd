// Registration of "Orvik_FloatWindow" and "Orvik_Content". Neither class is ever unregistered; both
// are registered under the host executable's module, so they outlive this library in the process.
#include "window/window_classes.h"

#include <shellapi.h>

#include <atomic>

#include "plugin/window_host.h"
#include "window/window_procs.h"

namespace orvik {
namespace {

// A registration was done (or found) by this load of the library.
std::atomic<bool> floatClassRegistered{false};
std::atomic<bool> contentClassRegistered{false};

// The standard arrow (IDC_ARROW), spelt so that it means the same with or without UNICODE defined.
HCURSOR ArrowCursor() { return LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); }

enum class Registration { Registered, FoundExisting, Failed };

// The classes belong to the executable's module and survive an unload of this library. A class left
// behind by an earlier load names a window procedure that is no longer mapped (a reload may sit at
// another address); such a class, which can have no windows left, is replaced.
Registration RegisterOrReplace(const WNDCLASSEXW& windowClass) {
  if (RegisterClassExW(&windowClass) != 0) return Registration::Registered;
  if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return Registration::Failed;
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(windowClass.hInstance, windowClass.lpszClassName, &existing) &&
      existing.lpfnWndProc != windowClass.lpfnWndProc &&
      UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance)) {
    return RegisterClassExW(&windowClass) != 0 ? Registration::Registered : Registration::Failed;
  }
  return Registration::FoundExisting;
}

struct ExecutableIcons {
  HICON large = nullptr;
  HICON small = nullptr;
};

// The host executable's first icon, large and small; none at all when no large icon came.
ExecutableIcons ExtractExecutableIcons() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  HICON large = nullptr;
  HICON small = nullptr;
  const UINT extracted = ExtractIconExW(path, 0, &large, &small, 1);
  if (extracted == 0 || large == nullptr) {
    if (large != nullptr) DestroyIcon(large);
    if (small != nullptr) DestroyIcon(small);
    return {};
  }
  return {large, small != nullptr ? small : large};
}

void DestroyIcons(const ExecutableIcons& icons) {
  if (icons.small != nullptr && icons.small != icons.large) DestroyIcon(icons.small);
  if (icons.large != nullptr) DestroyIcon(icons.large);
}

}  // namespace

bool RegisterFloatWindowClass() {
  if (floatClassRegistered.load()) return true;
  const ExecutableIcons icons = ExtractExecutableIcons();
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = FloatWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = ArrowCursor();
  windowClass.hIcon = icons.large;
  windowClass.hIconSm = icons.small;
  windowClass.lpszClassName = kFloatWindowClassName;
  const Registration result = RegisterOrReplace(windowClass);
  // The icons stay loaded for the life of the process only when the class took them.
  if (result != Registration::Registered) DestroyIcons(icons);
  if (result == Registration::Failed) return false;
  floatClassRegistered.store(true);
  return true;
}

void RegisterContentWindowClassOnce() {
  if (contentClassRegistered.load()) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ContentWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = ArrowCursor();
  windowClass.lpszClassName = kContentWindowClassName;
  RegisterOrReplace(windowClass);
  contentClassRegistered.store(true);
}

}  // namespace orvik
