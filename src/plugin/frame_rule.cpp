// The conditions on a window's frame apart from its timing, each once. A new reason to compose or not
// to compose a window belongs here, not in one of the paths that ask.
#include "plugin/frame_rule.h"

#include <algorithm>

namespace orvik {
namespace {

constexpr int64_t kNsPerSecond = 1000000000;

bool HasClientArea(const WindowState& state) { return state.clientWidth.load() > 0 && state.clientHeight.load() > 0; }

// The player looks when the window has a client area, is not hidden by Show Map and the platform says
// it can be seen.
bool PlayerLooks(WindowState& state, SightProbe sight, int64_t now) {
  return HasClientArea(state) && state.shown.load() && sight(state, now);
}

// A viewer of the window's remote view looks at its picture wherever the window is: minimised,
// hidden or off every monitor, the frame is drawn at the last client size the window had.
bool ViewersLook(WindowState& state) {
  return state.remote.Viewers() > 0 && state.pictureWidth.load() > 0 && state.pictureHeight.load() > 0;
}

// A frame for the player goes through the chain's latency object; one drawn for the viewers alone
// never reaches the chain.
bool ChainTakesFrame(WindowState& state, Onlooker onlooker, SignalProbe takeSignal) {
  return onlooker != Onlooker::Player || PassLatencyGate(state.latencyGate, takeSignal);
}

}  // namespace

bool CanTakeFrame(const WindowState& state) {
  return state.windowOpen.load() && !state.inSizeMove.load() && !state.swapChainReleasePending.load();
}

Onlooker WhoLooks(WindowState& state, SightProbe sight, int64_t now) {
  if (!CanTakeFrame(state)) return Onlooker::Nobody;
  if (PlayerLooks(state, sight, now)) return Onlooker::Player;
  return ViewersLook(state) ? Onlooker::ViewersOnly : Onlooker::Nobody;
}

int64_t WindowInterval(const WindowState& state) {
  return FrameIntervalNs(state.mapFrameRate.load(), state.display.milliHz.load());
}

int64_t WantedFrameIntervalNs(WindowState& state, Onlooker onlooker) {
  const int64_t own = WindowInterval(state);
  if (onlooker != Onlooker::ViewersOnly) return own;
  const int32_t viewersRate = state.remote.FramesPerSecond();
  return viewersRate > 0 ? std::max(own, kNsPerSecond / viewersRate) : own;
}

std::optional<FrameTicket> TakeRenderFrame(WindowState& state, const FramePlatform& platform) {
  const int64_t now = platform.now();
  // Every condition first: an answer is no reason to compose a window nobody can see.
  const Onlooker onlooker = WhoLooks(state, platform.sight, now);
  const bool wanted = onlooker != Onlooker::Nobody && state.frameTexture.Peek() != nullptr;
  const int64_t interval = WantedFrameIntervalNs(state, onlooker);
  auto schedule = state.schedule.Lock();
  schedule->SawEvent(now, interval);
  const std::optional<FrameSlot> answer = schedule->TakeAnswer(now);
  const bool due = answer || (!schedule->PacedByAnswers(now) && schedule->IsDue(now));
  if (!wanted || !due || !ChainTakesFrame(state, onlooker, platform.takeSignal)) {
    // An answer whose event is refused (the window minimised meanwhile, the chain full) expires with it.
    if (answer) schedule->GiveBack(*answer);
    return std::nullopt;
  }
  return FrameTicket{now, answer ? *answer : schedule->Take(now, interval), onlooker};
}

void FrameDone(WindowState& state, const FrameTicket& ticket, FrameOutcome outcome) {
  if (outcome == FrameOutcome::Presented) {
    SpendLatencySignal(state.latencyGate);
    return;
  }
  if (outcome == FrameOutcome::DrawnUnshown) return;  // the viewers' frame keeps its slot
  state.schedule.Lock()->GiveBack(ticket.slot);
}

bool AnswerFrameDue(WindowState& state, const FramePlatform& platform) {
  const int64_t now = platform.now();
  const Onlooker onlooker = WhoLooks(state, platform.sight, now);
  if (onlooker == Onlooker::Nobody) return false;
  const int64_t interval = WantedFrameIntervalNs(state, onlooker);
  auto schedule = state.schedule.Lock();
  if (!schedule->MayAnswer(now)) return false;
  // The first answer takes the chain's signal for its event; a second one's event finds its own.
  if (schedule->Outstanding(now) == 0 && !ChainTakesFrame(state, onlooker, platform.takeSignal)) return false;
  schedule->Answer(now, interval);
  return true;
}

}  // namespace orvik
