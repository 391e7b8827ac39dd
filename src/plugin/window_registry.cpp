// The registry of open windows. Its lock is held only for a search, an insertion or a removal; a
// removed record is released by the caller, outside it.
#include "plugin/window_registry.h"

namespace orvik {

WindowRegistry& Registry() {
  // Never destroyed: window threads may still look records up while the process exits.
  static WindowRegistry* registry = new WindowRegistry();
  return *registry;
}

WindowStatePtr WindowRegistry::Find(WindowId id) {
  auto entries = entries_.Lock();
  auto entry = entries->find(id);
  return entry == entries->end() ? nullptr : entry->second;
}

void WindowRegistry::Register(WindowId id, WindowStatePtr state) { (*entries_.Lock())[id] = std::move(state); }

WindowStatePtr WindowRegistry::Unregister(WindowId id) {
  WindowStatePtr state;
  {
    auto entries = entries_.Lock();
    auto entry = entries->find(id);
    if (entry == entries->end()) return nullptr;
    state = std::move(entry->second);
    entries->erase(entry);
  }
  return state;  // released by the caller, outside the lock
}

std::size_t WindowRegistry::Count() { return entries_.Lock()->size(); }

}  // namespace orvik
