// The overlay's Direct3D 11 backend, linked into this program, on a device that counts what is made on
// it: after a new font atlas only a font texture is made, the renderer's shaders and states stay.
#include <windows.h>

#include <d3d11.h>
#include <wrl/client.h>

#include <array>
#include <cstdio>

#include "gtest_windows.h"
#include "imgui.h"
#include "overlay/overlay_backend.h"

namespace {

using Microsoft::WRL::ComPtr;

// Puts a forwarding device between the overlay's renderer and the real Direct3D 11 device and
// keeps one tally for each kind of object created through it. The case copies the tallies after
// each stage and compares the copies: renderer set-up, the first frame, an atlas rebuild with a
// reload, three idle frames, then shutdown. The enumerators index both the tallies and their
// printed names, and the last one serves as the array size and as "no kind" in comparisons. The
// ids the atlas holds are followed back to their texture, so its size can be checked as well as
// its count.
enum Made { kBuffer, kTexture2D, kView, kInputLayout, kVertexShader, kPixelShader, kState, kOther, kKinds };
// Same order as the enumerators. A kind added there without a name here would leave a null pointer
// at the end of the array, which the mismatch message would pass to printf.
const char* const kMadeNames[kKinds] = {"buffers",        "2D textures",   "shader resource views", "input layouts",
                                        "vertex shaders", "pixel shaders", "fixed states",          "other objects"};
using Counts = std::array<int, kKinds>;

// Hands every call to the real device and counts the objects made. Lives on the stack of the case
// that uses it, longer than the renderer that borrows it.
class CountingDevice final : public ID3D11Device {
 public:
  // Takes no reference on the real device, so whoever creates this object has to keep the real one
  // alive for longer.
  explicit CountingDevice(ID3D11Device* real) : real_(real) {}
  // Starts at zero for every kind and only grows. The case copies the whole array to take a
  // snapshot, so a later creation does not alter an earlier copy.
  Counts made{};

