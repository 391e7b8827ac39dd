// Shared helpers of the compositor test programs: window_host_fixture.h's windows driven through the
// engine stand-in, textures of 4 x 4 coloured blocks, and reading the shown image back from the X screen.
#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine_host.h"
#include "gtest_windows.h"
#include "lab_agent.h"
#include "overlay/overlay_metrics.h"
#include "settings_file.h"
#include "test_textures.h"
#include "window_host_fixture.h"

namespace fixture {

using Microsoft::WRL::ComPtr;
using orvik::host::EngineHost;

// The program's one engine, started at first use and kept (never destroyed) for every case.
inline EngineHost& Host() {
  static EngineHost* host = [] {
    auto* h = new EngineHost();
    if (!h->Start()) std::printf("  the engine stand-in did not start\n");
    return h;
  }();
  return *host;
}

// --- the overlay's fonts -------------------------------------------------------------------------------

// The overlay reads its fonts when it is built: a device shutdown makes the next frame build it again.
inline void RebuildOverlay() { Host().SendDeviceEvent(kUnityGfxDeviceEventShutdown); }

// Moves a system font file out of the way (hide) or back, as if it were not installed.
inline bool HideFont(const wchar_t* name, bool hide) {
  const std::wstring on = std::wstring(L"C:\\Windows\\Fonts\\") + name + L".ttf";
  const std::wstring off = std::wstring(L"C:\\Windows\\Fonts\\") + name + L".off";
  return hide ? MoveFileW(on.c_str(), off.c_str()) != 0 : MoveFileW(off.c_str(), on.c_str()) != 0;
}

// --- windows -----------------------------------------------------------------------------------------

// A window opened through the engine stand-in is the same pair of windows with its id.
using PluginWindow = OpenedWindow;

// Opens a further plugin window to the right of `beside`, so that neither covers the other on the
// screen and each can be read back on its own.
inline PluginWindow OpenWindowBeside(EngineHost& host, const PluginWindow& beside, const std::wstring& caption,
                                     int width, int height) {
  ForgetSavedPlacement();
  PluginWindow window = OpenWindow(host.Api(), caption, width, height, OpenUntil::SizeReported);
  RECT first{};
  GetWindowRect(beside.frame, &first);
  SetWindowPos(window.frame, HWND_TOP, first.right + 20, first.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  lab::PumpMessages(150);
  return window;
}

// The client size the plugin reports for the window (ORVIK_GetWindowSize).
inline SIZE ReportedSize(const EngineHost& host, const PluginWindow& window) {
  int32_t w = 0, h = 0;
  host.Api().getWindowSize(window.id, &w, &h);
  return SIZE{w, h};
}

// Resizes the float window's client area to w x h and waits until the plugin has seen it.
inline ::testing::AssertionResult ResizeClient(const EngineHost& host, const PluginWindow& window, int w, int h) {
  RequestClientSize(window.frame, w, h);
  return lab::WaitUntil(
      [&] {
        const SIZE size = ReportedSize(host, window);
        return size.cx == w && size.cy == h;
      },
      3000);
}

// --- textures of 4 x 4 blocks ----------------------------------------------------------------------

constexpr int kBlocks = 4;
constexpr int kBlockTexels = 8;
constexpr int kTextureSize = kBlocks * kBlockTexels;

// Channel levels that are exact in every format used here: 0.25, 0.5, 0.75 and 1.
constexpr float kLevels[kBlocks] = {0.25f, 0.5f, 0.75f, 1.0f};

struct Rgb {
  float r, g, b;
};
// Block (i, j), column i from the left and row j from the top: red says the column, green the row.
inline Rgb BlockColour(int i, int j) { return Rgb{kLevels[i], kLevels[j], 0.5f}; }

inline uint8_t Unorm8(float v) { return static_cast<uint8_t>(std::lround(v * 255.0f)); }
inline uint32_t ToScreen(const Rgb& c) {
  return (uint32_t(Unorm8(c.r)) << 16) | (uint32_t(Unorm8(c.g)) << 8) | Unorm8(c.b);
}

enum class TexelLayout { Rgba8, Bgra8, Rgba16Float };

inline uint16_t Half(float v) {
  // The levels used here are 0 or powers of two times 1, 1.5: exact in half precision.
  if (v == 0.0f) return 0;
  int exponent = 0;
  const float mantissa = std::frexp(v, &exponent);  // v = mantissa * 2^exponent, mantissa in [0.5, 1)
  const int biased = exponent - 1 + 15;
  const int fraction = static_cast<int>((mantissa * 2.0f - 1.0f) * 1024.0f);
  return static_cast<uint16_t>((biased << 10) | fraction);
}

// The block texture's texels in a layout; the row pitch is returned in `pitch`.
inline std::vector<uint8_t> BlockTexels(TexelLayout layout, UINT& pitch) {
  const int bytes = layout == TexelLayout::Rgba16Float ? 8 : 4;
  pitch = kTextureSize * bytes;
  std::vector<uint8_t> texels(static_cast<size_t>(pitch) * kTextureSize);
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      const Rgb c = BlockColour(x / kBlockTexels, y / kBlockTexels);
      uint8_t* p = &texels[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytes];
      if (layout == TexelLayout::Rgba8) {
        p[0] = Unorm8(c.r), p[1] = Unorm8(c.g), p[2] = Unorm8(c.b), p[3] = 255;
      } else if (layout == TexelLayout::Bgra8) {
        p[0] = Unorm8(c.b), p[1] = Unorm8(c.g), p[2] = Unorm8(c.r), p[3] = 255;
      } else {
        const uint16_t half[4] = {Half(c.r), Half(c.g), Half(c.b), Half(1.0f)};
        for (int k = 0; k < 4; ++k) p[2 * k] = uint8_t(half[k] & 0xFF), p[2 * k + 1] = uint8_t(half[k] >> 8);
      }
    }
  }
  return texels;
}

