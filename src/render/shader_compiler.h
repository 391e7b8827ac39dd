// Compiling the project's own shaders (the blit's, the overlay layer's) with the system's compiler,
// with one way of reporting a failure.
#pragma once

#include <d3dcommon.h>
#include <wrl/client.h>

#include <cstddef>

#include "plugin/diagnostics.h"

namespace orvik {

// Compiles `length` bytes of HLSL at `text`, entry point "main", for `target` ("vs_5_0"). A failure
// is reported as `kind`, and the compiler's message goes to an attached debugger.
bool CompileShader(const char* text, std::size_t length, const char* name, const char* target, FailureKind kind,
                   Microsoft::WRL::ComPtr<ID3DBlob>& code);

}  // namespace orvik
