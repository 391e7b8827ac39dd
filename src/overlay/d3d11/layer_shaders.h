// The HLSL texts of the overlay's layers: the quads that cover the overlay's windows, from the vertex
// index alone, the blend of the layer's texels over the window, and the clear of the layer.
#pragma once

namespace orvik {

// How many quads the quads buffer holds (as in the vertex shader's array).
inline constexpr unsigned kLayerMaxQuads = 16;

// Quad q of the rectangles buffer from the vertex index alone (two triangles, no vertex buffer).
inline constexpr char kQuadVertexShader[] =
    "cbuffer Quads : register(b0) { float4 quads[16]; };\n"
    "float4 main(uint id : SV_VertexID) : SV_Position {\n"
    "    float4 q = quads[id / 6u];\n"
    "    uint corner = id % 6u;\n"
    "    bool right = corner == 1u || corner == 4u || corner == 5u;\n"
    "    bool bottom = corner == 2u || corner == 3u || corner == 5u;\n"
    "    return float4(right ? q.z : q.x, bottom ? q.w : q.y, 0.f, 1.f);\n"
    "}\n";
// The layer's texel under the pixel, exactly: the layer and the window have the same size.
inline constexpr char kBlendPixelShader[] =
    "Texture2D layer : register(t0);\n"
    "float4 main(float4 pos : SV_Position) : SV_Target { return layer.Load(int3(pos.xy, 0)); }\n";
inline constexpr char kClearPixelShader[] = "float4 main() : SV_Target { return float4(0.f, 0.f, 0.f, 0.f); }\n";

}  // namespace orvik