inline ComPtr<ID3D11Texture2D> BlockTexture(const EngineHost& host, DXGI_FORMAT format, TexelLayout layout) {
  UINT pitch = 0;
  const std::vector<uint8_t> texels = BlockTexels(layout, pitch);
  return host.CreateTexture(format, kTextureSize, kTextureSize, texels.data(), pitch);
}

// The block texture as a multisampled render target `side` texels a side, drawn by a pixel shader on
// the engine's render thread (the levels are (block + 1) / 4, as kLevels has them); null when the
// device cannot make it.
inline ComPtr<ID3D11Texture2D> MultisampledBlockTexture(EngineHost& host, DXGI_FORMAT format, DXGI_FORMAT viewFormat,
                                                        UINT side, UINT samples) {
  char shader[256];
  std::snprintf(shader, sizeof shader,
                "float4 main(float4 p : SV_Position) : SV_Target {\n"
                "  float2 block = floor(p.xy / %u.0);\n"
                "  return float4((block + 1.0) * 0.25, 0.5, 1.0);\n"
                "}\n",
                side / kBlocks);
  ComPtr<ID3D11Texture2D> texture;
  host.Render().Run([&] {
    texture = textures::Multisampled(host.Device(), host.Context(), format, viewFormat, side, samples, shader);
  });
  return texture;
}

inline ComPtr<ID3D11Texture2D> SolidTexture(const EngineHost& host, uint32_t rgb) {
  return textures::Solid(host.Device(), rgb);
}

struct UvRect {
  float u0, v0, u1, v1;
};

// --- what the screen should show -------------------------------------------------------------------

// The overlay's toolbar (the bottom rows) and compass (lower right, above the toolbar) cover parts of
// the map; their sizes at 96 DPI, as the lab's screen has it, are the overlay's own.
inline bool UnderOverlay(int x, int y, int w, int h) {
  const orvik::OverlayMetrics metrics;
  const int toolbar = static_cast<int>(metrics.ToolbarHeight());
  const int compass = static_cast<int>(metrics.CompassSize());
  const int gap = static_cast<int>(metrics.CompassGap());
  const int margin = 4;
  if (y >= h - toolbar - margin) return true;
  const int right = w - gap, bottom = h - toolbar - gap;
  if (h > static_cast<int>(metrics.CompassLeastHeight()) && x >= right - compass - margin && x < right + margin &&
      y >= bottom - compass - margin && y < bottom + margin) {
    return true;
  }
  return false;
}

