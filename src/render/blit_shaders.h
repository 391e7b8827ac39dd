// The two HLSL texts of the blit: a full-viewport triangle from the vertex index alone, sampling the
// game's texture between the corners of the window's uvRect. Passed to the compiler without the NUL.
#pragma once

#include <cstddef>

namespace orvik {

inline constexpr char kBlitVertexShader[] =
    "\n"
    "cbuffer UVRect : register(b0) { float4 _uvRect; };\n"
    "struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };\n"
    "VSOut main(uint id : SV_VertexID) {\n"
    "    VSOut o;\n"
    "    float2 base = float2((id & 2u) ? 2.f : 0.f, (id & 1u) ? 2.f : 0.f);\n"
    "    o.pos = float4(base.x * 2.f - 1.f, 1.f - base.y * 2.f, 0.f, 1.f);\n"
    "    o.uv  = lerp(_uvRect.xy, _uvRect.zw, base);\n"
    "    return o;\n"
    "}\n";

inline constexpr char kBlitPixelShader[] =
    "\n"
    "Texture2D    gTex  : register(t0);\n"
    "SamplerState gSamp : register(s0);\n"
    "struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };\n"
    "float4 main(VSOut i) : SV_Target { return gTex.Sample(gSamp, i.uv); }\n";

inline constexpr std::size_t kBlitVertexShaderLength = sizeof(kBlitVertexShader) - 1;
inline constexpr std::size_t kBlitPixelShaderLength = sizeof(kBlitPixelShader) - 1;

}  // namespace orvik
