// Size of a float window: resizing keeps the content window and the size read back in step,
// minimising reads 0 x 0, restoring the size again; and while the user drags or sizes the window
// (WM_ENTERSIZEMOVE to WM_EXITSIZEMOVE) no frame is composed.
#include <d3d11.h>
#include <windows.h>

#include "check.h"
#include "window_host_fixture.h"

using namespace fixture;

namespace {

OpenedWindow& Window() {
  static OpenedWindow window = [] {
    ClearSettings();
    OpenedWindow w;
    w.frame = OpenWindow(L"Orvik size", 640, 480, &w.id);
    if (w.frame != nullptr) {
      w.content = ContentOf(w.frame);
      SetWindowPos(w.frame, HWND_TOPMOST, 40, 30, 0, 0, SWP_NOSIZE);
    }
    return w;
  }();
  return window;
}

Size ContentSize(HWND content) {
  RECT rect{};
  GetWindowRect(content, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The content window, the client area and ORVIK_GetWindowSize agree on `expected`.
void CheckInStep(const OpenedWindow& w, Size expected) {
  CHECK(lab::WaitUntil([&] { return WindowSize(w.id) == expected; }, 2000));
  const Size read = WindowSize(w.id), content = ContentSize(w.content), client = ClientSize(w.frame);
  CHECK_EQ(read.width, expected.width);
  CHECK_EQ(read.height, expected.height);
  CHECK_EQ(content.width, client.width);
  CHECK_EQ(content.height, client.height);
  CHECK_EQ(client.width, expected.width);
  CHECK_EQ(client.height, expected.height);
}

TEST_CASE("resizing keeps the content window and the size read back in step with the client area") {
  OpenedWindow& w = Window();
  CHECK(w.content != nullptr);
  if (w.content == nullptr) return;
  const Size sizes[] = {{800, 600}, {320, 200}, {1000, 700}, {333, 257}, {640, 480}};
  for (const Size& size : sizes) {
    std::printf("  case: %d x %d\n", size.width, size.height);
    CHECK(SetClientSize(w.frame, size.width, size.height));
    CheckInStep(w, size);
  }
}

TEST_CASE("minimising reads 0 x 0, restoring and maximising read the client size") {
  OpenedWindow& w = Window();
  if (w.content == nullptr) { CHECK(false); return; }
  CHECK(SetClientSize(w.frame, 500, 400));
  CheckInStep(w, {500, 400});
  ShowWindow(w.frame, SW_MINIMIZE);
  CHECK(lab::WaitUntil([&] { return WindowSize(w.id) == Size{0, 0}; }, 2000));
  CHECK_EQ(WindowSize(w.id).width, 0);
  CHECK_EQ(WindowSize(w.id).height, 0);
  ShowWindow(w.frame, SW_RESTORE);
  CheckInStep(w, {500, 400});
  ShowWindow(w.frame, SW_MAXIMIZE);
  CHECK(lab::WaitUntil([&] { return IsZoomed(w.frame) != FALSE; }, 2000));
  const Size maximised = ClientSize(w.frame);
  CHECK(maximised.width > 500);
  CheckInStep(w, maximised);
  ShowWindow(w.frame, SW_RESTORE);
  CheckInStep(w, {500, 400});
}

TEST_CASE("a resize between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE keeps the content window in step") {
  OpenedWindow& w = Window();
  if (w.content == nullptr) { CHECK(false); return; }
  CHECK_EQ(SendMessageW(w.frame, WM_ENTERSIZEMOVE, 0, 0), LRESULT{0});
  CHECK(SetClientSize(w.frame, 420, 310));
  CheckInStep(w, {420, 310});
  CHECK_EQ(SendMessageW(w.frame, WM_EXITSIZEMOVE, 0, 0), LRESULT{0});
  CheckInStep(w, {420, 310});
}

// --- frames during a size-move: the only reader of the flag is the render thread ----------------------

template <typename T>
struct Ref {
  T* p = nullptr;
  ~Ref() { if (p) p->Release(); }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

struct Painter {
  Ref<ID3D11Device> device;
  Ref<ID3D11DeviceContext> context;
  Ref<ID3D11Texture2D> texture;
  static constexpr int kSide = 16;

  bool Create() {
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                 &device, nullptr, &context))) {
      return false;
    }
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = desc.Height = kSide;
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    return SUCCEEDED(device->CreateTexture2D(&desc, nullptr, &texture));
  }
  // Fills the texture with one colour, 0xRRGGBB.
  void Fill(uint32_t rgb) {
    uint32_t texels[kSide * kSide];
    const uint32_t rgba = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    for (uint32_t& t : texels) t = rgba;
    context->UpdateSubresource(texture.p, 0, nullptr, texels, kSide * 4, 0);
  }
};

// The colour at the centre of the window's client area on the X screen; 0xFFFFFFFF when unreadable.
uint32_t CentreColour(HWND frame) {
  const POINT origin = lab::ClientOrigin(frame);
  const Size client = ClientSize(frame);
  lab::Image image;
  if (!lab::Screenshot(origin.x + client.width / 2 - 2, origin.y + client.height / 2 - 2, 4, 4, image)) {
    return 0xFFFFFFFFu;
  }
  return image.At(2, 2);
}

// Renders one frame of the window, then waits for the screen to show `expected`.
bool FrameShows(OrvikRenderEventFunc render, const OpenedWindow& w, uint32_t expected, DWORD ms) {
  render(w.id);
  return lab::WaitUntil([&] { return lab::ColourNear(CentreColour(w.frame), expected, 24); }, ms);
}

TEST_CASE("no frame is composed while the window is dragged or sized") {
  OpenedWindow& w = Window();
  if (w.content == nullptr) { CHECK(false); return; }
  if (!lab::AgentAvailable()) {
    std::printf("  no lab agent: the screen cannot be read\n");
    return;
  }
  Painter painter;
  CHECK(painter.Create());
  if (!painter.device.p) return;
  OrvikRenderEventFunc render = Orvik().getRenderEventFunc();
  CHECK(SetClientSize(w.frame, 320, 240));
  Orvik().setFrameTexture(w.id, painter.texture.p, 0, 0, 1, 1);

  painter.Fill(0xFF0000);
  CHECK(FrameShows(render, w, 0xFF0000, 3000));

  SendMessageW(w.frame, WM_ENTERSIZEMOVE, 0, 0);
  painter.Fill(0x00FF00);
  // A skipped frame leaves the old picture on the screen.
  CHECK(!FrameShows(render, w, 0x00FF00, 600));
  CHECK(lab::ColourNear(CentreColour(w.frame), 0xFF0000, 24));

  SendMessageW(w.frame, WM_EXITSIZEMOVE, 0, 0);
  CHECK(FrameShows(render, w, 0x00FF00, 3000));
  Orvik().setFrameTexture(w.id, nullptr, 0, 0, 1, 1);
}

TEST_CASE("closing the window releases its swap chain and ends its thread") {
  OpenedWindow& w = Window();
  const int threadsBefore = ThreadCount();
  Orvik().destroyWindow(w.id);
  CHECK(FloatWindows().empty());
  CHECK(lab::WaitUntil([&] { return ThreadCount() < threadsBefore; }, 3000));
  OrvikRenderEventFunc render = Orvik().getRenderEventFunc();
  render(w.id);  // the id is gone: nothing happens
}

}  // namespace

CHECK_MAIN()
