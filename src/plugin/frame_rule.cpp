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

// Someone looks at the frame: the player, when the window is not hidden by Show Map and the platform
// says it can be seen. Another onlooker (a viewer of the window's remote view) is one more
// alternative here.
bool SomeoneLooks(WindowState& state, SightProbe sight, int64_t now) { return state.shown.load() && sight(state, now); }

}  // namespace

bool FrameWanted(WindowState& state, SightProbe sight, int64_t now) {
  return CanTakeFrame(state) && SomeoneLooks(state, sight, now);
}

int64_t WindowInterval(const WindowState& state) {
  return FrameIntervalNs(state.mapFrameRate.load(), state.display.milliHz.load());
}

std::optional<FrameTicket> TakeRenderFrame(WindowState& state, const FramePlatform& platform) {
  const int64_t now = platform.now();
  // Every condition first: an answer is no reason to compose a window nobody can see.
  const bool wanted = FrameWanted(state, platform.sight, now) && state.frameTexture.Peek() != nullptr;
  const int64_t interval = WindowInterval(state);
  auto schedule = state.schedule.Lock();
  schedule->SawEvent(now, interval);
  const std::optional<FrameSlot> answer = schedule->TakeAnswer(now);
  const bool due = answer || (!schedule->PacedByAnswers(now) && schedule->IsDue(now));
  if (!wanted || !due || !PassLatencyGate(state.latencyGate, platform.takeSignal)) {
    // An answer whose event is refused (the window minimised meanwhile, the chain full) expires with it.
    if (answer) schedule->GiveBack(*answer);
    return std::nullopt;
  }
  return FrameTicket{now, answer ? *answer : schedule->Take(now, interval)};
}

void FrameDone(WindowState& state, const FrameTicket& ticket, FrameOutcome outcome) {
  if (outcome == FrameOutcome::Presented) {
    SpendLatencySignal(state.latencyGate);
    return;
  }
  state.schedule.Lock()->GiveBack(ticket.slot);
}

bool AnswerFrameDue(WindowState& state, const FramePlatform& platform) {
  const int64_t now = platform.now();
  if (!FrameWanted(state, platform.sight, now)) return false;
  const int64_t interval = WindowInterval(state);
  auto schedule = state.schedule.Lock();
  if (!schedule->MayAnswer(now)) return false;
  // The first answer takes the chain's signal for its event; a second one's event finds its own.
  if (schedule->Outstanding(now) == 0 && !PassLatencyGate(state.latencyGate, platform.takeSignal)) return false;
  schedule->Answer(now, interval);
  return true;
}

}  // namespace orvik
