// The plugin's entry points looked up by name in a loaded Orvik.dll, one pointer per export of
// orvik_exports.h: the engine stand-in and the test programs that load the library use this one table.
#pragma once

#include <windows.h>

#include "plugin/orvik_api.h"
#include "plugin/unity_interfaces.h"

namespace orvik::host {

// Every name in the DLL's export table, as the list gives them.
#define ORVIK_EXPORT_NAME(name, member, result, parameters) #name,
inline constexpr const char* kDllExportNames[] = {ORVIK_DLL_EXPORTS(ORVIK_EXPORT_NAME)};
#undef ORVIK_EXPORT_NAME

struct PluginApi {
#define ORVIK_EXPORT_POINTER(name, member, result, parameters) decltype(&name) member = nullptr;
  ORVIK_DLL_EXPORTS(ORVIK_EXPORT_POINTER)
#undef ORVIK_EXPORT_POINTER

  PluginApi() = default;
  // Looks every entry point up in `module`; the missing ones (and all, for a null module) stay null.
  explicit PluginApi(HMODULE module) {
    if (module == nullptr) return;
#define ORVIK_RESOLVE_EXPORT(name, member, result, parameters) \
  member = reinterpret_cast<decltype(member)>(reinterpret_cast<void (*)()>(GetProcAddress(module, #name)));
    ORVIK_DLL_EXPORTS(ORVIK_RESOLVE_EXPORT)
#undef ORVIK_RESOLVE_EXPORT
  }

  // True when every entry point was found.
  bool Complete() const {
    bool complete = true;
#define ORVIK_EXPORT_FOUND(name, member, result, parameters) complete = complete && member != nullptr;
    ORVIK_DLL_EXPORTS(ORVIK_EXPORT_FOUND)
#undef ORVIK_EXPORT_FOUND
    return complete;
  }
};

}  // namespace orvik::host
