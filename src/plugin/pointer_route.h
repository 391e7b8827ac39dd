// The window thread's routing of the mouse: each change goes to the overlay's pointer ring, and, when
// it is the game's, becomes a record in the game's queue; the decision is made here, once.
#pragma once

namespace orvik {

struct WindowState;

// A position in client pixels of the float window, and that client area's size at the moment.
struct PointerAt {
  float x = 0.0f;
  float y = 0.0f;
  int width = 0;
  int height = 0;
  bool EmptyClient() const { return width <= 0 || height <= 0; }
  // Not clamped: a captured mouse outside the window gives values below 0 or above 1.
  float NormalX() const { return x / static_cast<float>(width); }
  float NormalY() const { return y / static_cast<float>(height); }
};

enum class MouseButton { Left = 0, Right = 1 };

// What the window procedure does with the system's capture and leave notification after a change.
enum class PointerStep {
  Nothing,
  TrackLeave,            // ask for one leave notification (no button holds the pointer)
  TakeCapture,           // a press: the window keeps the pointer wherever it goes
  ReleaseOwnCapture,     // the last release without a client area: end the capture if still held
  ReleaseAndTrackLeave,  // the last release: end the capture and ask for a leave notification anew
  TrackLeaveAnew,        // the capture ended a press: ask anew, the old request may have gone with it
};

// Who gets what, decided from the overlay's last footprint (pointer_feed.h); only the game's changes
// are queued:
// - a press is the overlay's where its controls lie or while a popup is open, else the game's; and
//   the game's also while the game holds the other button, as the UI library then ignores it too;
// - a release, and a lost capture's release, belongs to whoever had its press;
// - a move or a wheel turn is the game's while it holds a button, the overlay's while only the
//   overlay does, and with no button down the overlay's where its controls lie.
// With an empty client area the overlay still hears every change, but only the wheel is queued,
// at 0,0. RouteMove and RouteButton say what the window procedure does next with the capture and
// the leave notification; it decides nothing of its own.
PointerStep RouteMove(WindowState& state, const PointerAt& at);
PointerStep RouteButton(WindowState& state, MouseButton button, bool down, const PointerAt& at);
void RouteWheel(WindowState& state, float notches, const PointerAt& at);
// The capture is gone and the releases will never come: every held button goes up, and the game
// gets the release of each press of its own where its last record was. TrackLeaveAnew when a
// button was held, else Nothing.
PointerStep RouteCaptureLoss(WindowState& state);
// The pointer left the window: with no button down the overlay stops seeing it, and the game gets
// nothing, as its last move already said where the pointer went; a drag with the capture keeps it.
void RoutePointerAway(WindowState& state);

// True while the overlay has pointer changes it has not taken yet: a reason to run its frame.
bool PointerChangesWaiting(WindowState& state);

}  // namespace orvik
