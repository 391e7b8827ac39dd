// Routing the window's mouse, and each viewer's pointer, to the overlay's ring and the game's queue,
// with the ownership of every press kept in its source's track.
#include "plugin/pointer_route.h"

#include "plugin/window_events.h"
#include "plugin/window_state.h"

namespace orvik {
namespace {

bool& ButtonDown(PressTrack& track, MouseButton button) {
  return button == MouseButton::Left ? track.leftDown : track.rightDown;
}
bool& PressIsGames(PressTrack& track, MouseButton button) {
  return button == MouseButton::Left ? track.leftPressOnMap : track.rightPressOnMap;
}
MouseButton Other(MouseButton button) { return button == MouseButton::Left ? MouseButton::Right : MouseButton::Left; }

// The game holds `button`: it is down and its press was the game's.
bool GameHolds(PressTrack& track, MouseButton button) {
  return ButtonDown(track, button) && PressIsGames(track, button);
}
bool OverlayHolds(PressTrack& track, MouseButton button) {
  return ButtonDown(track, button) && !PressIsGames(track, button);
}

// True when a move or a wheel turn at (x, y) is the game's; `overlayTakes` is the footprint's answer there.
bool HoverIsGames(PressTrack& track, bool overlayTakes) {
  if (GameHolds(track, MouseButton::Left) || GameHolds(track, MouseButton::Right)) return true;
  if (OverlayHolds(track, MouseButton::Left) || OverlayHolds(track, MouseButton::Right)) return false;
  return !overlayTakes;
}

// Queues one of the game's mouse records. The overlay's never get this far: it reads its input from
// the ring, so a record of its own would only take a place in the game's queue.
void QueueMouseRecord(WindowState& state, PressTrack& track, InputEventKind kind, float x, float y) {
  track.lastX = x;
  track.lastY = y;
  PushEvent(state, InputEvent{static_cast<int32_t>(kind), x, y, 0.0f});
}

InputEventKind ButtonKind(MouseButton button, bool down) {
  if (button == MouseButton::Left) return down ? InputEventKind::LeftDown : InputEventKind::LeftUp;
  return down ? InputEventKind::RightDown : InputEventKind::RightUp;
}

PointerSource WindowMouse(WindowState& state) { return PointerSource{kWindowMouse, &state.pointer->mouse}; }

const PressTrack* TrackOf(WindowState& state, uint32_t id) {
  if (id == kWindowMouse) return &state.pointer->mouse;
  const RemoteSource* remote = state.remoteSources.Find(id);
  return remote != nullptr ? &remote->presses : nullptr;
}

// Whether this change of `source` reaches the overlay's ring, which it takes over when it presses,
// or when it moves with no button down while the ring's source holds none either. Called with the
// ring's lock held (`feed`).
bool FeedsOverlay(WindowState& state, PointerFeed& feed, PointerSource source, bool press) {
  uint32_t& follows = state.pointer->overlaySource;
  if (follows == source.id) return true;
  const PressTrack* current = TrackOf(state, follows);
  if (!press && (source.presses->AnyDown() || (current != nullptr && current->AnyDown()))) return false;
  for (int button = 0; button < PointerRing::kButtons; ++button) feed.ring.Button(button, false);
  follows = source.id;
  return true;
}

}  // namespace

CaptureStep RouteMove(WindowState& state, PointerSource source, const PointerAt& at) {
  PressTrack& track = *source.presses;
  bool overlayTakes = false;
  {
    auto feed = state.pointerFeed.Lock();
    overlayTakes = feed->footprint.Takes(at.x, at.y);
    if (FeedsOverlay(state, *feed, source, false)) {
      // With no button down, a move between two points where the overlay shows nothing changes
      // nothing it draws (the footprint covers every window it hit-tests, and all of the window
      // while a popup is open): it waits for the overlay's next frame instead of asking for one.
      const bool changesNothingShown =
          !track.AnyDown() && !overlayTakes && !feed->footprint.Takes(feed->ring.X(), feed->ring.Y());
      if (changesNothingShown) {
        feed->ring.MoveQuietly(at.x, at.y);
      } else {
        feed->ring.Move(at.x, at.y);
      }
    }
  }
  if (!at.EmptyClient() && HoverIsGames(track, overlayTakes)) {
    QueueMouseRecord(state, track, InputEventKind::MouseMove, at.NormalX(), at.NormalY());
  }
  // While a button holds the capture the pointer belongs to the window wherever it goes.
  return track.AnyDown() ? CaptureStep::Nothing : CaptureStep::TrackLeave;
}

CaptureStep RouteButton(WindowState& state, PointerSource source, MouseButton button, bool down, const PointerAt& at) {
  PressTrack& track = *source.presses;
  const bool wasDown = ButtonDown(track, button);
  ButtonDown(track, button) = down;
  bool overlayTakes = false;
  {
    auto feed = state.pointerFeed.Lock();
    if (FeedsOverlay(state, *feed, source, down)) {
      // Button messages carry the pointer's position; the overlay hit-tests the press there.
      feed->ring.Move(at.x, at.y);
      feed->ring.Button(static_cast<int>(button), down);
    }
    overlayTakes = feed->footprint.Takes(at.x, at.y);
  }
  bool& gameHasIt = PressIsGames(track, button);
  if (down) {
    // No record with an empty client area, so nothing for the game to wait a release for.
    gameHasIt = !at.EmptyClient() && (GameHolds(track, Other(button)) || !overlayTakes);
  } else if (!wasDown) {
    gameHasIt = false;  // a release with no press here: the game saw none to end
  }
  const bool games = gameHasIt;
  if (!down) gameHasIt = false;
  if (games && !at.EmptyClient()) {
    QueueMouseRecord(state, track, ButtonKind(button, down), at.NormalX(), at.NormalY());
  } else if (games && !down) {
    // The window lost its client area during the game's press: the release comes where the last
    // record was, as after a lost capture.
    QueueMouseRecord(state, track, ButtonKind(button, false), track.lastX, track.lastY);
  }
  const bool lastRelease = !down && !track.AnyDown();
  if (at.EmptyClient()) return lastRelease ? CaptureStep::ReleaseOwnCapture : CaptureStep::Nothing;
  if (down) return CaptureStep::TakeCapture;
  return lastRelease ? CaptureStep::ReleaseAndTrackLeave : CaptureStep::Nothing;
}

void RouteWheel(WindowState& state, PointerSource source, float notches, const PointerAt& at) {
  bool overlayTakes = false;
  {
    auto feed = state.pointerFeed.Lock();
    if (FeedsOverlay(state, *feed, source, false)) feed->ring.Wheel(notches);
    overlayTakes = feed->footprint.Takes(at.x, at.y);
  }
  InputEvent event{static_cast<int32_t>(InputEventKind::Wheel), 0.0f, 0.0f, notches};
  if (!at.EmptyClient()) {
    event.x = at.NormalX();
    event.y = at.NormalY();
  }
  if (HoverIsGames(*source.presses, overlayTakes)) PushEvent(state, event);  // also with an empty client area
}

CaptureStep RouteCaptureLoss(WindowState& state, PointerSource source) {
  PressTrack& track = *source.presses;
  // The overlay's buttons end as a system button's do when its capture goes: without a click. The UI
  // library clicks a button released under the pointer, so the pointer leaves before the releases.
  if (track.AnyDown() && state.pointer->overlaySource == source.id) {
    state.pointerFeed.Lock()->ring.Move(kPointerAway, kPointerAway);
  }
  bool anyHeld = false;
  for (MouseButton button : {MouseButton::Left, MouseButton::Right}) {
    const bool held = ButtonDown(track, button);
    ButtonDown(track, button) = false;
    bool& gameHasIt = PressIsGames(track, button);
    if (held) {
      if (state.pointer->overlaySource == source.id) {
        state.pointerFeed.Lock()->ring.Button(static_cast<int>(button), false);
      }
      if (gameHasIt) {
        QueueMouseRecord(state, track, ButtonKind(button, false), track.lastX, track.lastY);
      }
    }
    gameHasIt = false;
    anyHeld |= held;
  }
  return anyHeld ? CaptureStep::TrackLeaveAnew : CaptureStep::Nothing;
}

void RoutePointerAway(WindowState& state, PointerSource source) {
  if (source.presses->AnyDown() || state.pointer->overlaySource != source.id) return;
  state.pointerFeed.Lock()->ring.Move(kPointerAway, kPointerAway);
}

CaptureStep RouteMove(WindowState& state, const PointerAt& at) { return RouteMove(state, WindowMouse(state), at); }
CaptureStep RouteButton(WindowState& state, MouseButton button, bool down, const PointerAt& at) {
  return RouteButton(state, WindowMouse(state), button, down, at);
}
void RouteWheel(WindowState& state, float notches, const PointerAt& at) {
  RouteWheel(state, WindowMouse(state), notches, at);
}
CaptureStep RouteCaptureLoss(WindowState& state) { return RouteCaptureLoss(state, WindowMouse(state)); }
void RoutePointerAway(WindowState& state) { RoutePointerAway(state, WindowMouse(state)); }

bool PointerChangesWaiting(WindowState& state) {
  auto feed = state.pointerFeed.Lock();
  return !feed->ring.empty() || feed->overlayHoldsChanges;
}

}  // namespace orvik
