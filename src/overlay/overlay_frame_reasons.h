// Whether a window's overlay must run its UI frame or may show what it drew last: what a frame takes
// in, compared with what the last UI frame took in, and what the UI library says is still moving.
#pragma once

#include <cstdint>

#include "plugin/window_state.h"

struct ImDrawData;
struct ImGuiContext;

namespace orvik {

// What a UI frame of the window reads, apart from the status line's text, which is compared on its
// own when its revision moved (a game may set the same line every frame), and the pointer, whose
// every change waits in the window's pointer ring until a UI frame takes it.
struct OverlayInputs {
  int width = -1;
  int height = -1;
  int32_t dpi = 0;
  // The map settings the controls show: the compass's needle, the follow highlight, the menu's tick
  // and which menus it holds.
  float mapRotation = 0.0f;
  bool followPlayer = false;
  bool syncRotation = false;
  bool cartwellInstalled = false;
  // The window's switches and opacity, which the "Window" menu ticks, and the click-through hint.
  uint32_t switches = 0;
  int32_t opacity = 0;
  bool clickThroughHint = false;
  uint32_t namesRevision = 0;
  uint32_t fontBuilds = 0;  // the shared atlas's builds, whose texture every window draws from
};

// Reads the window's inputs once for a frame, which then feeds exactly these to the UI.
OverlayInputs ReadOverlayInputs(const WindowState& state, int width, int height, uint32_t fontBuilds);

// Each reason on its own makes the overlay run its UI frame.
struct OverlayFrameReasons {
  bool inputPending = false;     // pointer changes wait to be fed to the UI, or the UI still holds some
  bool textsChanged = false;     // the status line's text or a name list
  bool settingsChanged = false;  // a map setting the controls show
  bool sizeChanged = false;      // client size or DPI
  bool fontsChanged = false;     // the atlas was built again: what was drawn used the old one
  bool stillMoving = false;      // the UI library is not at rest (see UiStillMoving)
  bool nothingKept = false;      // no drawing of the last UI frame is kept to show again
  bool Any() const {
    return inputPending || textsChanged || settingsChanged || sizeChanged || fontsChanged || stillMoving || nothingKept;
  }
};

// The reasons that differences between the last UI frame's inputs and this frame's give.
OverlayFrameReasons InputReasons(const OverlayInputs& drawn, const OverlayInputs& now);

// True while input waits that a UI frame would take: every source of input the overlay frame drains
// belongs here (today the pointer ring, and what the UI library took from it for later frames).
bool OverlayInputPending(WindowState& state);

// After a UI frame of `context`, true while running it again with the same inputs may draw something
// else: a popup or menu is open (menus open on hover timers), an item is held, an item is hovered for
// less than the library's longest hover delay, or a window is still being laid out or shown.
bool UiStillMoving(const ImGuiContext& context);

// A fingerprint of what a frame draws: two frames with the same one drew the same.
uint64_t DrawnFingerprint(const ImDrawData& drawData);

}  // namespace orvik
