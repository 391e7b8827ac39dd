// The touch rule. Fingers are kept in landing order; the first two still down make the gesture, and
// a pair that loses a finger hands over to the next two without a jump, or ends until all lift.
#include "plugin/touch_gestures.h"

#include <algorithm>
#include <cmath>

#include "plugin/unscaled_dpi.h"

namespace orvik {
namespace {

constexpr float kDegreesPerRadian = 57.29577951308232f;

float Distance(const TouchContact& a, const TouchContact& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Clockwise on the screen (y grows downwards), as the compass counts bearings.
float Direction(const TouchContact& a, const TouchContact& b) {
  return std::atan2(b.y - a.y, b.x - a.x) * kDegreesPerRadian;
}

float WrapHalfTurn(float degrees) {
  float wrapped = std::fmod(degrees + 180.0f, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  return wrapped - 180.0f;
}

float WrapTurn(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

float Scale(const TouchView& view) {
  return static_cast<float>(std::max(view.dpi, 1)) / static_cast<float>(kUnscaledDpi);
}

}  // namespace

const TouchContact* TouchGestures::Find(uint32_t id) const {
  auto found = std::find_if(down_.begin(), down_.end(), [id](const TouchContact& c) { return c.id == id; });
  return found != down_.end() ? &*found : nullptr;
}

GestureOutput TouchGestures::OnFrame(const TouchFrame& frame, const TouchView& view) {
  GestureOutput out;
  if (haveFrame_ && frame.frameId == lastFrameId_) {
    out.passToSystem = mode_ == Mode::Mouse;  // the same frame again, for another of its contacts
    return out;
  }
  haveFrame_ = true;
  lastFrameId_ = frame.frameId;

  // Lifted contacts go, the others take their new places, new ones join at the end.
  std::vector<TouchContact> stillDown;
  for (const TouchContact& known : down_) {
    auto now = std::find_if(frame.contacts.begin(), frame.contacts.end(),
                            [&](const TouchContact& c) { return c.id == known.id; });
    if (now != frame.contacts.end() && now->inContact) stillDown.push_back(*now);
  }
  for (const TouchContact& c : frame.contacts) {
    const bool known =
        std::any_of(stillDown.begin(), stillDown.end(), [&](const TouchContact& d) { return d.id == c.id; });
    if (c.inContact && !known) stillDown.push_back(c);
  }
  down_ = std::move(stillDown);

  const Mode before = mode_;
  if (down_.empty()) {
    mode_ = Mode::Idle;
    out.passToSystem = before == Mode::Mouse;  // the lift ends the system's press
    return out;
  }
  switch (before) {
    case Mode::Idle:
    case Mode::Mouse:
      if (down_.size() == 1) {
        if (before == Mode::Idle) {  // a new finger: its own press is still to come
          promotedPressCame_ = false;
          takenOverPressOwed_ = false;
        }
        mode_ = Mode::Mouse;
        out.passToSystem = true;
        break;
      }
      out.endMousePress = before == Mode::Mouse;
      takenOverPressOwed_ = before == Mode::Mouse && !promotedPressCame_;
      StartPair(view);
      break;
    case Mode::Gesture:
      if (Find(first_) != nullptr && Find(second_) != nullptr) {
        Follow(view, out);
      } else if (down_.size() >= 2) {
        StartPair(view);
      } else {
        mode_ = Mode::Spent;  // the last finger does nothing until it lifts too
      }
      break;
    case Mode::Spent:
      if (down_.size() >= 2) StartPair(view);
      break;
  }
  return out;
}

bool TouchGestures::EndsPromotedPress() {
  if (mode_ == Mode::Mouse) {
    promotedPressCame_ = true;
    return false;
  }
  const bool owed = takenOverPressOwed_;
  takenOverPressOwed_ = false;
  return owed;
}

void TouchGestures::StartPair(const TouchView& view) {
  mode_ = Mode::Gesture;
  first_ = down_[0].id;
  second_ = down_[1].id;
  reportedDistance_ = Distance(down_[0], down_[1]);
  previousAngle_ = Direction(down_[0], down_[1]);
  turned_ = 0.0f;
  reportedTurn_ = 0.0f;
  startRotation_ = view.mapRotation;
}

void TouchGestures::Follow(const TouchView& view, GestureOutput& out) {
  const TouchContact& a = *Find(first_);
  const TouchContact& b = *Find(second_);
  const float scale = Scale(view);

  const float distance = Distance(a, b);
  if (std::fabs(distance - reportedDistance_) >= kPinchJitterPixels * scale) {
    InputEvent turn{static_cast<int32_t>(InputEventKind::Wheel), 0.0f, 0.0f,
                    (distance - reportedDistance_) / (kPinchPixelsPerNotch * scale)};
    if (view.clientWidth > 0 && view.clientHeight > 0) {
      turn.x = (a.x + b.x) / 2.0f / static_cast<float>(view.clientWidth);
      turn.y = (a.y + b.y) / 2.0f / static_cast<float>(view.clientHeight);
    }
    out.wheel.push_back(turn);
    reportedDistance_ = distance;
  }

  // Fingers that meet give no direction; the twist waits until they part again.
  if (distance >= 1.0f) {
    const float angle = Direction(a, b);
    turned_ += WrapHalfTurn(angle - previousAngle_);
    previousAngle_ = angle;
  }
  if (std::fabs(turned_ - reportedTurn_) >= kTwistJitterDegrees) {
    reportedTurn_ = turned_;
    out.rotation = WrapTurn(startRotation_ + turned_);
  }
}

}  // namespace orvik
