// The engine's pipeline state survives a render event: the stand-in binds a known full state (every
// shader stage included) on its render thread, issues the event and reads every piece back, on
// ordinary frames, on frames that make or replace a swap chain or rebuild the shared objects, on
// frames whose overlay is drawn into its layer or blended from it, and on frames that are skipped;
// and the map still shows with the engine's own stages bound before it.
#include <d3dcompiler.h>

#include <cstring>
#include <iterator>

#include "compositor_fixture.h"

namespace {

using namespace fixture;

// A null result means the compile failed. Messages are printed whenever the compiler leaves some,
// so a warning can show while the returned blob is still good. The entry point is fixed, so each
// text passed in has to define main.
ComPtr<ID3DBlob> Compile(const char* text, const char* target) {
  ComPtr<ID3DBlob> code, errors;
  D3DCompile(text, std::strlen(text), nullptr, nullptr, nullptr, "main", target, 0, 0, code.ReleaseAndGetAddressOf(),
             errors.ReleaseAndGetAddressOf());
  if (errors) std::printf("  %s\n", static_cast<const char*>(errors->GetBufferPointer()));
  return code;
}

// The shader bound at a stage right now; the reference the read takes is given back at once.
template <typename Shader>
Shader* BoundShader(ID3D11DeviceContext* context,
                    void (STDMETHODCALLTYPE ID3D11DeviceContext::*get)(Shader**, ID3D11ClassInstance**, UINT*)) {
  // The reference ends with this pointer at the return, so the address handed back serves for
  // comparison, not for calls on the shader. An empty stage gives null. KnownState keeps
  // references of its own to the shaders it expects, so their addresses stay taken while they are
  // compared.
  ComPtr<Shader> shader;
  (context->*get)(shader.ReleaseAndGetAddressOf(), nullptr, nullptr);
  return shader.Get();
}

// One size, one mip level and one sample for every texture made here. The render targets and the
// depth view need that, because views bound together must agree in size and sample count. Gives
// null when the device refuses the description, and the callers test for that before they make a
// view.
ComPtr<ID3D11Texture2D> Texture(ID3D11Device* device, DXGI_FORMAT format, UINT bind) {
  // The fields not set below stay zero, which means default usage, no processor access and no
  // special flags.
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = desc.Height = 64;
  desc.MipLevels = desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.BindFlags = bind;
  ComPtr<ID3D11Texture2D> texture;
  device->CreateTexture2D(&desc, nullptr, texture.ReleaseAndGetAddressOf());
  return texture;
}

// The engine's own stages. Vertex, pixel and compute shaders come from the compiler; the lab's
// compiler has no hull, domain or geometry stage, so those three are assembled here as the smallest
// programs the runtime accepts (container checksum included). The geometry shader emits nothing:
// a blit that drew through it would leave the window without the map.
constexpr char kEngineVertexShader[] = "float4 main(float3 p : POSITION) : SV_Position { return float4(p, 1); }";
// Opaque magenta, a colour none of the cases uses: a blit that ran with this shader still bound
// would paint the window in it, and the colour check would fail.
constexpr char kEnginePixelShader[] = "float4 main() : SV_Target { return float4(1, 0, 1, 1); }";
// gs_4_0: dcl_inputprimitive triangle; dcl_outputtopology trianglestrip; dcl_maxout 3; ret
constexpr uint32_t kEngineGeometryShader[] = {
    0x43425844, 0x7634647b, 0xc7ba2903, 0x0303c327, 0x471752e4, 0x00000001, 0x00000070,
    0x00000003, 0x0000002c, 0x0000003c, 0x0000004c, 0x4e475349, 0x00000008, 0x00000000,
    0x00000008, 0x4e47534f, 0x00000008, 0x00000000, 0x00000008, 0x52444853, 0x0000001c,
    0x00020040, 0x00000007, 0x0100185d, 0x0100285c, 0x0200005e, 0x00000003, 0x0100003e,
};
// hs_5_0: hs_decls; dcl_input_control_point_count 3; dcl_output_control_point_count 3;
// dcl_tessellator_domain domain_tri; dcl_tessellator_partitioning partitioning_integer;
// dcl_tessellator_output_primitive output_triangle_cw; dcl_hs_max_tessfactor 64.0; ret
constexpr uint32_t kEngineHullShader[] = {
    0x43425844, 0x2ba74bd9, 0x414deb2a, 0xf0d9399e, 0xf3fb0aa6, 0x00000001, 0x00000094, 0x00000004,
    0x00000030, 0x00000040, 0x00000050, 0x00000060, 0x4e475349, 0x00000008, 0x00000000, 0x00000008,
    0x4e47534f, 0x00000008, 0x00000000, 0x00000008, 0x47534350, 0x00000008, 0x00000000, 0x00000008,
    0x58454853, 0x0000002c, 0x00030050, 0x0000000b, 0x01000071, 0x01001893, 0x01001894, 0x01001095,
    0x01000896, 0x01001897, 0x02000098, 0x42800000, 0x0100003e,
};
// ds_5_0: dcl_input_control_point_count 3; dcl_tessellator_domain domain_tri; ret
constexpr uint32_t kEngineDomainShader[] = {
    0x43425844, 0x5ffbfc71, 0xa9933585, 0x15087e4f, 0x179807e2, 0x00000001, 0x0000007c, 0x00000004,
    0x00000030, 0x00000040, 0x00000050, 0x00000060, 0x4e475349, 0x00000008, 0x00000000, 0x00000008,
    0x4e47534f, 0x00000008, 0x00000000, 0x00000008, 0x47534350, 0x00000008, 0x00000000, 0x00000008,
    0x58454853, 0x00000014, 0x00040050, 0x00000005, 0x01001893, 0x01001095, 0x0100003e,
};
// No draw runs a compute shader, so this one only has to exist and be found at its stage again
// afterwards.
constexpr char kEngineComputeShader[] = "[numthreads(1, 1, 1)] void main() {}";

// 64 bytes suit each use: a constant buffer's size must be a multiple of 16, and the vertex and
// index offsets below (4, 8 and 12) all lie inside it. Gives null on failure.
ComPtr<ID3D11Buffer> Buffer(ID3D11Device* device, UINT bind) {
  D3D11_BUFFER_DESC desc{64, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
  ComPtr<ID3D11Buffer> buffer;
  device->CreateBuffer(&desc, nullptr, buffer.ReleaseAndGetAddressOf());
  return buffer;
}

// A state unlike anything the frame sets, in every piece the blit or the overlay's renderer touches
// and in a few neighbouring slots they must leave alone.
struct KnownState {
  // Fewer than the eight slots the pipeline has, so the read-back can also require the remaining
  // five to be empty. Bind lists the targets one by one and has to follow a change of this number.
  static constexpr UINT kTargets = 3;
  ComPtr<ID3D11RenderTargetView> targets[kTargets];
  ComPtr<ID3D11DepthStencilView> depthView;
  // Unequal counts, so that either list restored with the other's count shows.
  D3D11_VIEWPORT viewports[2] = {{3, 4, 50, 40, 0.25f, 0.75f}, {10, 12, 20, 22, 0.0f, 0.5f}};
  // Left, top, right, bottom, unlike the viewports, which give a width and a height: the first
  // rectangle here covers 29 by 38 pixels.
  D3D11_RECT scissors[3] = {{1, 2, 30, 40}, {5, 6, 7, 8}, {9, 10, 41, 42}};
  ComPtr<ID3D11VertexShader> vertexShader;
  ComPtr<ID3D11HullShader> hullShader;
  ComPtr<ID3D11DomainShader> domainShader;
  ComPtr<ID3D11GeometryShader> geometryShader;
  ComPtr<ID3D11PixelShader> pixelShader;
  ComPtr<ID3D11ComputeShader> computeShader;
  // Two separate objects in each pair, so slots that come back swapped, or both holding the same
  // buffer, are seen as a change.
  ComPtr<ID3D11Buffer> constants[2];
  ComPtr<ID3D11Buffer> pixelConstants[2];
  ComPtr<ID3D11InputLayout> inputLayout;
  // Belongs with the hull and domain shaders, which both take patches of three control points. It
  // is also far from the plain triangle topologies, so one left behind by a draw cannot pass for
  // it.
  D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST;
  ComPtr<ID3D11Buffer> vertexBuffers[2];
  // The strides and offsets differ between the slots and none is zero, so a restore that brings
  // back the buffers but clears or mixes up their numbers is caught. Stride 12 is the size of the
  // three floats the input layout reads from slot 0; the layout reads nothing from slot 1.
  UINT vertexStrides[2] = {12, 20};
  UINT vertexOffsets[2] = {4, 8};
  ComPtr<ID3D11Buffer> indexBuffer;
  DXGI_FORMAT indexFormat = DXGI_FORMAT_R32_UINT;
  // An offset in bytes that must be a multiple of the index size: with 32-bit indices, 12 skips
  // three of them.
  UINT indexOffset = 12;
  ComPtr<ID3D11ShaderResourceView> resources[2];
  ComPtr<ID3D11SamplerState> samplers[2];
  ComPtr<ID3D11BlendState> blend;
  // Neither this nor the sample mask is the default (all ones for both), so a reset to the
  // defaults counts as a change.
  float blendFactor[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  UINT sampleMask = 0x0F0F0F0Fu;
  ComPtr<ID3D11RasterizerState> rasterizer;
  ComPtr<ID3D11DepthStencilState> depthStencil;
  UINT stencilRef = 7;

  // Creates every object on the device whose context will bind it. The result matters to the
  // comparison later: a piece that was never made would be bound as null and read back as null,
  // and Differences would count that as unchanged.
  bool Build(ID3D11Device* device) {
    for (auto& target : targets) {
      // The view holds its texture, so the local pointer may go at the end of each pass.
      ComPtr<ID3D11Texture2D> texture = Texture(device, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
      if (texture) device->CreateRenderTargetView(texture.Get(), nullptr, target.ReleaseAndGetAddressOf());
    }
    // A format with stencil bits as well as depth, because the depth-stencil state made below uses
    // both.
    ComPtr<ID3D11Texture2D> depth = Texture(device, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_BIND_DEPTH_STENCIL);
    if (depth) device->CreateDepthStencilView(depth.Get(), nullptr, depthView.ReleaseAndGetAddressOf());

    ComPtr<ID3DBlob> vs = Compile(kEngineVertexShader, "vs_5_0");
    ComPtr<ID3DBlob> ps = Compile(kEnginePixelShader, "ps_5_0");
    ComPtr<ID3DBlob> cs = Compile(kEngineComputeShader, "cs_5_0");
    // The calls below read the code and its size straight from these blobs, so a failed compile
    // has to end here.
    if (!vs || !ps || !cs) return false;
    device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr,
                               vertexShader.ReleaseAndGetAddressOf());
    // The assembled programs are arrays of 32-bit words, and sizeof gives their length in bytes,
    // which is the unit the create calls expect.
    device->CreateHullShader(kEngineHullShader, sizeof kEngineHullShader, nullptr, hullShader.ReleaseAndGetAddressOf());
    device->CreateDomainShader(kEngineDomainShader, sizeof kEngineDomainShader, nullptr,
                               domainShader.ReleaseAndGetAddressOf());
    device->CreateGeometryShader(kEngineGeometryShader, sizeof kEngineGeometryShader, nullptr,
                                 geometryShader.ReleaseAndGetAddressOf());
    device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr,
                              pixelShader.ReleaseAndGetAddressOf());
    device->CreateComputeShader(cs->GetBufferPointer(), cs->GetBufferSize(), nullptr,
                                computeShader.ReleaseAndGetAddressOf());
    // The layout is checked against the input signature inside the compiled vertex shader, so the
    // name and the three-float format must match its POSITION parameter.
    const D3D11_INPUT_ELEMENT_DESC element{
        "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    device->CreateInputLayout(&element, 1, vs->GetBufferPointer(), vs->GetBufferSize(),
                              inputLayout.ReleaseAndGetAddressOf());

    for (auto& buffer : constants) buffer = Buffer(device, D3D11_BIND_CONSTANT_BUFFER);
    for (auto& buffer : pixelConstants) buffer = Buffer(device, D3D11_BIND_CONSTANT_BUFFER);
    for (auto& buffer : vertexBuffers) buffer = Buffer(device, D3D11_BIND_VERTEX_BUFFER);
    indexBuffer = Buffer(device, D3D11_BIND_INDEX_BUFFER);
    for (auto& resource : resources) {
      ComPtr<ID3D11Texture2D> texture = Texture(device, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
      if (texture) device->CreateShaderResourceView(texture.Get(), nullptr, resource.ReleaseAndGetAddressOf());
    }
    for (int k = 0; k < 2; ++k) {
      D3D11_SAMPLER_DESC desc{};
      // The runtime hands out one shared object for equal state descriptions. With the same filter
      // both samplers would have the same address, and a swap of the two slots would go unseen.
      // For the same reason the blend, rasterizer and depth-stencil states below need unusual
      // settings: one equal to a state the frame sets would compare as unchanged.
      desc.Filter = k == 0 ? D3D11_FILTER_MIN_MAG_MIP_POINT : D3D11_FILTER_ANISOTROPIC;
      desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
      desc.MaxAnisotropy = 4;
      desc.MaxLOD = D3D11_FLOAT32_MAX;
      device->CreateSamplerState(&desc, samplers[k].ReleaseAndGetAddressOf());
    }
    // Independent blending stays off, so entry 0 applies to all three targets. The write mask lets
    // only red through, so a draw made under this state could not give the window its full colour.
    D3D11_BLEND_DESC blendDesc{};
    blendDesc.RenderTarget[0].BlendEnable = TRUE;
    blendDesc.RenderTarget[0].SrcBlend = D3D11_BLEND_SRC_ALPHA;
    blendDesc.RenderTarget[0].DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    blendDesc.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
    blendDesc.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
    blendDesc.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_ZERO;
    blendDesc.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
    blendDesc.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_RED;
    device->CreateBlendState(&blendDesc, blend.ReleaseAndGetAddressOf());
    // Wireframe with front faces culled and the scissor test on: a full-window triangle drawn
    // under it would leave the window largely or wholly unpainted. So a frame that forgets to set
    // its own rasterizer state fails the colour check too.
    D3D11_RASTERIZER_DESC rasterDesc{};
    rasterDesc.FillMode = D3D11_FILL_WIREFRAME;
    rasterDesc.CullMode = D3D11_CULL_FRONT;
    rasterDesc.ScissorEnable = TRUE;
    rasterDesc.DepthClipEnable = TRUE;
    device->CreateRasterizerState(&rasterDesc, rasterizer.ReleaseAndGetAddressOf());
    D3D11_DEPTH_STENCIL_DESC depthDesc{};
    depthDesc.DepthEnable = TRUE;
    depthDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    depthDesc.DepthFunc = D3D11_COMPARISON_LESS;
    depthDesc.StencilEnable = TRUE;
    depthDesc.StencilReadMask = depthDesc.StencilWriteMask = 0xFF;
    // The order is stencil fail, depth fail, pass, then the comparison: the stencil value goes up
    // by one wherever both tests pass.
    depthDesc.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_INCR,
                           D3D11_COMPARISON_ALWAYS};
    depthDesc.BackFace = depthDesc.FrontFace;
    device->CreateDepthStencilState(&depthDesc, depthStencil.ReleaseAndGetAddressOf());
    return targets[kTargets - 1] && depthView && vertexShader && hullShader && domainShader && geometryShader &&
           pixelShader && computeShader && inputLayout && constants[1] && pixelConstants[1] && vertexBuffers[1] &&
           indexBuffer && resources[1] && samplers[1] && blend && rasterizer && depthStencil;
  }

  // Puts the whole state on the context just before the event. No texture here is both a target
  // and a shader resource; if one were, the runtime would unbind it from one of the two places,
  // and the read-back would report a change the frame did not make.
  void Bind(ID3D11DeviceContext* context) const {
    ID3D11RenderTargetView* views[kTargets] = {targets[0].Get(), targets[1].Get(), targets[2].Get()};
    // Setting three targets also empties slots 3 to 7, which Differences relies on.
    context->OMSetRenderTargets(kTargets, views, depthView.Get());
    context->RSSetViewports(static_cast<UINT>(std::size(viewports)), viewports);
    context->RSSetScissorRects(static_cast<UINT>(std::size(scissors)), scissors);
    context->VSSetShader(vertexShader.Get(), nullptr, 0);
    context->HSSetShader(hullShader.Get(), nullptr, 0);
    context->DSSetShader(domainShader.Get(), nullptr, 0);
    context->GSSetShader(geometryShader.Get(), nullptr, 0);
    context->PSSetShader(pixelShader.Get(), nullptr, 0);
    context->CSSetShader(computeShader.Get(), nullptr, 0);
    // The calls that set several slots take arrays of raw pointers. The context adds references of
    // its own, so these arrays need only last for the call.
    ID3D11Buffer* buffers[2] = {constants[0].Get(), constants[1].Get()};
    context->VSSetConstantBuffers(0, 2, buffers);
    ID3D11Buffer* pixelBuffers[2] = {pixelConstants[0].Get(), pixelConstants[1].Get()};
    context->PSSetConstantBuffers(0, 2, pixelBuffers);
    context->IASetInputLayout(inputLayout.Get());
    context->IASetPrimitiveTopology(topology);
    ID3D11Buffer* vertices[2] = {vertexBuffers[0].Get(), vertexBuffers[1].Get()};
    context->IASetVertexBuffers(0, 2, vertices, vertexStrides, vertexOffsets);
    context->IASetIndexBuffer(indexBuffer.Get(), indexFormat, indexOffset);
    ID3D11ShaderResourceView* views2[2] = {resources[0].Get(), resources[1].Get()};
    context->PSSetShaderResources(0, 2, views2);
    ID3D11SamplerState* samplers2[2] = {samplers[0].Get(), samplers[1].Get()};
    context->PSSetSamplers(0, 2, samplers2);
    context->OMSetBlendState(blend.Get(), blendFactor, sampleMask);
    context->RSSetState(rasterizer.Get());
    context->OMSetDepthStencilState(depthStencil.Get(), stencilRef);
  }

  // Reads the whole state back; prints and counts every piece that differs.
  int Differences(ID3D11DeviceContext* context) const {
    // Every read from the context adds a reference to what it returns. Each one is given back, by
    // a ComPtr or by an explicit Release after the comparison, so that checking leaves no object
    // held.
    int differences = 0;
    auto differ = [&](bool same, const char* what) {
      if (!same) {
        std::printf("    changed: %s\n", what);
        ++differences;
      }
    };
    ID3D11RenderTargetView* views[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
    ID3D11DepthStencilView* dsv = nullptr;
    // Asks for all eight slots: slot 2 must hold the third target and slot 3 must be null, so a
    // target left in a later slot is reported as well.
    context->OMGetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, views, &dsv);
    for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
      differ(views[i] == (i < kTargets ? targets[i].Get() : nullptr), "a render target");
      if (views[i]) views[i]->Release();
    }
    differ(dsv == depthView.Get(), "depth-stencil view");
    if (dsv) dsv->Release();

    D3D11_VIEWPORT gotViewports[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE] = {};
    // The count goes in as the room in the array and comes back as the number bound. With room for
    // the maximum, an extra viewport shows in the count instead of being cut off.
    UINT viewportCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    context->RSGetViewports(&viewportCount, gotViewports);
    // The count is tested first, then the bytes. Comparing floats bytewise works because the
    // values are stored and returned, not computed.
    differ(viewportCount == std::size(viewports) && std::memcmp(gotViewports, viewports, sizeof viewports) == 0,
           "viewports");
    D3D11_RECT gotScissors[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE] = {};
    UINT scissorCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    context->RSGetScissorRects(&scissorCount, gotScissors);
    differ(scissorCount == std::size(scissors) && std::memcmp(gotScissors, scissors, sizeof scissors) == 0,
           "scissor rectangles");

    differ(BoundShader(context, &ID3D11DeviceContext::VSGetShader) == vertexShader.Get(), "vertex shader");
    differ(BoundShader(context, &ID3D11DeviceContext::HSGetShader) == hullShader.Get(), "hull shader");
    differ(BoundShader(context, &ID3D11DeviceContext::DSGetShader) == domainShader.Get(), "domain shader");
    differ(BoundShader(context, &ID3D11DeviceContext::GSGetShader) == geometryShader.Get(), "geometry shader");
    differ(BoundShader(context, &ID3D11DeviceContext::PSGetShader) == pixelShader.Get(), "pixel shader");
    differ(BoundShader(context, &ID3D11DeviceContext::CSGetShader) == computeShader.Get(), "compute shader");
    ID3D11Buffer* buffers[2] = {};
    context->VSGetConstantBuffers(0, 2, buffers);
    differ(buffers[0] == constants[0].Get(), "vertex-shader constant buffer 0");
    differ(buffers[1] == constants[1].Get(), "vertex-shader constant buffer 1");
    for (ID3D11Buffer* b : buffers)
      if (b) b->Release();
    ID3D11Buffer* pixelBuffers[2] = {};
    context->PSGetConstantBuffers(0, 2, pixelBuffers);
    differ(pixelBuffers[0] == pixelConstants[0].Get(), "pixel-shader constant buffer 0");
    differ(pixelBuffers[1] == pixelConstants[1].Get(), "pixel-shader constant buffer 1");
    for (ID3D11Buffer* b : pixelBuffers)
      if (b) b->Release();
    ComPtr<ID3D11InputLayout> layout;
    context->IAGetInputLayout(layout.ReleaseAndGetAddressOf());
    differ(layout.Get() == inputLayout.Get(), "input layout");
    D3D11_PRIMITIVE_TOPOLOGY gotTopology{};
    context->IAGetPrimitiveTopology(&gotTopology);
    differ(gotTopology == topology, "topology");
    ID3D11Buffer* gotVertices[2] = {};
    UINT gotStrides[2] = {}, gotOffsets[2] = {};
    context->IAGetVertexBuffers(0, 2, gotVertices, gotStrides, gotOffsets);
    for (int k = 0; k < 2; ++k) {
      // A slot is judged as a whole: a wrong buffer, stride or offset, or all three together,
      // counts as one difference.
      differ(gotVertices[k] == vertexBuffers[k].Get() && gotStrides[k] == vertexStrides[k] &&
                 gotOffsets[k] == vertexOffsets[k],
             k == 0 ? "vertex buffer 0, stride, offset" : "vertex buffer 1, stride, offset");
      if (gotVertices[k]) gotVertices[k]->Release();
    }
    ComPtr<ID3D11Buffer> gotIndices;
    DXGI_FORMAT gotIndexFormat{};
    UINT gotIndexOffset = 0;
    context->IAGetIndexBuffer(gotIndices.ReleaseAndGetAddressOf(), &gotIndexFormat, &gotIndexOffset);
    differ(gotIndices.Get() == indexBuffer.Get() && gotIndexFormat == indexFormat && gotIndexOffset == indexOffset,
           "index buffer, format, offset");
    ID3D11ShaderResourceView* gotResources[2] = {};
    context->PSGetShaderResources(0, 2, gotResources);
    differ(gotResources[0] == resources[0].Get(), "pixel-shader resource 0");
    differ(gotResources[1] == resources[1].Get(), "pixel-shader resource 1");
    for (ID3D11ShaderResourceView* r : gotResources)
      if (r) r->Release();
    ID3D11SamplerState* gotSamplers[2] = {};
    context->PSGetSamplers(0, 2, gotSamplers);
    differ(gotSamplers[0] == samplers[0].Get(), "pixel-shader sampler 0");
    differ(gotSamplers[1] == samplers[1].Get(), "pixel-shader sampler 1");
    for (ID3D11SamplerState* s : gotSamplers)
      if (s) s->Release();

    ComPtr<ID3D11BlendState> gotBlend;
    float gotFactor[4] = {};
    UINT gotMask = 0;
    // One call sets the blend state, its factor and the sample mask, but they are reported apart,
    // so the output tells which was not put back.
    context->OMGetBlendState(gotBlend.ReleaseAndGetAddressOf(), gotFactor, &gotMask);
    differ(gotBlend.Get() == blend.Get(), "blend state");
    differ(std::memcmp(gotFactor, blendFactor, sizeof gotFactor) == 0, "blend factor");
    differ(gotMask == sampleMask, "sample mask");
    ComPtr<ID3D11RasterizerState> gotRasterizer;
    context->RSGetState(gotRasterizer.ReleaseAndGetAddressOf());
    differ(gotRasterizer.Get() == rasterizer.Get(), "rasterizer state");
    ComPtr<ID3D11DepthStencilState> gotDepthStencil;
    UINT gotRef = 0;
    context->OMGetDepthStencilState(gotDepthStencil.ReleaseAndGetAddressOf(), &gotRef);
    differ(gotDepthStencil.Get() == depthStencil.Get(), "depth-stencil state");
    differ(gotRef == stencilRef, "stencil reference");
    return differences;
  }
};

// The cases run in order on one window and build on each other: the second needs the chain the
// first made, the initialize event follows the shutdown, and the last resize undoes the earlier
// one. Moving or removing a case can change what a later one exercises.
TEST(CompositorState, TheEnginesPipelineStateIsTheSameAfterARenderEventWhateverTheFrameDid) {
  ForgetSavedPlacement();
  const PluginWindow window = OpenWindow(Host().Api(), L"compositor state", 480, 360, OpenUntil::SizeReported);
  EXPECT_TRUE(window.Valid());
  KnownState known;
  EXPECT_TRUE(known.Build(Host().Device()));
  const auto& api = Host().Api();
  ComPtr<ID3D11Texture2D> unviewable = Host().CreateTexture(DXGI_FORMAT_R24G8_TYPELESS, 4, 4, nullptr, 0);
  // The base for both resizes, so that each is a real change of size. If it were 480 by 360, the
  // first would go to 443 by 337 and the later one back to 480 by 360.
  const SIZE start = ReportedSize(Host(), window);

  const struct {
    const char* name;
    uint32_t colour;  // the frame's texture colour, 0 for no texture
    // Runs after the case's texture is handed over and before the known state is bound, so it may
    // replace that texture or issue events of its own without disturbing what is measured.
    std::function<void()> prepare;
    // Selects the checks after the event: true asks for counted draws and the colour in the
    // window, false asks for no vertices and no pixels.
    bool presents;
    // A frame whose overlay is at rest draws the blit's triangle and its layer's few quads only.
    UINT64 mostVertices = ~UINT64{0};
  } cases[] = {
      {"first frame: makes the swap chain", 0x2050A0, [] {}, true},
      {"ordinary frame: reuses the chain", 0xA05020, [] {}, true},
      {"resized window: replaces the chain", 0x20A050,
       [&] { EXPECT_TRUE(ResizeClient(Host(), window, start.cx - 37, start.cy - 23)); }, true},
      {"after a device shutdown event: rebuilds the shared objects and the chain", 0x50A020,
       [] { Host().SendDeviceEvent(kUnityGfxDeviceEventShutdown); }, true},
      {"after a device initialize event", 0xA02050, [] { Host().SendDeviceEvent(kUnityGfxDeviceEventInitialize); },
       true},
      {"a new status line, the frame after it: the overlay drawn into its layer", 0x5020A0,
       [&] {
         // The event on the next line uses up the frame that first sees the new text, so the
         // measured event is the one after it.
         api.setStatusText(window.id, u"state test");
         Host().RenderEvents(window.id, 1);
       },
       true},
      {"overlay at rest: its layer blended, no UI drawn", 0x2050A0, [&] { Host().RenderEvents(window.id, 40); }, true,
       3 + 6 * 16},
      {"texture without a view: skipped after the swap-chain step", 0,
       [&] { api.setFrameTexture(window.id, unviewable.Get(), 0, 0, 1, 1); }, false},
      {"resized, texture without a view: replaces the chain, draws nothing", 0,
       [&] {
         // An earlier case left the window 37 by 23 pixels smaller, so going back to the starting
         // size makes a new chain due although this frame has nothing to draw.
         EXPECT_TRUE(ResizeClient(Host(), window, start.cx, start.cy));
         api.setFrameTexture(window.id, unviewable.Get(), 0, 0, 1, 1);
       },
       false},
      {"no texture: skipped at once", 0, [&] { api.setFrameTexture(window.id, nullptr, 0, 0, 1, 1); }, false},
  };
  // Turns false at the first case whose draws could not be counted and stays so for the end of the
  // test.
  bool counted = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ID3D11Texture2D> texture;
    // A new texture for each coloured case, kept until the end of the pass and so past the event
    // and the look at the window. Cases with colour 0 set their texture, or null, in prepare.
    if (c.colour != 0) {
      texture = SolidTexture(Host(), c.colour);
      api.setFrameTexture(window.id, texture.Get(), 0, 0, 1, 1);
    }
    c.prepare();
    // Not zero, so that the check below fails if the read-back never ran.
    int differences = -1;
    // The first callback binds the known state before the event and the second compares it
    // afterwards. Nothing else may use the context between them, or its changes would be blamed on
    // the frame.
    const DrawWork work = RenderEventWork(
        Host(), window.id, [&](ID3D11DeviceContext* context) { known.Bind(context); },
        [&](ID3D11DeviceContext* context) { differences = known.Differences(context); });
    EXPECT_EQ(differences, 0);
    counted = counted && work.counted;
    if (c.presents) {
      // The frame really ran: the device counted its draws and its colour reached the window.
      if (work.counted) {
        // Vertices alone would also count a triangle that was culled or clipped away; pixels show
        // that something was shaded.
        EXPECT_TRUE(work.vertices > 0 && work.pixels > 0);
      }
      if (work.counted && work.vertices > c.mostVertices) {
        std::printf("    %llu vertices drawn\n", static_cast<unsigned long long>(work.vertices));
      }
      if (work.counted) {
        // Cases without a limit carry the largest 64-bit value, which any count meets. The overlay
        // at rest may use 3 + 6 * 16 = 99 vertices, the blit's triangle and sixteen quads of six:
        // 99 passes and 100 fails.
        EXPECT_LE(work.vertices, c.mostVertices);
      }
      // Needs no counters, so a device without pipeline statistics still has to show the frame's
      // colour.
      EXPECT_TRUE(ShowsSolid(window, c.colour));
    } else if (work.counted) {
      // Holds for the case that replaces the chain as well: a new chain alone must not lead to a
      // draw.
      EXPECT_EQ(work.vertices, UINT64{0});
      EXPECT_EQ(work.pixels, UINT64{0});
    }
  }
  api.destroyWindow(window.id);
  if (!counted) {
    // For skipped frames the counts are the only proof that nothing was drawn, so without them the
    // test reports a skip, not a pass. A failure recorded earlier still makes it fail.
    GTEST_SKIP() << "the device cannot count a frame's draws (no pipeline statistics): drawing nothing was not shown";
  }
}

}  // namespace