// The block a texture coordinate falls in, clamped like the blit's sampler; -1 near a block edge,
// where filtering mixes two blocks.
inline int BlockAt(float t) {
  const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  const float blocks = clamped * kBlocks;
  const float nearestEdge = std::round(blocks);
  if (nearestEdge > 0 && nearestEdge < kBlocks && std::fabs(blocks - nearestEdge) < 0.2f) return -1;
  const int block = static_cast<int>(blocks);
  return block >= kBlocks ? kBlocks - 1 : block;
}

// The colour the window must show at client pixel (x, y) for a block texture shown with `uv`;
// false when the point is not a fair sample (block edge, overlay).
inline bool ExpectedAt(const UvRect& uv, int x, int y, int w, int h, const std::function<Rgb(Rgb)>& transform,
                       uint32_t& expected) {
  if (UnderOverlay(x, y, w, h)) return false;
  const float u = uv.u0 + (uv.u1 - uv.u0) * (x + 0.5f) / w;
  const float v = uv.v0 + (uv.v1 - uv.v0) * (y + 0.5f) / h;
  const int i = BlockAt(u), j = BlockAt(v);
  if (i < 0 || j < 0) return false;
  expected = ToScreen(transform ? transform(BlockColour(i, j)) : BlockColour(i, j));
  return true;
}

inline bool ShotOfClient(const PluginWindow& window, lab::Image& shot) {
  RECT client{};
  GetClientRect(window.content, &client);
  const POINT origin = lab::ClientOrigin(window.content);
  return lab::Screenshot(origin.x, origin.y, client.right, client.bottom, shot);
}

// Sample points: a grid over the client area plus the four corners, two pixels in.
inline std::vector<POINT> SamplePoints(int w, int h) {
  std::vector<POINT> points;
  const int steps = 12;
  for (int a = 0; a < steps; ++a) {
    for (int b = 0; b < steps; ++b) points.push_back({(2 * a + 1) * w / (2 * steps), (2 * b + 1) * h / (2 * steps)});
  }
  for (POINT corner : {POINT{2, 2}, POINT{w - 3, 2}, POINT{2, h - 3}, POINT{w - 3, h - 3}}) points.push_back(corner);
  return points;
}

// Waits up to `ms` for the window to show the block texture through `uv`; prints the first
// mismatches when it never does.
inline bool ShowsBlocks(const PluginWindow& window, const UvRect& uv, const std::function<Rgb(Rgb)>& transform = {},
                        DWORD ms = lab::kReachesScreenMs) {
  const DWORD start = GetTickCount();
  std::vector<std::string> mismatches;
  for (;;) {
    mismatches.clear();
    lab::Image shot;
    if (!ShotOfClient(window, shot)) {
      mismatches.push_back("no screenshot");
    } else {
      int checked = 0;
      for (const POINT& p : SamplePoints(shot.width, shot.height)) {
        uint32_t expected = 0;
        if (!ExpectedAt(uv, p.x, p.y, shot.width, shot.height, transform, expected)) continue;
        ++checked;
        const uint32_t got = shot.At(p.x, p.y);
        if (!lab::ColourNear(got, expected, 8)) {
          char line[96];
          std::snprintf(line, sizeof line, "(%ld,%ld) is %06X, expected %06X", p.x, p.y, got, expected);
          mismatches.push_back(line);
        }
      }
      if (checked < 16) mismatches.push_back("too few sample points");
    }
    if (mismatches.empty()) return true;
    if (GetTickCount() - start > ms) break;
    lab::PumpMessages(100);
  }
  std::printf("  %zu mismatches, e.g.:\n", mismatches.size());
  for (size_t k = 0; k < mismatches.size() && k < 6; ++k) std::printf("    %s\n", mismatches[k].c_str());
  return false;
}

