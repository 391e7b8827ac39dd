// A viewer's input: the checks and the rate on the way in, and the window thread's routing of it
// through the same pointer route and touch rule as the window's own mouse and touchscreen.
#include "plugin/remote_input.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "plugin/touch_result.h"
#include "plugin/window_host.h"
#include "plugin/window_state.h"

namespace orvik {
namespace {

using Kind = RemotePointer::Kind;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool IsRelease(Kind kind) { return kind == Kind::Up || kind == Kind::Cancel; }

// The pointer as the window thread may take it, or nothing for one that is refused.
std::optional<RemotePointer> Checked(const RemotePointer& pointer) {
  if (pointer.source == kWindowMouse) return std::nullopt;
  if (!std::isfinite(pointer.x) || !std::isfinite(pointer.y) || !std::isfinite(pointer.wheelNotches)) {
    return std::nullopt;
  }
  switch (pointer.kind) {
    case Kind::Down:
    case Kind::Up:
      // The browser's left (0) and right (2) buttons; a finger is always the left.
      if (!pointer.touch && pointer.button != 0 && pointer.button != 2) return std::nullopt;
      break;
    case Kind::Move:
    case Kind::Cancel:
    case Kind::Wheel:
      break;
    default:
      return std::nullopt;
  }
  RemotePointer checked = pointer;
  checked.x = std::clamp(pointer.x, 0.0f, 1.0f);
  checked.y = std::clamp(pointer.y, 0.0f, 1.0f);
  checked.wheelNotches = std::clamp(pointer.wheelNotches, -kMostRemoteWheelNotches, kMostRemoteWheelNotches);
  if (checked.touch) checked.button = 0;
  return checked;
}

// Whether the inbox takes one more pointer of its source now, spending its allowance.
bool Admit(RemoteInbox& inbox, const RemotePointer& pointer, int64_t now) {
  if (inbox.entries.size() >= kRemoteInboxCapacity) return false;
  auto found = inbox.allowances.find(pointer.source);
  if (found == inbox.allowances.end()) {
    if (inbox.allowances.size() >= kMostRemoteSources) return false;
    found = inbox.allowances.emplace(pointer.source, RemoteInbox::Allowance{kRemotePointerBurst, now}).first;
  }
  RemoteInbox::Allowance& allowance = found->second;
  const double elapsedSeconds = static_cast<double>(now - allowance.refilledAtNs) / 1e9;
  allowance.pointers = std::min(kRemotePointerBurst, allowance.pointers + elapsedSeconds * kRemotePointersPerSecond);
  allowance.refilledAtNs = now;
  if (!IsRelease(pointer.kind)) {
    if (allowance.pointers < 1.0) return false;
    allowance.pointers -= 1.0;
  }
  inbox.entries.push_back({pointer, false});
  return true;
}

// Queues under the inbox's lock; the wake goes out after it, once per drain.
template <typename Step>
bool QueueAndWake(WindowState& state, Step&& step) {
  NativeWindow window = state.floatWindow.load();
  bool wake = false;
  {
    auto inbox = state.remoteInbox.Lock();
    if (!step(*inbox)) return false;
    if (window == nullptr) return true;
    wake = !std::exchange(inbox->wakePosted, true);
  }
  if (wake) WakeForRemoteInput(window);
  return true;
}

struct Client {
  int32_t width = 0;
  int32_t height = 0;
};

PointerAt AtPixels(const RemotePointer& pointer, Client client) {
  return PointerAt{pointer.x * static_cast<float>(client.width), pointer.y * static_cast<float>(client.height),
                   client.width, client.height};
}

void RouteMousePointer(WindowState& state, PointerSource source, const RemotePointer& pointer, const PointerAt& at) {
  const MouseButton button = pointer.button == 2 ? MouseButton::Right : MouseButton::Left;
  switch (pointer.kind) {
    case Kind::Down:
    case Kind::Up:
      RouteButton(state, source, button, pointer.kind == Kind::Down, at);
      break;
    case Kind::Move:
      RouteMove(state, source, at);
      break;
    case Kind::Wheel:
      RouteWheel(state, source, pointer.wheelNotches, at);
      break;
    case Kind::Cancel:
      RouteCaptureLoss(state, source);
      RoutePointerAway(state, source);
      break;
  }
}

// A finger through the touch rule, as the window's touchscreen goes: the viewer's fingers make one
// frame after each change; one finger alone stands for the mouse, two pinch and twist.
void RouteFinger(WindowState& state, RemoteSource& remote, PointerSource source, const RemotePointer& pointer,
                 const PointerAt& at) {
  std::vector<TouchContact>& fingers = remote.fingers;
  auto finger =
      std::find_if(fingers.begin(), fingers.end(), [&](const TouchContact& c) { return c.id == pointer.pointerId; });
  const bool known = finger != fingers.end();
  switch (pointer.kind) {
    case Kind::Down:
      if (known) {
        finger->x = at.x, finger->y = at.y;
      } else {
        fingers.push_back({pointer.pointerId, at.x, at.y, true});
      }
      break;
    case Kind::Move:
      if (!known) return;  // a finger that never landed here
      finger->x = at.x, finger->y = at.y;
      break;
    case Kind::Up:
    case Kind::Cancel:
      if (!known) return;
      finger->x = at.x, finger->y = at.y;
      finger->inContact = false;
      break;
    case Kind::Wheel:
      RouteWheel(state, source, pointer.wheelNotches, at);
      return;
  }
  const TouchFrame frame{++remote.frameId, fingers};
  fingers.erase(std::remove_if(fingers.begin(), fingers.end(), [](const TouchContact& c) { return !c.inContact; }),
                fingers.end());
  const TouchView view{at.width, at.height, state.dpi.load(), state.mapRotation.load()};
  const GestureOutput out = remote.gestures.OnFrame(frame, view);
  if (out.endMousePress) {
    RouteCaptureLoss(state, source);
    remote.mouseFinger.reset();
  }
  ApplyTouchGesture(state, out);
  if (!out.passToSystem) return;
  if (pointer.kind == Kind::Down && !remote.mouseFinger) {
    remote.mouseFinger = pointer.pointerId;
    RouteButton(state, source, MouseButton::Left, true, at);
  } else if (remote.mouseFinger == pointer.pointerId) {
    if (pointer.kind == Kind::Move) {
      RouteMove(state, source, at);
    } else if (pointer.kind != Kind::Down) {
      if (pointer.kind == Kind::Up) RouteButton(state, source, MouseButton::Left, false, at);
      if (pointer.kind == Kind::Cancel) RouteCaptureLoss(state, source);
      remote.mouseFinger.reset();
    }
  }
}

void EndSource(WindowState& state, uint32_t id) {
  RemoteSource* remote = state.remoteSources.Find(id);
  if (remote == nullptr) return;
  const PointerSource source{id, &remote->presses};
  RouteCaptureLoss(state, source);
  RoutePointerAway(state, source);
  if (state.pointer->overlaySource == id) state.pointer->overlaySource = kWindowMouse;
  state.remoteSources.Erase(id);
}

}  // namespace

bool DeliverRemotePointer(WindowState& state, const RemotePointer& pointer) {
  const std::optional<RemotePointer> checked = Checked(pointer);
  if (!checked) return false;
  const int64_t now = NowNs();
  return QueueAndWake(state, [&](RemoteInbox& inbox) { return Admit(inbox, *checked, now); });
}

void EndRemoteSource(WindowState& state, uint32_t source) {
  if (source == kWindowMouse) return;
  QueueAndWake(state, [&](RemoteInbox& inbox) {
    inbox.allowances.erase(source);
    RemotePointer end;
    end.source = source;
    inbox.entries.push_back({end, true});  // never refused: the server ends each viewer once
    return true;
  });
}

void DrainRemoteInput(WindowState& state) {
  std::vector<RemoteInbox::Entry> entries;
  {
    auto inbox = state.remoteInbox.Lock();
    inbox->wakePosted = false;
    entries.swap(inbox->entries);
  }
  // The viewer sees the picture, of the window's last client size even while it is minimised.
  const Client client{state.pictureWidth.load(), state.pictureHeight.load()};
  for (const RemoteInbox::Entry& entry : entries) {
    const RemotePointer& pointer = entry.pointer;
    if (entry.endsSource) {
      EndSource(state, pointer.source);
      continue;
    }
    RemoteSource* known = state.remoteSources.Find(pointer.source);
    if (known == nullptr && IsRelease(pointer.kind)) continue;  // nothing of it is held
    RemoteSource& remote = known != nullptr ? *known : state.remoteSources.Get(pointer.source);
    const PointerSource source{pointer.source, &remote.presses};
    const PointerAt at = AtPixels(pointer, client);
    if (pointer.touch) {
      RouteFinger(state, remote, source, pointer, at);
    } else {
      RouteMousePointer(state, source, pointer, at);
    }
  }
}

}  // namespace orvik
