// The remote view's pictures from inside the renderer, with the plugin's code linked into this program:
// a window that nobody at the desktop can see (minimised, hidden, off every monitor) still composes for
// a viewer and publishes JPEG pictures of the map; without a viewer nothing is read back or encoded.
#include <windows.h>

#include <d3d11.h>
#include <objbase.h>
#include <wincodec.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "gtest_windows.h"
#include "lab_agent.h"
#include "plugin/orvik_api.h"
#include "plugin/render_seam.h"
#include "plugin/window_registry.h"
#include "plugin/window_state.h"
#include "render/blit_pipeline.h"
#include "render/remote_capture.h"
#include "test_textures.h"

namespace {

using namespace orvik;
using textures::NewDevice;

constexpr uint32_t kLeft = 0xC02020;   // the map's left half
constexpr uint32_t kRight = 0x2040C0;  // and its right half
constexpr DWORD kPictureWaitMs = 5000;

struct Rgb {
  int r, g, b;
};

// A JPEG file's pixel at (x, y), decoded by the imaging component; false when it does not decode.
bool DecodedPixel(const std::vector<uint8_t>& file, UINT x, UINT y, UINT& width, UINT& height, Rgb& out) {
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.ReleaseAndGetAddressOf())))) {
    return false;
  }
  ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.ReleaseAndGetAddressOf()))) return false;
  ULONG written = 0;
  stream->Write(file.data(), static_cast<ULONG>(file.size()), &written);
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.ReleaseAndGetAddressOf())) ||
      FAILED(decoder->GetFrame(0, frame.ReleaseAndGetAddressOf())) ||
      FAILED(factory->CreateFormatConverter(converter.ReleaseAndGetAddressOf())) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  converter->GetSize(&width, &height);
  const WICRect one{static_cast<INT>(x), static_cast<INT>(y), 1, 1};
  uint8_t bgra[4] = {};
  if (FAILED(converter->CopyPixels(&one, 4, 4, bgra))) return false;
  out = Rgb{bgra[2], bgra[1], bgra[0]};
  return true;
}

bool Near(Rgb seen, uint32_t rgb) {
  const Rgb want{static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF)};
  return std::abs(seen.r - want.r) <= 24 && std::abs(seen.g - want.g) <= 24 && std::abs(seen.b - want.b) <= 24;
}

// The map: its left half one colour, its right half another.
ComPtr<ID3D11Texture2D> HalvesTexture(ID3D11Device* device) {
  constexpr UINT kSide = 64;
  std::vector<uint32_t> texels(kSide * kSide);
  for (UINT y = 0; y < kSide; ++y) {
    for (UINT x = 0; x < kSide; ++x) texels[y * kSide + x] = textures::Rgba8(x < kSide / 2 ? kLeft : kRight);
  }
  return textures::Create(device, DXGI_FORMAT_R8G8B8A8_UNORM, kSide, kSide, texels.data(), kSide * 4);
}

// One window of the plugin's own, with the map handed over and the engine's device bound.
struct MapWindow {
  ComPtr<ID3D11Device> device = NewDevice();
  ComPtr<ID3D11Texture2D> map;
  int32_t id = 0;
  WindowStatePtr state;
  HWND frame = nullptr;

  MapWindow() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (!device) return;
    InitGraphics(Graphics().Lock(), device.Get());
    map = HalvesTexture(device.Get());
    id = ORVIK_CreateWindow(u"Orvik remote picture", 320, 240);
    state = Registry().Find(id);
    if (!state) return;
    lab::WaitUntil([&] { return state->contentWindow.load() != nullptr; }, 5000);
    frame = static_cast<HWND>(state->floatWindow.load());
    ORVIK_SetFrameTexture(id, map.Get(), 0.0f, 0.0f, 1.0f, 1.0f);
  }
  ~MapWindow() {
    if (id != 0) ORVIK_DestroyWindow(id);
    state.reset();
    lab::WaitUntil([] { return Registry().Count() == 0; }, 3000);
    ShutdownGraphics(Graphics().Lock());
    CoUninitialize();
  }
  bool Valid() const { return state && frame != nullptr && map; }

  // Issues render events, as the game does every frame, until a picture beyond `after` is published.
  bool RenderUntilPicture(uint64_t after, RemotePicture& picture) {
    return lab::WaitUntil(
        [&] {
          RenderEvent(id);
          return state->remote.WaitPicture(after, std::chrono::milliseconds(0), picture);
        },
        kPictureWaitMs);
  }
  bool CaptureHeld() {
    GraphicsAccess pipeline = Graphics().Lock();
    return state->present.Lock()->remote != nullptr;
  }
};

