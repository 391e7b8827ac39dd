// The benchmarks' baseline: a host's own window thread (a top-level window and its child) and the same
// blit into a swap chain of the child (flip model as the plugin's, or the legacy blt model), with the
// host's own shaders and states, then Present.
#pragma once

#include <d3d11.h>
#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <thread>

namespace bench {

using Microsoft::WRL::ComPtr;

class BareWindow {
 public:
  BareWindow() = default;
  ~BareWindow() { Close(); }
  BareWindow(const BareWindow&) = delete;
  BareWindow& operator=(const BareWindow&) = delete;

  // Starts the window's thread and returns as soon as the top-level window exists, the point at
  // which the plugin's creation returns too; the child and the first showing follow on the thread.
  bool Open(const wchar_t* caption, int width, int height);
  // Posts WM_CLOSE and waits for the thread.
  void Close();

  HWND Frame() const { return frame_.load(); }
  HWND Content() const { return content_.load(); }

 private:
  void Run(const wchar_t* caption, int width, int height, HANDLE created);

  std::atomic<HWND> frame_{nullptr};
  std::atomic<HWND> content_{nullptr};
  std::thread thread_;
};

// Which swap effect a bare chain has: flip discard as the plugin's chain, or the legacy discard.
enum class BareModel { Flip, Blt };

// The swap chain of one child window and the view of its buffer, described as the plugin makes them.
struct BareTarget {
  ComPtr<IDXGISwapChain> swapChain;
  ComPtr<ID3D11RenderTargetView> view;
  int width = 0;
  int height = 0;
};

class BareBlit {
 public:
  // Compiles the blit shaders and makes the states, the constant buffer and a view of `texture`.
  bool Init(ID3D11Device* device, ID3D11Texture2D* texture);
  // Two buffers of the window's client size, in the plugin's format.
  bool MakeTarget(HWND window, BareModel model, BareTarget& target) const;
  // Binds everything (the full rectangle's constants were written at Init), draws the triangle and
  // presents with Present(0, 0), with the one texture view made at Init and no care for the state it
  // leaves bound.
  void Frame(ID3D11DeviceContext* context, BareTarget& target) const;
  // The same as a guest in someone else's frame must do it, as the plugin does: the state the blit
  // changes captured first (with the plugin's own state block) and restored last. The texture's view
  // is the one made at Init, as the plugin keeps its view too.
  void GuestFrame(ID3D11DeviceContext* context, BareTarget& target) const;
  // The frame's draw alone: everything bound (Bind), the triangle drawn.
  void Bind(ID3D11DeviceContext* context, BareTarget& target) const;
  void Draw(ID3D11DeviceContext* context, BareTarget& target) const;

  ID3D11ShaderResourceView* TextureView() const { return textureView_.Get(); }

 private:
  ID3D11Device* device_ = nullptr;
  ComPtr<ID3D11VertexShader> vertexShader_;
  ComPtr<ID3D11PixelShader> pixelShader_;
  ComPtr<ID3D11Buffer> constants_;
  ComPtr<ID3D11SamplerState> sampler_;
  ComPtr<ID3D11BlendState> blend_;
  ComPtr<ID3D11RasterizerState> rasterizer_;
  ComPtr<ID3D11ShaderResourceView> textureView_;
};

}  // namespace bench