  // Answers for the device interface with this object, so a caller that asks for the device again
  // still goes through the tallies. No reference is added for the returned pointer, because this
  // class keeps no reference count.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == __uuidof(ID3D11Device) || riid == __uuidof(IUnknown)) {
      *object = this;
      return S_OK;
    }
    // Any other interface comes from the real device with a real reference on it. Calls made
    // through that interface pass the tallies by.
    return real_->QueryInterface(riid, object);
  }
  // The scope that declares the object decides its lifetime, not references. Both results are
  // constants above zero, so a matching AddRef and Release change nothing and a Release never
  // destroys it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateBuffer(const D3D11_BUFFER_DESC* d, const D3D11_SUBRESOURCE_DATA* s,
                                         ID3D11Buffer** o) override {
    // The real call runs first, as an argument, and its result then passes through the tally
    // unchanged. The caller's output pointer goes straight to the real device, so the object
    // handed back is the real one and belongs to the caller.
    return Count(kBuffer, real_->CreateBuffer(d, s, o));
  }
  HRESULT STDMETHODCALLTYPE CreateTexture1D(const D3D11_TEXTURE1D_DESC* d, const D3D11_SUBRESOURCE_DATA* s,
                                            ID3D11Texture1D** o) override {
    // Kinds without a tally of their own share this one. A comparison still notices them, but its
    // message cannot tell which of them was made.
    return Count(kOther, real_->CreateTexture1D(d, s, o));
  }
  HRESULT STDMETHODCALLTYPE CreateTexture2D(const D3D11_TEXTURE2D_DESC* d, const D3D11_SUBRESOURCE_DATA* s,
                                            ID3D11Texture2D** o) override {
    return Count(kTexture2D, real_->CreateTexture2D(d, s, o));
  }
  HRESULT STDMETHODCALLTYPE CreateTexture3D(const D3D11_TEXTURE3D_DESC* d, const D3D11_SUBRESOURCE_DATA* s,
                                            ID3D11Texture3D** o) override {
    return Count(kOther, real_->CreateTexture3D(d, s, o));
  }
  HRESULT STDMETHODCALLTYPE CreateShaderResourceView(ID3D11Resource* r, const D3D11_SHADER_RESOURCE_VIEW_DESC* d,
                                                     ID3D11ShaderResourceView** o) override {
    return Count(kView, real_->CreateShaderResourceView(r, d, o));
  }
  HRESULT STDMETHODCALLTYPE CreateUnorderedAccessView(ID3D11Resource* r, const D3D11_UNORDERED_ACCESS_VIEW_DESC* d,
                                                      ID3D11UnorderedAccessView** o) override {
    return Count(kOther, real_->CreateUnorderedAccessView(r, d, o));
  }
  HRESULT STDMETHODCALLTYPE CreateRenderTargetView(ID3D11Resource* r, const D3D11_RENDER_TARGET_VIEW_DESC* d,
                                                   ID3D11RenderTargetView** o) override {
    return Count(kOther, real_->CreateRenderTargetView(r, d, o));
  }
  HRESULT STDMETHODCALLTYPE CreateDepthStencilView(ID3D11Resource* r, const D3D11_DEPTH_STENCIL_VIEW_DESC* d,
                                                   ID3D11DepthStencilView** o) override {
    return Count(kOther, real_->CreateDepthStencilView(r, d, o));
  }
  HRESULT STDMETHODCALLTYPE CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* e, UINT n, const void* code,
                                              SIZE_T length, ID3D11InputLayout** o) override {
    return Count(kInputLayout, real_->CreateInputLayout(e, n, code, length, o));
  }
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const void* code, SIZE_T length, ID3D11ClassLinkage* l,
                                               ID3D11VertexShader** o) override {
    return Count(kVertexShader, real_->CreateVertexShader(code, length, l, o));
  }
  HRESULT STDMETHODCALLTYPE CreateGeometryShader(const void* code, SIZE_T length, ID3D11ClassLinkage* l,
                                                 ID3D11GeometryShader** o) override {
    return Count(kOther, real_->CreateGeometryShader(code, length, l, o));
  }
  HRESULT STDMETHODCALLTYPE CreateGeometryShaderWithStreamOutput(const void* code, SIZE_T length,
                                                                 const D3D11_SO_DECLARATION_ENTRY* entries, UINT n,
                                                                 const UINT* strides, UINT strideCount, UINT stream,
                                                                 ID3D11ClassLinkage* l,
                                                                 ID3D11GeometryShader** o) override {
    return Count(kOther, real_->CreateGeometryShaderWithStreamOutput(code, length, entries, n, strides, strideCount,
                                                                     stream, l, o));
  }
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const void* code, SIZE_T length, ID3D11ClassLinkage* l,
                                              ID3D11PixelShader** o) override {
    return Count(kPixelShader, real_->CreatePixelShader(code, length, l, o));
  }
  HRESULT STDMETHODCALLTYPE CreateHullShader(const void* code, SIZE_T length, ID3D11ClassLinkage* l,
                                             ID3D11HullShader** o) override {
    return Count(kOther, real_->CreateHullShader(code, length, l, o));
  }
  HRESULT STDMETHODCALLTYPE CreateDomainShader(const void* code, SIZE_T length, ID3D11ClassLinkage* l,
                                               ID3D11DomainShader** o) override {
    return Count(kOther, real_->CreateDomainShader(code, length, l, o));
  }
  HRESULT STDMETHODCALLTYPE CreateComputeShader(const void* code, SIZE_T length, ID3D11ClassLinkage* l,
                                                ID3D11ComputeShader** o) override {
    return Count(kOther, real_->CreateComputeShader(code, length, l, o));
  }
  HRESULT STDMETHODCALLTYPE CreateClassLinkage(ID3D11ClassLinkage** o) override {
    return Count(kOther, real_->CreateClassLinkage(o));
  }
  HRESULT STDMETHODCALLTYPE CreateBlendState(const D3D11_BLEND_DESC* d, ID3D11BlendState** o) override {
    // Blend, depth-stencil, rasterizer and sampler states share one tally. As tallies never go
    // down, an equal count means that none of the four was made in between.
    return Count(kState, real_->CreateBlendState(d, o));
  }
  HRESULT STDMETHODCALLTYPE CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* d,
                                                    ID3D11DepthStencilState** o) override {
    return Count(kState, real_->CreateDepthStencilState(d, o));
  }
  HRESULT STDMETHODCALLTYPE CreateRasterizerState(const D3D11_RASTERIZER_DESC* d, ID3D11RasterizerState** o) override {
    return Count(kState, real_->CreateRasterizerState(d, o));
  }
  HRESULT STDMETHODCALLTYPE CreateSamplerState(const D3D11_SAMPLER_DESC* d, ID3D11SamplerState** o) override {
    return Count(kState, real_->CreateSamplerState(d, o));
  }
  HRESULT STDMETHODCALLTYPE CreateQuery(const D3D11_QUERY_DESC* d, ID3D11Query** o) override {
    return Count(kOther, real_->CreateQuery(d, o));
  }
  HRESULT STDMETHODCALLTYPE CreatePredicate(const D3D11_QUERY_DESC* d, ID3D11Predicate** o) override {
    return Count(kOther, real_->CreatePredicate(d, o));
  }
  HRESULT STDMETHODCALLTYPE CreateCounter(const D3D11_COUNTER_DESC* d, ID3D11Counter** o) override {
    return Count(kOther, real_->CreateCounter(d, o));
  }
  HRESULT STDMETHODCALLTYPE CreateDeferredContext(UINT flags, ID3D11DeviceContext** o) override {
    return Count(kOther, real_->CreateDeferredContext(flags, o));
  }
  HRESULT STDMETHODCALLTYPE OpenSharedResource(HANDLE h, REFIID riid, void** o) override {
    return Count(kOther, real_->OpenSharedResource(h, riid, o));
  }
  // The capability, private-data and mode calls from here on create no device object, so they are
  // forwarded without a tally.
  HRESULT STDMETHODCALLTYPE CheckFormatSupport(DXGI_FORMAT f, UINT* s) override {
    return real_->CheckFormatSupport(f, s);
  }
  HRESULT STDMETHODCALLTYPE CheckMultisampleQualityLevels(DXGI_FORMAT f, UINT n, UINT* q) override {
    return real_->CheckMultisampleQualityLevels(f, n, q);
  }
  void STDMETHODCALLTYPE CheckCounterInfo(D3D11_COUNTER_INFO* i) override { real_->CheckCounterInfo(i); }
  HRESULT STDMETHODCALLTYPE CheckCounter(const D3D11_COUNTER_DESC* d, D3D11_COUNTER_TYPE* t, UINT* c, LPSTR name,
                                         UINT* nameLength, LPSTR units, UINT* unitsLength, LPSTR description,
                                         UINT* descriptionLength) override {
    return real_->CheckCounter(d, t, c, name, nameLength, units, unitsLength, description, descriptionLength);
  }
  HRESULT STDMETHODCALLTYPE CheckFeatureSupport(D3D11_FEATURE f, void* data, UINT size) override {
    return real_->CheckFeatureSupport(f, data, size);
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID g, UINT* size, void* data) override {
    return real_->GetPrivateData(g, size, data);
  }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID g, UINT size, const void* data) override {
    return real_->SetPrivateData(g, size, data);
  }
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID g, const IUnknown* data) override {
    return real_->SetPrivateDataInterface(g, data);
  }
  D3D_FEATURE_LEVEL STDMETHODCALLTYPE GetFeatureLevel() override { return real_->GetFeatureLevel(); }
  UINT STDMETHODCALLTYPE GetCreationFlags() override { return real_->GetCreationFlags(); }
  HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() override { return real_->GetDeviceRemovedReason(); }
  // Hands out the real context, which already exists, so nothing is counted. Asking that context
  // for its device gives the real device, not this one.
  void STDMETHODCALLTYPE GetImmediateContext(ID3D11DeviceContext** o) override { real_->GetImmediateContext(o); }
  HRESULT STDMETHODCALLTYPE SetExceptionMode(UINT flags) override { return real_->SetExceptionMode(flags); }
  UINT STDMETHODCALLTYPE GetExceptionMode() override { return real_->GetExceptionMode(); }

 private:
  // Counts successes only, so a failed attempt leaves the tally as it was, and the caller sees the
  // same HRESULT either way. The tallies are plain ints without a lock, so objects have to be
  // created from one thread at a time.
  HRESULT Count(Made kind, HRESULT hr) {
    if (SUCCEEDED(hr)) ++made[kind];
    return hr;
  }
  ID3D11Device* real_;
};

