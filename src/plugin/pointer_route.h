// The window thread's routing of the mouse: each change goes to the overlay's pointer ring, and, when
// it is the game's, becomes a record in the game's queue; the decision is made here, once.
#pragma once

#include <cstdint>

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

// Who holds which press of one source of pointer input, and where its last record was.
struct PressTrack {
  // Normalised position of the last mouse record queued, where a press cut short is released.
  float lastX = 0.0f;
  float lastY = 0.0f;
  bool leftDown = false;
  bool rightDown = false;
  // The press was the game's (it lay outside the overlay's footprint), so the game gets its moves
  // and waits for its release wherever that happens; a press that is not the game's is the overlay's.
  bool leftPressOnMap = false;
  bool rightPressOnMap = false;
  bool AnyDown() const { return leftDown || rightDown; }
};

// One source of pointer input: the window's own mouse (0, its track in the record's `pointer`) or
// a viewer of the remote view, each with a press track of its own.
struct PointerSource {
  uint32_t id = 0;
  PressTrack* presses = nullptr;
};
inline constexpr uint32_t kWindowMouse = 0;

// What the window procedure does next with the system's capture and its leave notification, after a
// change of the window's own mouse; a viewer of the remote view has neither and lets it go.
enum class CaptureStep {
  Nothing,
  TrackLeave,            // ask for one leave notification (no button holds the pointer)
  TakeCapture,           // a press: the window keeps the pointer wherever it goes
  ReleaseOwnCapture,     // the last release without a client area: end the capture if still held
  ReleaseAndTrackLeave,  // the last release: end the capture and ask for a leave notification anew
  TrackLeaveAnew,        // a lost capture ended a press: ask anew, the old request may have gone with it
};

// Who gets what, decided from the overlay's last footprint (pointer_feed.h):
// - a press is the overlay's where its controls lie or while a popup is open, else the game's; and
//   the game's also while the game holds the other button, as the UI library then ignores it too;
// - a release, and a lost capture's release, belongs to whoever had its press;
// - a move or a wheel turn is the game's while it holds a button, the overlay's while only the
//   overlay does, and with no button down the overlay's where its controls lie.
// With an empty client area the overlay still hears every change, but only the wheel is queued,
// at 0,0.
// Each source is routed alone (a press is released by its own source), but the overlay's ring has
// one pointer: it follows the source that pressed last, or one that moves with no button down while
// the ring's source holds none either. Taking the ring over lets go of the buttons it held.
// The calls without a source are the window's own mouse. A move and a button say what becomes of
// the capture and the leave notification: only the last release ends the capture, so a drag with
// the other button goes on outside; while a button holds it no leave is asked for; without a client
// area no press takes it, but one taken before still ends.
CaptureStep RouteMove(WindowState& state, PointerSource source, const PointerAt& at);
CaptureStep RouteButton(WindowState& state, PointerSource source, MouseButton button, bool down, const PointerAt& at);
void RouteWheel(WindowState& state, PointerSource source, float notches, const PointerAt& at);
CaptureStep RouteMove(WindowState& state, const PointerAt& at);
CaptureStep RouteButton(WindowState& state, MouseButton button, bool down, const PointerAt& at);
void RouteWheel(WindowState& state, float notches, const PointerAt& at);
// The capture is gone and the releases will never come: every held button goes up, and the game
// gets the release of each press of its own where its last record was. TrackLeaveAnew when a
// button was held, else Nothing.
CaptureStep RouteCaptureLoss(WindowState& state, PointerSource source);
CaptureStep RouteCaptureLoss(WindowState& state);
// The pointer left the window: with no button down the overlay stops seeing it (when it followed
// this source), and the game gets nothing, as its last move already said where the pointer went;
// a drag that holds the capture keeps its pointer.
void RoutePointerAway(WindowState& state, PointerSource source);
void RoutePointerAway(WindowState& state);

// True while the overlay has pointer changes it has not taken yet: a reason to run its frame.
bool PointerChangesWaiting(WindowState& state);

}  // namespace orvik
