// A viewer's pointer and fingers as input in the window: checked and rate-limited on the way in, then
// routed on the window thread exactly as the window's own mouse and touch are, one press track each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "plugin/pointer_route.h"
#include "plugin/remote_feed.h"
#include "plugin/touch_gestures.h"

namespace orvik {

struct WindowState;

// Any thread. Checks the pointer (finite, a known kind and button, never source 0, which is the
// window's own mouse), clamps its position to the window, holds the viewer to a rate so that it
// cannot flood the game's queue, queues it for the window thread and wakes that thread. False when
// refused.
bool DeliverRemotePointer(WindowState& state, const RemotePointer& pointer);
// Any thread. The viewer `source` ended or lifted everything: every press it holds is released on
// the window thread, and the game gets the release of each press that was its own.
void EndRemoteSource(WindowState& state, uint32_t source);

// Window thread, when woken (WakeForRemoteInput): routes everything delivered since the last time.
void DrainRemoteInput(WindowState& state);

// A viewer may send a burst of this many pointers, then this many a second (a browser reports moves
// at the display's rate, 60 to 120 a second, and a few fingers at once). A release is never held
// back by the rate, so that no press is left held for want of it.
inline constexpr double kRemotePointerBurst = 64.0;
inline constexpr double kRemotePointersPerSecond = 240.0;
// At most this many pointers wait for the window thread, from at most this many viewers.
inline constexpr std::size_t kRemoteInboxCapacity = 256;
inline constexpr std::size_t kMostRemoteSources = 16;
// A wheel turn of more notches than this is taken as this many.
inline constexpr float kMostRemoteWheelNotches = 10.0f;

// What waits for the window thread, in the order it came, and each viewer's allowance.
struct RemoteInbox {
  struct Entry {
    RemotePointer pointer;
    bool endsSource = false;  // EndRemoteSource(pointer.source)
  };
  struct Allowance {
    double pointers = kRemotePointerBurst;
    int64_t refilledAtNs = 0;
  };
  std::vector<Entry> entries;
  std::map<uint32_t, Allowance> allowances;
  bool wakePosted = false;  // a wake is on its way; the next drain clears it
};

// What the window thread keeps of one viewer: its presses, its fingers and their gesture.
struct RemoteSource {
  PressTrack presses;
  TouchGestures gestures;
  std::vector<TouchContact> fingers;  // down now, in client pixels
  uint32_t frameId = 0;
  // The one finger whose touch stands for the mouse, as the system's touch makes mouse input.
  std::optional<uint32_t> mouseFinger;
};

class RemoteSources {
 public:
  RemoteSource* Find(uint32_t id) {
    auto found = sources_.find(id);
    return found != sources_.end() ? &found->second : nullptr;
  }
  RemoteSource& Get(uint32_t id) { return sources_[id]; }
  void Erase(uint32_t id) { sources_.erase(id); }

 private:
  std::map<uint32_t, RemoteSource> sources_;
};

}  // namespace orvik