// Compares two snapshots kind by kind, leaving out up to two. The default for both exceptions is
// one past the last index, which the loop never reaches, so without arguments every kind is
// compared.
bool Same(const Counts& a, const Counts& b, Made except1 = kKinds, Made except2 = kKinds) {
  bool same = true;
  for (int k = 0; k < kKinds; ++k) {
    if (k == except1 || k == except2) continue;
    if (a[k] != b[k]) {
      // Carries on after a mismatch so that one run lists every kind that changed. Going from 4 to
      // 5 fixed states prints "fixed states: 4, then 5".
      std::printf("  %s: %d, then %d\n", kMadeNames[k], a[k], b[k]);
      same = false;
    }
  }
  return same;
}

// The size of the texture an atlas's id names.
bool TextureSize(ImTextureID id, UINT& width, UINT& height) {
  // The Direct3D 11 backend stores a shader resource view pointer in the id. The view is only
  // borrowed here, so no reference to it is released.
  auto* view = static_cast<ID3D11ShaderResourceView*>(id);
  if (view == nullptr) return false;
  ComPtr<ID3D11Resource> resource;
  view->GetResource(resource.ReleaseAndGetAddressOf());
  ComPtr<ID3D11Texture2D> texture;
  // The query fails for a resource that is not a 2D texture. On every false return width and
  // height keep the caller's values.
  if (!resource || FAILED(resource->QueryInterface(IID_PPV_ARGS(texture.ReleaseAndGetAddressOf())))) return false;
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  width = desc.Width;
  height = desc.Height;
  return true;
}

