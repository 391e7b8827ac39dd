// The compositor's check of a Direct3D or DXGI result: the call's outcome is unchanged, and its
// first failure of each kind goes to the debugger's output.
#pragma once

#include <windows.h>

#include "plugin/diagnostics.h"

namespace orvik {

// True when `result` is a failure; the first failure of `kind` is reported with `call`'s name.
inline bool ReportIfFailed(HRESULT result, FailureKind kind, const char* call) {
  if (SUCCEEDED(result)) return false;
  ReportFailure(kind, call, result);
  return true;
}

}  // namespace orvik