TEST(RemotePictureInprocess, AMinimisedAHiddenAndAnOffScreenWindowWithAViewerStillPublishPicturesOfTheMapInItsColours) {
  MapWindow w;
  ASSERT_TRUE(w.Valid());
  const struct {
    const char* name;
    void (*hide)(HWND);
    void (*show)(HWND);
  } cases[] = {
      {"minimised", [](HWND f) { ShowWindow(f, SW_MINIMIZE); }, [](HWND f) { ShowWindow(f, SW_RESTORE); }},
      {"hidden", [](HWND f) { ShowWindow(f, SW_HIDE); }, [](HWND f) { ShowWindow(f, SW_SHOWNOACTIVATE); }},
      {"on no monitor", [](HWND f) { SetWindowPos(f, nullptr, -30000, -30000, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
       [](HWND f) { SetWindowPos(f, nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
  };
  w.state->remote.SetViewers(1, 30);
  uint64_t seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t pictureWidth = w.state->pictureWidth.load(), pictureHeight = w.state->pictureHeight.load();
    c.hide(w.frame);
    lab::PumpMessages(100);
    EXPECT_TRUE(IsFrameDue(*w.state));  // the game is told to render the map for the viewer
    RemotePicture picture;
    ASSERT_TRUE(w.RenderUntilPicture(seen, picture));
    // A picture composed before the window went may still be on its way: the next one is surely after.
    ASSERT_TRUE(w.RenderUntilPicture(picture.sequence, picture));
    seen = picture.sequence;
    EXPECT_EQ(picture.width, pictureWidth);
    EXPECT_EQ(picture.height, pictureHeight);
    ASSERT_TRUE(picture.bytes);
    UINT width = 0, height = 0;
    Rgb left{}, right{};
    const UINT row = static_cast<UINT>(pictureHeight * 2 / 5);
    ASSERT_TRUE(DecodedPixel(*picture.bytes, static_cast<UINT>(pictureWidth / 4), row, width, height, left));
    ASSERT_TRUE(DecodedPixel(*picture.bytes, static_cast<UINT>(pictureWidth * 3 / 4), row, width, height, right));
    EXPECT_EQ(static_cast<int32_t>(width), pictureWidth);
    EXPECT_EQ(static_cast<int32_t>(height), pictureHeight);
    EXPECT_TRUE(Near(left, kLeft)) << left.r << "," << left.g << "," << left.b;
    EXPECT_TRUE(Near(right, kRight)) << right.r << "," << right.g << "," << right.b;
    c.show(w.frame);
    lab::PumpMessages(100);
  }
  w.state->remote.SetViewers(0, 30);
}

TEST(RemotePictureInprocess, WithoutAViewerNothingIsReadBackOrEncodedWhenTheLastViewerLeavesEverythingOfItGoes) {
  MapWindow w;
  ASSERT_TRUE(w.Valid());
  RemotePicture picture;
  // As long as its twin waits for a picture.
  EXPECT_TRUE(lab::HoldsFor(
      [&] {
        RenderEvent(w.id);
        return !w.CaptureHeld() && !w.state->remote.WaitPicture(0, std::chrono::milliseconds(0), picture);
      },
      kPictureWaitMs));
  w.state->remote.SetViewers(1, 15);
  ASSERT_TRUE(w.RenderUntilPicture(0, picture));
  EXPECT_TRUE(w.CaptureHeld());
  w.state->remote.SetViewers(0, 15);
  EXPECT_TRUE(lab::WaitUntil(
      [&] {
        RenderEvent(w.id);
        return !w.CaptureHeld() && !w.state->remoteCaptureHeld.load();
      },
      kPictureWaitMs));
  // Minimised without a viewer: not due, and nothing composes.
  ShowWindow(w.frame, SW_MINIMIZE);
  lab::PumpMessages(100);
  EXPECT_FALSE(IsFrameDue(*w.state));
}

}  // namespace
