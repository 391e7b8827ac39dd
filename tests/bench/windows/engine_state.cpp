// What an engine leaves bound between its draws: two targets and depth, programs, two of each slot,
// an input layout and buffers, its own fixed states.
#include "engine_state.h"

#include <d3dcompiler.h>

#include <cstring>

namespace bench {
namespace {

// Creates a set of Direct3D 11 objects once and binds them to a context on request, to stand for
// an engine's own state. Build compiles three tiny shaders through this helper, which returns null
// on a compile error and drops the error text, then makes the targets, buffers and fixed states.
// Bind only sets what Build stored, so Build must have returned true first. DrawFrame is Bind
// followed by one small draw.
ComPtr<ID3DBlob> Compile(const char* text, const char* target) {
  ComPtr<ID3DBlob> code, errors;
  D3DCompile(text, std::strlen(text), nullptr, nullptr, nullptr, "main", target, 0, 0, code.ReleaseAndGetAddressOf(),
             errors.ReleaseAndGetAddressOf());
  return code;
}

}  // namespace

// Results of the creation calls are not examined one by one; a failed call leaves its pointer
// empty, and the test at the end turns that into false. Only a missing texture or shader blob
// returns early, because the next calls would dereference it.
bool EngineState::Build(ID3D11Device* device, UINT w, UINT h) {
  width = w;
  height = h;
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = width;
  desc.Height = height;
  // These cannot stay zero: MipLevels of 0 asks for a full mip chain, and a texture needs at least
  // one array slice and one sample.
  desc.MipLevels = desc.ArraySize = 1;
  desc.SampleDesc.Count = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  // Both flags are needed, as each texture gets a render target view and a shader resource view.
  desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
  for (int k = 0; k < 2; ++k) {
    ComPtr<ID3D11Texture2D> texture;
    device->CreateTexture2D(&desc, nullptr, texture.ReleaseAndGetAddressOf());
    if (!texture) return false;
    device->CreateRenderTargetView(texture.Get(), nullptr, targets[k].ReleaseAndGetAddressOf());
    device->CreateShaderResourceView(texture.Get(), nullptr, resources[k].ReleaseAndGetAddressOf());
  }
  // The description is reused, so the depth texture keeps the size and sample count of the colour
  // targets, which must match for them to be bound together.
  desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
  ComPtr<ID3D11Texture2D> depthTexture;
  device->CreateTexture2D(&desc, nullptr, depthTexture.ReleaseAndGetAddressOf());
  if (depthTexture) device->CreateDepthStencilView(depthTexture.Get(), nullptr, depth.ReleaseAndGetAddressOf());

  ComPtr<ID3DBlob> vs = Compile("float4 main(float3 p : POSITION) : SV_Position { return float4(p, 1); }", "vs_5_0");
  ComPtr<ID3DBlob> ps = Compile("float4 main() : SV_Target { return float4(1, 0, 1, 1); }", "ps_5_0");
  ComPtr<ID3DBlob> cs = Compile("[numthreads(1, 1, 1)] void main() {}", "cs_5_0");
  if (!vs || !ps || !cs) return false;
  device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr,
                             vertexShader.ReleaseAndGetAddressOf());
  device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr, pixelShader.ReleaseAndGetAddressOf());
  device->CreateComputeShader(cs->GetBufferPointer(), cs->GetBufferSize(), nullptr,
                              computeShader.ReleaseAndGetAddressOf());
  const D3D11_INPUT_ELEMENT_DESC element{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA,
                                         0};
  // The vertex shader's bytecode is passed because Direct3D checks the layout against its input
  // signature; POSITION here must match the semantic in the shader text.
  device->CreateInputLayout(&element, 1, vs->GetBufferPointer(), vs->GetBufferSize(), layout.ReleaseAndGetAddressOf());
  const auto buffer = [&](UINT bind, ComPtr<ID3D11Buffer>& out) {
    // Constant buffers must be a multiple of 16 bytes in size; 256 meets that and serves the other
    // kinds too.
    D3D11_BUFFER_DESC bufferDesc{256, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
    device->CreateBuffer(&bufferDesc, nullptr, out.ReleaseAndGetAddressOf());
  };
  for (auto& b : constants) buffer(D3D11_BIND_CONSTANT_BUFFER, b);
  for (auto& b : vertices) buffer(D3D11_BIND_VERTEX_BUFFER, b);
  buffer(D3D11_BIND_INDEX_BUFFER, indices);
  D3D11_SAMPLER_DESC sampler{};
  sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
  sampler.MaxLOD = D3D11_FLOAT32_MAX;
  for (auto& s : samplers) device->CreateSamplerState(&sampler, s.ReleaseAndGetAddressOf());
  D3D11_BLEND_DESC blendDesc{};
  // IndependentBlendEnable stays FALSE, so this red-only mask applies to both targets.
  blendDesc.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_RED;
  device->CreateBlendState(&blendDesc, blend.ReleaseAndGetAddressOf());
  D3D11_RASTERIZER_DESC rasterDesc{};
  rasterDesc.FillMode = D3D11_FILL_SOLID;
  rasterDesc.CullMode = D3D11_CULL_FRONT;
  // With the scissor test on, nothing is drawn until a rectangle is set, so Bind has to set one
  // along with this state.
  rasterDesc.ScissorEnable = TRUE;
  device->CreateRasterizerState(&rasterDesc, rasterizer.ReleaseAndGetAddressOf());
  D3D11_DEPTH_STENCIL_DESC depthDesc{};
  depthDesc.DepthEnable = TRUE;
  depthDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
  depthDesc.DepthFunc = D3D11_COMPARISON_LESS;
  device->CreateDepthStencilState(&depthDesc, depthStencil.ReleaseAndGetAddressOf());
  return targets[1] && depth && vertexShader && pixelShader && computeShader && layout && constants[1] && vertices[1] &&
         indices && samplers[1] && blend && rasterizer && depthStencil;
}

