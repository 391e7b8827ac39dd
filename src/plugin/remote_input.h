// A viewer's pointer and fingers as input in the window: checked and rate-limited on the way in, then
// routed on the window thread exactly as the window's own mouse and touch are, one press track each.
#pragma once

#include <cstdint>

#include "remote_feed.h"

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

}  // namespace orvik
