// The encoder thread: the imaging component's JPEG encoder writes each frame into a memory stream,
// reading the frame's rows in strips that it turns from RGBA into the encoder's BGR on the way.
#include "render/picture_encoder.h"

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <memory>
#include <vector>

#include "render/failed_call.h"

namespace orvik {
namespace {

using Microsoft::WRL::ComPtr;

constexpr float kJpegQuality = 0.8f;
constexpr uint32_t kStripRows = 32;

bool Failed(HRESULT result, const char* call) { return ReportIfFailed(result, FailureKind::RemoteEncode, call); }

// The rows from `first` on, `count` of them, as 24-bit BGR.
void StripToBgr(const FrameInMemory& frame, uint32_t first, uint32_t count, std::vector<uint8_t>& strip) {
  const auto width = static_cast<uint32_t>(frame.width);
  strip.resize(static_cast<std::size_t>(width) * 3 * count);
  for (uint32_t row = 0; row < count; ++row) {
    const uint8_t* from = frame.rows + static_cast<std::size_t>(first + row) * frame.pitch;
    uint8_t* to = strip.data() + static_cast<std::size_t>(row) * width * 3;
    for (uint32_t x = 0; x < width; ++x, from += 4, to += 3) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
}

// The whole frame as a JPEG file, or nothing when the encoder failed (reported once).
std::shared_ptr<const std::vector<uint8_t>> EncodeJpeg(IWICImagingFactory* factory, const FrameInMemory& frame) {
  ComPtr<IStream> stream;
  if (Failed(CreateStreamOnHGlobal(nullptr, TRUE, stream.ReleaseAndGetAddressOf()), "CreateStreamOnHGlobal")) {
    return nullptr;
  }
  ComPtr<IWICBitmapEncoder> encoder;
  if (Failed(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.ReleaseAndGetAddressOf()),
             "IWICImagingFactory::CreateEncoder") ||
      Failed(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), "IWICBitmapEncoder::Initialize")) {
    return nullptr;
  }
  ComPtr<IWICBitmapFrameEncode> target;
  ComPtr<IPropertyBag2> options;
  if (Failed(encoder->CreateNewFrame(target.ReleaseAndGetAddressOf(), options.ReleaseAndGetAddressOf()),
             "IWICBitmapEncoder::CreateNewFrame")) {
    return nullptr;
  }
  if (options) {
    PROPBAG2 quality{};
    quality.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT value{};
    value.vt = VT_R4;
    value.fltVal = kJpegQuality;
    options->Write(1, &quality, &value);  // an encoder without the option keeps its own quality
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (Failed(target->Initialize(options.Get()), "IWICBitmapFrameEncode::Initialize") ||
      Failed(target->SetSize(static_cast<UINT>(frame.width), static_cast<UINT>(frame.height)),
             "IWICBitmapFrameEncode::SetSize") ||
      Failed(target->SetPixelFormat(&format), "IWICBitmapFrameEncode::SetPixelFormat")) {
    return nullptr;
  }
  if (format != GUID_WICPixelFormat24bppBGR) {
    ReportFailure(FailureKind::RemoteEncode, "IWICBitmapFrameEncode::SetPixelFormat (not 24-bit BGR)", 0);
    return nullptr;
  }
  std::vector<uint8_t> strip;
  const auto height = static_cast<uint32_t>(frame.height);
  const auto stride = static_cast<UINT>(frame.width) * 3;
  for (uint32_t first = 0; first < height; first += kStripRows) {
    const uint32_t count = height - first < kStripRows ? height - first : kStripRows;
    StripToBgr(frame, first, count, strip);
    if (Failed(target->WritePixels(count, stride, static_cast<UINT>(strip.size()), strip.data()),
               "IWICBitmapFrameEncode::WritePixels")) {
      return nullptr;
    }
  }
  if (Failed(target->Commit(), "IWICBitmapFrameEncode::Commit") ||
      Failed(encoder->Commit(), "IWICBitmapEncoder::Commit")) {
    return nullptr;
  }
  HGLOBAL memory = nullptr;
  if (Failed(GetHGlobalFromStream(stream.Get(), &memory), "GetHGlobalFromStream")) return nullptr;
  STATSTG stat{};
  if (Failed(stream->Stat(&stat, STATFLAG_NONAME), "IStream::Stat")) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
  if (bytes == nullptr) return nullptr;
  auto file = std::make_shared<std::vector<uint8_t>>(bytes, bytes + stat.cbSize.QuadPart);
  GlobalUnlock(memory);
  return file;
}

}  // namespace

PictureEncoder::PictureEncoder(RemoteFeed& feed) : feed_(feed), thread_([this] { Run(); }) {}

PictureEncoder::~PictureEncoder() {
  inbox_.Lock()->stop = true;
  changed_.notify_all();
  thread_.join();
}

void PictureEncoder::Encode(const FrameInMemory& frame) {
  busy_.store(true, std::memory_order_release);
  inbox_.Lock()->frame = frame;
  changed_.notify_all();
}

void PictureEncoder::Run() {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ComPtr<IWICImagingFactory> factory;
  Failed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                          IID_PPV_ARGS(factory.ReleaseAndGetAddressOf())),
         "CoCreateInstance(WICImagingFactory)");
  for (;;) {
    std::optional<FrameInMemory> taken;
    {
      auto inbox = inbox_.Lock();
      inbox.Wait(changed_, [](const Inbox& in) { return in.stop || in.frame.has_value(); });
      taken.swap(inbox->frame);
    }
    if (!taken) break;  // stopped, with nothing left in hand
    const FrameInMemory& frame = *taken;
    if (factory) {
      if (auto file = EncodeJpeg(factory.Get(), frame)) {
        RemotePicture picture;
        picture.bytes = std::move(file);
        picture.width = frame.width;
        picture.height = frame.height;
        picture.composedAtNs = frame.composedAtNs;
        feed_.Publish(std::move(picture));
      }
    }
    busy_.store(false, std::memory_order_release);
  }
  factory.Reset();
  if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace orvik
