// The pointer ring's appends: runs of moves and of wheel turns folded, the latest state kept apart.
#include "plugin/pointer_feed.h"

namespace orvik {

void PointerRing::Append(const PointerChange& change) {
  if (count_ == kCapacity) {
    overflowed_ = true;
    return;
  }
  changes_[(head_ + count_) % kCapacity] = change;
  ++count_;
}

void PointerRing::AppendQuietMove() {
  if (!quietMove_) return;
  quietMove_ = false;
  if (PointerChange* newest = Newest(); newest != nullptr && newest->kind == PointerChange::Kind::Move) {
    newest->x = x_, newest->y = y_;
    return;
  }
  PointerChange change;
  change.x = x_, change.y = y_;
  Append(change);
}

void PointerRing::MoveQuietly(float x, float y) {
  if (x == x_ && y == y_) return;
  x_ = x, y_ = y;
  if (PointerChange* newest = Newest(); newest != nullptr && newest->kind == PointerChange::Kind::Move) {
    newest->x = x, newest->y = y;  // the ring is handed over anyway: the move may as well join it
    return;
  }
  quietMove_ = true;
}

void PointerRing::Move(float x, float y) {
  AppendQuietMove();
  if (x == x_ && y == y_) return;
  x_ = x, y_ = y;
  if (PointerChange* newest = Newest(); newest != nullptr && newest->kind == PointerChange::Kind::Move) {
    newest->x = x, newest->y = y;
    return;
  }
  PointerChange change;
  change.x = x, change.y = y;
  Append(change);
}

void PointerRing::Button(int button, bool down) {
  if (button < 0 || button >= kButtons || down_[button] == down) return;
  AppendQuietMove();
  down_[button] = down;
  Append(PointerChange{PointerChange::Kind::Button, button, down, 0.0f, 0.0f, 0.0f});
}

void PointerRing::Wheel(float notches) {
  if (notches == 0.0f) return;
  AppendQuietMove();
  if (PointerChange* newest = Newest(); newest != nullptr && newest->kind == PointerChange::Kind::Wheel) {
    newest->notches += notches;
    return;
  }
  PointerChange change;
  change.kind = PointerChange::Kind::Wheel;
  change.notches = notches;
  Append(change);
}

}  // namespace orvik