TEST(OverlayFontTextureInprocess, ANewAtlasMakesAFontTextureAndNothingElseTheRenderersShadersAndStatesStay) {
  ComPtr<ID3D11Device> real;
  ComPtr<ID3D11DeviceContext> context;
  D3D_FEATURE_LEVEL level{};
  // Asks for a hardware device with no software fallback. A failure ends the case here, before the
  // ImGui context or the renderer exists.
  ASSERT_TRUE(SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                          real.ReleaseAndGetAddressOf(), &level, context.ReleaseAndGetAddressOf())));
  // Declared after the real device's ComPtr, so it is destroyed before it at the end of the scope.
  CountingDevice device(real.Get());
  ImGuiContext* ui = ImGui::CreateContext();
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.AddFontDefault();

  orvik::overlay_backend::InitRenderer(&device, context.Get());  // the windows' layers' shaders and states
  // Baseline that takes the set-up's own objects out of the next check. If set-up left the vertex
  // shader tally at 1, the first frame has to bring it to 2.
  const Counts layers = device.made;
  orvik::overlay_backend::NewRendererFrame();  // the renderer's device objects, its font texture among them
  const Counts first = device.made;
  EXPECT_TRUE(first[kVertexShader] - layers[kVertexShader] == 1 && first[kPixelShader] - layers[kPixelShader] == 1 &&
              first[kTexture2D] - layers[kTexture2D] == 1);
  const ImTextureID firstTexture = atlas.TexID;
  EXPECT_TRUE(firstTexture != ImTextureID{});

  // A bigger atlas, as a build with new characters or a new size makes one.
  ImFontConfig big;
  // A size above zero replaces the default font's own 13 pixels, so the atlas has to hold a
  // second, larger set of glyphs beside the first.
  big.SizePixels = 26.0f;
  atlas.AddFontDefault(&big);
  // Packs both fonts into new pixels in memory and sets the atlas's width and height. The texture
  // on the device changes only with the reload that follows.
  atlas.Build();
  orvik::overlay_backend::ReloadFontTexture();
  // Texture and view are left out here because the next two lines hold each of them to exactly one
  // more. Everything else, buffers included, must not have moved.
  EXPECT_TRUE(Same(first, device.made, kTexture2D, kView));
  EXPECT_EQ(device.made[kTexture2D], first[kTexture2D] + 1);
  EXPECT_EQ(device.made[kView], first[kView] + 1);
  EXPECT_TRUE(atlas.TexID != firstTexture && atlas.TexID != ImTextureID{});
  UINT width = 0, height = 0;
  EXPECT_TRUE(TextureSize(atlas.TexID, width, height));
  // Compares the texture behind the new id with the atlas as just built, so a new texture still
  // made at an old, different size would fail. The variables start at 0, so a failed lookup fails
  // here too.
  EXPECT_EQ(static_cast<int>(width), atlas.TexWidth);
  EXPECT_EQ(static_cast<int>(height), atlas.TexHeight);

  // The next frames keep the reloaded texture and make nothing.
  const Counts reloaded = device.made;
  const ImTextureID reloadedTexture = atlas.TexID;
  // The first frame call created the renderer's objects; these repeats have to find them in place
  // and create none again.
  for (int frame = 0; frame < 3; ++frame) orvik::overlay_backend::NewRendererFrame();
  EXPECT_TRUE(Same(reloaded, device.made));
  EXPECT_EQ(atlas.TexID, reloadedTexture);

  // Has to come before the context is destroyed: the context owns the atlas, and the next line
  // still reads the id through a reference to it.
  orvik::overlay_backend::ShutdownRenderer();
  EXPECT_TRUE(atlas.TexID == ImTextureID{});
  ImGui::DestroyContext(ui);
}

}  // namespace
