// Deciding whether a window's overlay runs its UI frame: the inputs compared field by field, the UI
// library's own signs of motion read from its context, and a fingerprint of what a frame drew.
#include "overlay/overlay_frame_reasons.h"

#include <algorithm>
#include <cstring>

#include "imgui.h"
#include "imgui_internal.h"
#include "overlay/toolbar.h"
#include "plugin/pointer_route.h"

namespace orvik {
namespace {

// Bit for bit, so that a NaN the game set counts as unchanged once it has been drawn.
bool Same(float a, float b) {
  uint32_t x = 0;
  uint32_t y = 0;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// The hover time after which the library opens a menu although the pointer moved towards another
// (its fallback for menus, fixed in the library).
constexpr float kMenuHoverOpenDelay = 0.30f;

// Mixes whole 64-bit words; the tail of a block goes in padded with zeros.
class Fingerprint {
 public:
  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size >= sizeof(uint64_t)) {
      uint64_t word = 0;
      std::memcpy(&word, bytes, sizeof word);
      Mix(word);
      bytes += sizeof word;
      size -= sizeof word;
    }
    if (size > 0) {
      uint64_t word = 0;
      std::memcpy(&word, bytes, size);
      Mix(word ^ (uint64_t{size} << 56));
    }
  }
  void Add(uint64_t value) { Mix(value); }
  uint64_t Value() const { return hash_; }

 private:
  void Mix(uint64_t word) {
    hash_ ^= word;
    hash_ *= 0x100000001B3ull;
    hash_ ^= hash_ >> 29;
  }
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace

OverlayInputs ReadOverlayInputs(const WindowState& state, int width, int height, uint32_t fontBuilds) {
  OverlayInputs in;
  in.width = width;
  in.height = height;
  in.dpi = state.dpi.load();
  in.mapRotation = state.mapRotation.load();
  in.followPlayer = state.followPlayer.load();
  in.syncRotation = state.syncRotation.load();
  in.cartwellInstalled = state.cartwellInstalled.load();
  uint32_t bit = 1;
#define ORVIK_SWITCH_BIT(name, command, label, field) \
  if (state.field.load()) in.switches |= bit;         \
  bit <<= 1;
  ORVIK_WINDOW_SWITCHES(ORVIK_SWITCH_BIT)
#undef ORVIK_SWITCH_BIT
  in.opacity = state.opacity.load();
  in.clickThroughHint = ClickThroughHintShowing(state);
  in.namesRevision = state.namesRevision.load();
  in.fontBuilds = fontBuilds;
  return in;
}

OverlayFrameReasons InputReasons(const OverlayInputs& drawn, const OverlayInputs& now) {
  OverlayFrameReasons reasons;
  reasons.textsChanged = drawn.namesRevision != now.namesRevision;
  reasons.settingsChanged = !Same(drawn.mapRotation, now.mapRotation) || drawn.followPlayer != now.followPlayer ||
                            drawn.syncRotation != now.syncRotation ||
                            drawn.cartwellInstalled != now.cartwellInstalled || drawn.switches != now.switches ||
                            drawn.opacity != now.opacity || drawn.clickThroughHint != now.clickThroughHint;
  reasons.sizeChanged = drawn.width != now.width || drawn.height != now.height || drawn.dpi != now.dpi;
  reasons.fontsChanged = drawn.fontBuilds != now.fontBuilds;
  return reasons;
}

bool OverlayInputPending(WindowState& state) { return PointerChangesWaiting(state); }

bool UiStillMoving(const ImGuiContext& context) {
  const ImGuiContext& g = context;
  if (g.OpenPopupStack.Size > 0 || g.ActiveId != 0) return true;
  if (g.HoveredId != 0) {
    const float longestDelay = std::max({g.Style.HoverDelayNormal, g.Style.HoverDelayShort,
                                         g.Style.HoverStationaryDelay, kMenuHoverOpenDelay}) +
                               g.IO.DeltaTime;
    if (g.HoveredIdTimer <= longestDelay || g.MouseStationaryTimer <= longestDelay) return true;
  }
  for (const ImGuiWindow* window : g.Windows) {
    if (!window->Active && !window->WasActive) continue;
    if (window->Appearing || window->HiddenFramesCanSkipItems > 0 || window->HiddenFramesCannotSkipItems > 0 ||
        window->HiddenFramesForRenderOnly > 0 || window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0) {
      return true;
    }
  }
  return false;
}

uint64_t DrawnFingerprint(const ImDrawData& drawData) {
  Fingerprint print;
  print.Add(static_cast<uint64_t>(drawData.CmdListsCount));
  for (int i = 0; i < drawData.CmdListsCount; ++i) {
    const ImDrawList& list = *drawData.CmdLists[i];
    for (const ImDrawCmd& command : list.CmdBuffer) {
      print.Add(&command.ClipRect, sizeof command.ClipRect);
      print.Add(reinterpret_cast<uint64_t>(command.TextureId));
      print.Add((uint64_t{command.VtxOffset} << 32) | command.IdxOffset);
      print.Add(command.ElemCount);
    }
    print.Add(list.VtxBuffer.Data, sizeof(ImDrawVert) * static_cast<std::size_t>(list.VtxBuffer.Size));
    print.Add(list.IdxBuffer.Data, sizeof(ImDrawIdx) * static_cast<std::size_t>(list.IdxBuffer.Size));
  }
  return print.Value();
}

}  // namespace orvik
