// When a window's frame is composed, decided in one place: the render event and the game's question
// both ask `FrameWanted` first, so a condition added there holds on every path.
#pragma once

#include <cstdint>
#include <optional>

#include "plugin/window_state.h"

namespace orvik {

// What only the platform can say of a window: whether it can be seen now (shown, not minimised, on a
// monitor, not cloaked). The Windows renderer's look also keeps the window's display rate up to date.
using SightProbe = bool (*)(WindowState& state, int64_t now);

// Who a frame is composed for: the player, who sees the window (and any viewers with them), or only
// the remote view's viewers, while the window itself cannot be seen.
enum class Onlooker { Nobody, Player, ViewersOnly };

// The window can take a frame at all: open, not in a size or move loop (whose own frames the system
// draws), and not waiting to let its chain go (render_seam.h: TryReleaseSwapChain). The one place
// these are asked: WhoLooks asks it first for the render event and the game's question alike.
bool CanTakeFrame(const WindowState& state);

// Who wants a frame of this window at `now`, whatever its timing: the window can take a frame
// (CanTakeFrame), and the player sees it (it has a client area and the platform says it can be seen)
// or a viewer of its remote view looks at it. The timing (the schedule or an answer given to the
// game, and the chain's latency object) is asked after this, by the render event and by the game's
// question alike.
Onlooker WhoLooks(WindowState& state, SightProbe sight, int64_t now);
inline bool FrameWanted(WindowState& state, SightProbe sight, int64_t now) {
  return WhoLooks(state, sight, now) != Onlooker::Nobody;
}

// The time from one composed frame to the next: the window's own rate while the player looks, the
// viewers' rate (never faster than the window's own) while only they do.
int64_t WantedFrameIntervalNs(WindowState& state, Onlooker onlooker);

// What the timing needs of the platform besides its look: its steady clock (nanoseconds) and a look at
// the flip chain's latency object.
struct FramePlatform {
  int64_t (*now)();
  SightProbe sight;
  SignalProbe takeSignal;
};

// The interval between the window's frames: its setting on the display it was last seen on.
int64_t WindowInterval(const WindowState& state);

// What became of a frame that was taken.
enum class FrameOutcome {
  NotComposed,    // nothing to show yet (no chain, no view, no device): the next event tries again
  StillDrawing,   // the chain's queue was full: not this time, the next event tries again
  PresentFailed,  // reported; nothing reached the screen, so the next event tries again
  Presented,
  DrawnUnshown,  // drawn into the window's own target for the remote view's viewers alone
};

// A render event that is composed: the time it stands for, the slot it took, and for whom.
struct FrameTicket {
  int64_t at = 0;
  FrameSlot slot;
  Onlooker onlooker = Onlooker::Player;
};

// Render thread, at each render event: the ticket when this event is composed (the frame is wanted,
// there is a texture to show, it is due by an answer given to the game or, when the game does not
// pace the window by its questions, by the schedule, and the chain's latency object lets it through);
// nothing otherwise. The oldest answer outstanding goes with the event either way.
std::optional<FrameTicket> TakeRenderFrame(WindowState& state, const FramePlatform& platform);

// Render thread, after a taken frame: a presented frame spends the latency signal; any other outcome
// gives its slot back, so that the next event is due again.
void FrameDone(WindowState& state, const FrameTicket& ticket, FrameOutcome outcome);

// The game's question: true when a frame is wanted, due by the schedule, fewer than two answers are
// outstanding and (for the first of them) the latency object lets a frame through. A true answer
// takes the slot and is honoured by one of the next render events.
bool AnswerFrameDue(WindowState& state, const FramePlatform& platform);

}  // namespace orvik
