// The process-wide map from WindowId to WindowState, and the hand-out of ids.
// Records are shared: a frame, an exported call or a window thread that found one keeps it alive.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <unordered_map>

#include "plugin/guarded.h"
#include "plugin/hotkeys.h"
#include "plugin/settings_slots.h"
#include "plugin/window_state.h"

namespace orvik {

using WindowStatePtr = std::shared_ptr<WindowState>;

// Its lock is taken alone: nothing else is locked while it is held, and it is held only for a search,
// an insertion or a removal (and what a WhileRegistered caller does in that moment).
class WindowRegistry {
 public:
  // The registered record for `id`, or null.
  WindowStatePtr Find(WindowId id);
  void Register(WindowId id, WindowStatePtr state);
  // Removes and returns the entry; null when `id` was not registered.
  WindowStatePtr Unregister(WindowId id);
  // How many ids are registered: what the tests read to see that no record was left behind.
  std::size_t Count();

  // Whether `id` still maps to `record`, the record a window thread holds since it looked the id up:
  // false once the game has destroyed the id. When it does, `then(record)` runs with the lock held, so
  // that no destroy can come between the answer and what `then` does.
  template <typename Then>
  bool WhileRegistered(WindowId id, const WindowState* record, Then&& then) {
    auto entries = entries_.Lock();
    auto entry = entries->find(id);
    if (entry == entries->end() || entry->second.get() != record) return false;
    then(*entry->second);
    return true;
  }
  bool IsRegistered(WindowId id, const WindowState* record) {
    return WhileRegistered(id, record, [](WindowState&) {});
  }

  std::atomic<int32_t> nextWindowId{1};
  Guarded<SettingsSlotSet> settingsSlotsTaken;  // by the window threads that run
  // The process's own settings lines (settings_keys.h: FirstSlot), as the first slot's window read them;
  // the other fields are unused.
  Guarded<SettingsValues> processSettings;
  // The process's hotkeys as the window that holds them registered them.
  HotkeyBoard hotkeys;

  // Calls `step(record)` for every registered record, with the lock held; the step takes no lock.
  template <typename Step>
  void ForEach(Step&& step) {
    auto entries = entries_.Lock();
    for (auto& entry : *entries) step(*entry.second);
  }

 private:
  Guarded<std::unordered_map<WindowId, WindowStatePtr>> entries_;
};

WindowRegistry& Registry();

}  // namespace orvik
