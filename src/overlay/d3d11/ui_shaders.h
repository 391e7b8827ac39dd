// The HLSL texts of the UI's draw lists: each vertex from the display's pixels to clip space, each
// pixel its vertex colour times the texel of the command's texture (the font atlas).
#pragma once

namespace orvik {

// b0 holds the scale and the offset from the display's pixels to clip space (x, y, then x, y).
inline constexpr char kUiVertexShader[] =
    "cbuffer Display : register(b0) { float4 toClip; };\n"
    "struct Vertex { float2 pos : POSITION; float2 uv : TEXCOORD0; float4 col : COLOR0; };\n"
    "struct Pixel { float4 pos : SV_Position; float4 col : COLOR0; float2 uv : TEXCOORD0; };\n"
    "Pixel main(Vertex v) {\n"
    "    Pixel p;\n"
    "    p.pos = float4(v.pos * toClip.xy + toClip.zw, 0.f, 1.f);\n"
    "    p.col = v.col;\n"
    "    p.uv = v.uv;\n"
    "    return p;\n"
    "}\n";
inline constexpr char kUiPixelShader[] =
    "Texture2D image : register(t0);\n"
    "SamplerState bilinear : register(s0);\n"
    "struct Pixel { float4 pos : SV_Position; float4 col : COLOR0; float2 uv : TEXCOORD0; };\n"
    "float4 main(Pixel p) : SV_Target { return p.col * image.Sample(bilinear, p.uv); }\n";

}  // namespace orvik
