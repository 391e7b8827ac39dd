// A window's events on their way to the game: pushed by the window thread and the overlay into the
// window's queue under its lock, drained by the game's poll.
#pragma once

#include "plugin/event_queue.h"
#include "plugin/input_event.h"

namespace orvik {

struct WindowState;

// Appends one record to the window's queue (making room from the moves when 256 are waiting). A record
// that finds no room is dropped, and the first such drop of the process is reported.
void PushEvent(WindowState& state, const InputEvent& event);
// Queues a Command record: x = code as a float, y = argument, delta = the list revision of a pick
// from a names list, else 0.
void PushCommand(WindowState& state, OverlayCommand code, float argument, float delta = 0.0f);

// The player turned the map to `degrees` (the compass dragged, two fingers twisted): the record keeps
// the rotation, the game's own rotation no longer syncs it, and the game is told with SetRotation.
void TurnMap(WindowState& state, float degrees);

// Moves up to `capacity` of the waiting records into `events` and returns how many.
int PollEvents(WindowState& state, InputEvent* events, int capacity);

}  // namespace orvik