// Sets every binding anew on each call and keeps no record of what was there before, so it can be
// called again after other code has changed the context.
void EngineState::Bind(ID3D11DeviceContext* context) const {
  ID3D11RenderTargetView* views[2] = {targets[0].Get(), targets[1].Get()};
  context->OMSetRenderTargets(2, views, depth.Get());
  const D3D11_VIEWPORT viewport{0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
  context->RSSetViewports(1, &viewport);
  // Covers the whole target, so the enabled scissor test cuts nothing off inside it.
  const D3D11_RECT scissor{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  context->RSSetScissorRects(1, &scissor);
  context->VSSetShader(vertexShader.Get(), nullptr, 0);
  context->PSSetShader(pixelShader.Get(), nullptr, 0);
  context->CSSetShader(computeShader.Get(), nullptr, 0);
  ID3D11Buffer* buffers[2] = {constants[0].Get(), constants[1].Get()};
  context->VSSetConstantBuffers(0, 2, buffers);
  context->PSSetConstantBuffers(0, 2, buffers);
  context->IASetInputLayout(layout.Get());
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
  ID3D11Buffer* vertexBuffers[2] = {vertices[0].Get(), vertices[1].Get()};
  // 12 bytes is one vertex of three 32-bit floats, as the input layout describes.
  const UINT strides[2] = {12, 12}, offsets[2] = {0, 0};
  context->IASetVertexBuffers(0, 2, vertexBuffers, strides, offsets);
  context->IASetIndexBuffer(indices.Get(), DXGI_FORMAT_R16_UINT, 0);
  ID3D11ShaderResourceView* views2[2] = {resources[0].Get(), resources[1].Get()};
  context->PSSetShaderResources(0, 2, views2);
  ID3D11SamplerState* samplers2[2] = {samplers[0].Get(), samplers[1].Get()};
  context->PSSetSamplers(0, 2, samplers2);
  const float factor[4] = {1, 1, 1, 1};
  context->OMSetBlendState(blend.Get(), factor, 0xFFFFFFFFu);
  context->RSSetState(rasterizer.Get());
  // The stencil reference of 1 differs from the default 0. Stencil testing is off in this state,
  // so the value does not affect the draw.
  context->OMSetDepthStencilState(depthStencil.Get(), 1);
}

void EngineState::DrawFrame(ID3D11DeviceContext* context) const {
  Bind(context);
  // Three 16-bit indices read 6 of the index buffer's 256 bytes. The call relies on the shaders,
  // layout and buffers that Bind has just set.
  context->DrawIndexed(3, 0, 0);
}

}  // namespace bench
