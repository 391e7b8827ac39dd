// Routing the window's mouse to the overlay's ring and the game's queue, with the ownership of every
// press kept beside the window thread's pointer track.
#include "plugin/pointer_route.h"

#include "plugin/window_events.h"
#include "plugin/window_state.h"

namespace orvik {
namespace {

std::atomic<bool>& ButtonDown(WindowState& state, MouseButton button) {
  return button == MouseButton::Left ? state.leftButtonDown : state.rightButtonDown;
}
bool& PressIsGames(WindowState& state, MouseButton button) {
  return button == MouseButton::Left ? state.pointer->leftPressOnMap : state.pointer->rightPressOnMap;
}
MouseButton Other(MouseButton button) { return button == MouseButton::Left ? MouseButton::Right : MouseButton::Left; }

// The game holds `button`: it is down and its press was the game's.
bool GameHolds(WindowState& state, MouseButton button) {
  return ButtonDown(state, button).load() && PressIsGames(state, button);
}
bool OverlayHolds(WindowState& state, MouseButton button) {
  return ButtonDown(state, button).load() && !PressIsGames(state, button);
}

bool AnyButtonDown(WindowState& state) { return state.leftButtonDown.load() || state.rightButtonDown.load(); }

// True when a move or a wheel turn at (x, y) is the game's; `overlayTakes` is the footprint's answer there.
bool HoverIsGames(WindowState& state, bool overlayTakes) {
  if (GameHolds(state, MouseButton::Left) || GameHolds(state, MouseButton::Right)) return true;
  if (OverlayHolds(state, MouseButton::Left) || OverlayHolds(state, MouseButton::Right)) return false;
  return !overlayTakes;
}

// Queues one of the game's mouse records. The overlay's never get this far: it reads its input from
// the ring, so a record of its own would only take a place in the game's queue.
void QueueMouseRecord(WindowState& state, InputEventKind kind, float x, float y) {
  state.pointer->lastX = x;
  state.pointer->lastY = y;
  PushEvent(state, InputEvent{static_cast<int32_t>(kind), x, y, 0.0f});
}

InputEventKind ButtonKind(MouseButton button, bool down) {
  if (button == MouseButton::Left) return down ? InputEventKind::LeftDown : InputEventKind::LeftUp;
  return down ? InputEventKind::RightDown : InputEventKind::RightUp;
}

}  // namespace

PointerStep RouteMove(WindowState& state, const PointerAt& at) {
  bool overlayTakes = false;
  {
    auto feed = state.pointerFeed.Lock();
    overlayTakes = feed->footprint.Takes(at.x, at.y);
    // With no button down, a move between two points where the overlay shows nothing changes
    // nothing it draws (the footprint covers every window it hit-tests, and all of the window
    // while a popup is open): it waits for the overlay's next frame instead of asking for one.
    const bool changesNothingShown =
        !AnyButtonDown(state) && !overlayTakes && !feed->footprint.Takes(feed->ring.X(), feed->ring.Y());
    if (changesNothingShown) {
      feed->ring.MoveQuietly(at.x, at.y);
    } else {
      feed->ring.Move(at.x, at.y);
    }
  }
  if (!at.EmptyClient() && HoverIsGames(state, overlayTakes)) {
    QueueMouseRecord(state, InputEventKind::MouseMove, at.NormalX(), at.NormalY());
  }
  // While a button holds the capture the pointer belongs to the window wherever it goes.
  return AnyButtonDown(state) ? PointerStep::Nothing : PointerStep::TrackLeave;
}

PointerStep RouteButton(WindowState& state, MouseButton button, bool down, const PointerAt& at) {
  const bool wasDown = ButtonDown(state, button).exchange(down);
  bool overlayTakes = false;
  {
    auto feed = state.pointerFeed.Lock();
    // Button messages carry the pointer's position; the overlay hit-tests the press there.
    feed->ring.Move(at.x, at.y);
    feed->ring.Button(static_cast<int>(button), down);
    overlayTakes = feed->footprint.Takes(at.x, at.y);
  }
  bool& gameHasIt = PressIsGames(state, button);
  if (down) {
    // No record with an empty client area, so nothing for the game to wait a release for.
    gameHasIt = !at.EmptyClient() && (GameHolds(state, Other(button)) || !overlayTakes);
  } else if (!wasDown) {
    gameHasIt = false;  // a release with no press here: the game saw none to end
  }
  const bool games = gameHasIt;
  if (!down) gameHasIt = false;
  if (games && !at.EmptyClient()) {
    QueueMouseRecord(state, ButtonKind(button, down), at.NormalX(), at.NormalY());
  } else if (games && !down) {
    // The window lost its client area during the game's press: the release comes where the last
    // record was, as after a lost capture.
    QueueMouseRecord(state, ButtonKind(button, false), state.pointer->lastX, state.pointer->lastY);
  }
  // Only the last release ends the capture: a drag with the other button goes on outside. Without a
  // client area no press takes it, but one taken before still ends.
  if (at.EmptyClient()) return !down && !AnyButtonDown(state) ? PointerStep::ReleaseOwnCapture : PointerStep::Nothing;
  if (down) return PointerStep::TakeCapture;
  return AnyButtonDown(state) ? PointerStep::Nothing : PointerStep::ReleaseAndTrackLeave;
}

void RouteWheel(WindowState& state, float notches, const PointerAt& at) {
  bool overlayTakes = false;
  {
    auto feed = state.pointerFeed.Lock();
    feed->ring.Wheel(notches);
    overlayTakes = feed->footprint.Takes(at.x, at.y);
  }
  InputEvent event{static_cast<int32_t>(InputEventKind::Wheel), 0.0f, 0.0f, notches};
  if (!at.EmptyClient()) {
    event.x = at.NormalX();
    event.y = at.NormalY();
  }
  if (HoverIsGames(state, overlayTakes)) PushEvent(state, event);  // also with an empty client area
}

PointerStep RouteCaptureLoss(WindowState& state) {
  bool anyHeld = false;
  for (MouseButton button : {MouseButton::Left, MouseButton::Right}) {
    const bool held = ButtonDown(state, button).exchange(false);
    bool& gameHasIt = PressIsGames(state, button);
    if (held) {
      state.pointerFeed.Lock()->ring.Button(static_cast<int>(button), false);
      if (gameHasIt) {
        QueueMouseRecord(state, ButtonKind(button, false), state.pointer->lastX, state.pointer->lastY);
      }
    }
    gameHasIt = false;
    anyHeld |= held;
  }
  return anyHeld ? PointerStep::TrackLeaveAnew : PointerStep::Nothing;
}

void RoutePointerAway(WindowState& state) {
  if (AnyButtonDown(state)) return;  // a drag with the capture keeps its pointer
  state.pointerFeed.Lock()->ring.Move(kPointerAway, kPointerAway);
}

bool PointerChangesWaiting(WindowState& state) {
  auto feed = state.pointerFeed.Lock();
  return !feed->ring.empty() || feed->overlayHoldsChanges;
}

}  // namespace orvik
