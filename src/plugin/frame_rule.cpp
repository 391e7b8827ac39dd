// The conditions on a window's frame apart from its timing, each once. A new reason to compose or not
// to compose a window belongs here, not in one of the paths that ask.
#include "frame_rule.h"

namespace orvik {
namespace {

// The window can take a frame at all: open, with a client area, not in a size or move loop (whose
// own frames the system draws), and not waiting to let its chain go.
bool CanTakeFrame(const WindowState& state) {
  return state.windowOpen.load() && state.clientWidth.load() > 0 && state.clientHeight.load() > 0 &&
         !state.inSizeMove.load() && !state.swapChainReleasePending.load();
}

// Someone looks at the frame: the player, when the platform says the window can be seen. Another
// onlooker (a viewer of the window's remote view) is one more alternative here.
bool SomeoneLooks(WindowState& state, SightProbe sight, int64_t now) { return sight(state, now); }

}  // namespace

bool FrameWanted(WindowState& state, SightProbe sight, int64_t now) {
  return CanTakeFrame(state) && SomeoneLooks(state, sight, now);
}

}  // namespace orvik
