// The conditions on a window's frame apart from its timing, each once. A new reason to compose or not
// to compose a window belongs here, not in one of the paths that ask.
#include "frame_rule.h"

#include <algorithm>

namespace orvik {
namespace {

constexpr int64_t kNsPerSecond = 1000000000;

// The window can take a frame at all: open, not in a size or move loop (whose own frames the system
// draws), and not waiting to let its chain go.
bool CanTakeFrame(const WindowState& state) {
  return state.windowOpen.load() && !state.inSizeMove.load() && !state.swapChainReleasePending.load();
}

bool HasClientArea(const WindowState& state) { return state.clientWidth.load() > 0 && state.clientHeight.load() > 0; }

// A viewer of the window's remote view looks at its picture wherever the window is: minimised,
// hidden or off every monitor, the frame is drawn at the last client size the window had.
bool ViewersLook(WindowState& state) {
  return state.remote.Viewers() > 0 && state.pictureWidth.load() > 0 && state.pictureHeight.load() > 0;
}

}  // namespace

Onlooker WhoLooks(WindowState& state, SightProbe sight, int64_t now) {
  if (!CanTakeFrame(state)) return Onlooker::Nobody;
  if (HasClientArea(state) && sight(state, now)) return Onlooker::Player;
  return ViewersLook(state) ? Onlooker::ViewersOnly : Onlooker::Nobody;
}

int64_t WantedFrameIntervalNs(WindowState& state, Onlooker onlooker) {
  const int64_t own = FrameIntervalNs(state.mapFrameRate.load(), state.display.milliHz.load());
  if (onlooker != Onlooker::ViewersOnly) return own;
  const int32_t viewersRate = state.remote.FramesPerSecond();
  return viewersRate > 0 ? std::max(own, kNsPerSecond / viewersRate) : own;
}

}  // namespace orvik
