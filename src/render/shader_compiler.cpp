// One shader compiled, its failure reported once by kind with the compiler's own message beside it.
#include "render/shader_compiler.h"

#include <d3dcompiler.h>
#include <windows.h>

#include "render/failed_call.h"

namespace orvik {

bool CompileShader(const char* text, std::size_t length, const char* name, const char* target, FailureKind kind,
                   Microsoft::WRL::ComPtr<ID3DBlob>& code) {
  Microsoft::WRL::ComPtr<ID3DBlob> errors;
  const HRESULT result = D3DCompile(text, length, name, nullptr, nullptr, "main", target, 0, 0,
                                    code.ReleaseAndGetAddressOf(), errors.ReleaseAndGetAddressOf());
  if (!ReportIfFailed(result, kind, "D3DCompile")) return true;
  if (errors) OutputDebugStringA(static_cast<const char*>(errors->GetBufferPointer()));
  return false;
}

}  // namespace orvik
