// The process-wide map from WindowId to WindowState, and the hand-out of ids.
// Records are shared: a frame, an exported call or a window thread that found one keeps it alive.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "settings_slots.h"
#include "window_state.h"

namespace orvik {

using WindowStatePtr = std::shared_ptr<WindowState>;

struct WindowRegistry {
  std::mutex registryLock;
  std::unordered_map<WindowId, WindowStatePtr> entries;  // guarded by registryLock
  std::atomic<int32_t> nextWindowId{1};
  Guarded<SettingsSlotSet> settingsSlotsTaken;  // by the window threads that run
};

WindowRegistry& Registry();

// The registered record for `id`, or null. The lock is held only for the search.
WindowStatePtr FindWindowState(WindowId id);
void RegisterWindowState(WindowId id, WindowStatePtr state);
// Removes and returns the entry; null when `id` was not registered.
WindowStatePtr UnregisterWindowState(WindowId id);

}  // namespace orvik
