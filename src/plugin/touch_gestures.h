// The rule that turns touch contacts into what the game already understands: one finger stays the
// system's mouse; two fingers pinch (wheel records at their centre) and twist (map rotation).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "plugin/input_event.h"
#include "plugin/unscaled_dpi.h"

namespace orvik {

// One contact of a pointer frame, in client pixels.
struct TouchContact {
  uint32_t id = 0;
  float x = 0.0f;
  float y = 0.0f;
  bool inContact = true;  // false in the frame in which it lifts
};

// All contacts of one touch device at one moment. The system hands every contact its own message
// with the same frame, so a frame may arrive more than once.
struct TouchFrame {
  uint32_t frameId = 0;
  std::vector<TouchContact> contacts;
};

// What the rule needs to know of the window at the moment.
struct TouchView {
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  int32_t dpi = kUnscaledDpi;
  float mapRotation = 0.0f;  // where a twist starts from
};

struct GestureOutput {
  // One finger: the system's own mouse input from touch goes on (taps click, drags drag).
  bool passToSystem = false;
  // A second finger landed while the first one pressed the mouse: that press ends now.
  bool endMousePress = false;
  // Wheel records of a pinch, at the centre between the fingers (normalised as wheel records are).
  std::vector<InputEvent> wheel;
  // A twist's new map rotation, in degrees within [0, 360).
  std::optional<float> rotation;
};

// Pinch: one wheel notch for each kPinchPixelsPerNotch (at 96 DPI) the fingers spread apart; closer
// together is the other way. Changes smaller than the jitter thresholds give nothing (they are kept,
// not lost, so a slow pinch still counts in full once it passes them).
inline constexpr float kPinchPixelsPerNotch = 48.0f;
inline constexpr float kPinchJitterPixels = 3.0f;
inline constexpr float kTwistJitterDegrees = 1.5f;

// One per window, fed by that window's thread only.
class TouchGestures {
 public:
  GestureOutput OnFrame(const TouchFrame& frame, const TouchView& view);
  // The window's mouse press that the system made from a finger, which may come after the frames of
  // that finger's landing and of the next finger's. True when it belongs to a finger a gesture has
  // taken over since: the window ends it at once (one that came before ends with the capture).
  bool EndsPromotedPress();

 private:
  enum class Mode { Idle, Mouse, Gesture, Spent };
  void StartPair(const TouchView& view);
  void Follow(const TouchView& view, GestureOutput& out);
  const TouchContact* Find(uint32_t id) const;

  Mode mode_ = Mode::Idle;
  bool promotedPressCame_ = false;   // the one finger's press has reached the window
  bool takenOverPressOwed_ = false;  // a gesture took the one finger over before its press came
  bool haveFrame_ = false;
  uint32_t lastFrameId_ = 0;
  std::vector<TouchContact> down_;  // in landing order, with their latest positions
  // The pair that makes the gesture, and where its pinch and twist were last reported from.
  uint32_t first_ = 0;
  uint32_t second_ = 0;
  float reportedDistance_ = 0.0f;
  float previousAngle_ = 0.0f;  // the pair's direction in the last frame, in degrees
  float turned_ = 0.0f;         // turned since the pair started, unwrapped
  float reportedTurn_ = 0.0f;
  float startRotation_ = 0.0f;
};

}  // namespace orvik