// The share of fair sample points (not under the overlay) that show `rgb`.
inline double ShareShowing(const PluginWindow& window, uint32_t rgb) {
  lab::Image shot;
  if (!ShotOfClient(window, shot)) return -1.0;
  int fair = 0, showing = 0;
  for (const POINT& p : SamplePoints(shot.width, shot.height)) {
    if (UnderOverlay(p.x, p.y, shot.width, shot.height)) continue;
    ++fair;
    if (lab::ColourNear(shot.At(p.x, p.y), rgb, 8)) ++showing;
  }
  return fair > 0 ? double(showing) / fair : -1.0;
}

// Waits up to `ms` until every fair sample point shows `rgb`.
inline bool ShowsSolid(const PluginWindow& window, uint32_t rgb, DWORD ms = lab::kReachesScreenMs) {
  const DWORD start = GetTickCount();
  double share = 0;
  while ((share = ShareShowing(window, rgb)) < 1.0) {
    if (GetTickCount() - start > ms) {
      std::printf("  only %.0f%% of the window shows %06X\n", share * 100, rgb);
      return false;
    }
    lab::PumpMessages(100);
  }
  return true;
}

// Every fair sample point shows `rgb`, and keeps showing it for as long as ShowsSolid would wait for a
// frame to arrive: the check that no frame is presented.
inline bool KeepsShowing(const PluginWindow& window, uint32_t rgb) {
  if (!ShowsSolid(window, rgb)) return false;
  const bool kept = lab::HoldsFor([&] { return ShareShowing(window, rgb) >= 1.0; }, lab::kReachesScreenMs);
  if (!kept) std::printf("  %06X was painted over after %lu ms\n", rgb, lab::kReachesScreenMs);
  return kept;
}

// Paints the content window's client area with GDI until the paint shows, so that what shows next
// has been presented.
inline ::testing::AssertionResult PaintOver(const PluginWindow& window, uint32_t rgb) {
  // The window thread first finishes the paints a resize left pending, or they would paint over this.
  RedrawWindow(window.frame, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  lab::WaitUntil(
      [&] { return !GetUpdateRect(window.frame, nullptr, FALSE) && !GetUpdateRect(window.content, nullptr, FALSE); },
      lab::kReachesScreenMs);
  // Right after a resize Wine may still rebuild the window's X side and drop a paint: paint again
  // until one stays on the screen.
  return lab::WaitUntil(
      [&] {
        HDC dc = GetDC(window.content);
        RECT client{};
        GetClientRect(window.content, &client);
        HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        ReleaseDC(window.content, dc);
        GdiFlush();
        return lab::WaitUntil([&] { return ShareShowing(window, rgb) >= 1.0; }, 300);
      },
      lab::kReachesScreenMs);
}

// --- the draw work of a render event ---------------------------------------------------------------

// What one render event drew on the engine's context, counted by the device itself.
struct DrawWork {
  bool counted = false;  // false when the device cannot count
  UINT64 vertices = 0;   // vertex shader invocations
  UINT64 pixels = 0;     // pixel shader invocations
};

// Issues one render event of `id` between the two ends of a pipeline statistics query; `before` and
// `after` run on the engine's context outside the query (a query is no part of the pipeline state).
inline DrawWork RenderEventWork(EngineHost& host, int32_t id, const orvik::host::ContextHook& before = {},
                                const orvik::host::ContextHook& after = {}) {
  DrawWork work;
  D3D11_QUERY_DESC desc{D3D11_QUERY_PIPELINE_STATISTICS, 0};
  ComPtr<ID3D11Query> query;
  if (FAILED(host.Device()->CreateQuery(&desc, query.ReleaseAndGetAddressOf()))) return work;
  host.RenderEvent(
      id,
      [&](ID3D11DeviceContext* context) {
        if (before) before(context);
        context->Begin(query.Get());
      },
      [&](ID3D11DeviceContext* context) {
        context->End(query.Get());
        if (after) after(context);
      });
  host.Render().Run([&] {
    D3D11_QUERY_DATA_PIPELINE_STATISTICS statistics{};
    const bool ready =
        lab::WaitUntil([&] { return host.Context()->GetData(query.Get(), &statistics, sizeof statistics, 0) == S_OK; },
                       lab::kReachesScreenMs);
    if (!ready) return;
    work.counted = true;
    work.vertices = statistics.VSInvocations;
    work.pixels = statistics.PSInvocations;
  });
  return work;
}

}  // namespace fixture
