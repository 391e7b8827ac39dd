// The registry of open windows.
#include "window_registry.h"

namespace orvik {

WindowRegistry& Registry() {
  // Never destroyed: window threads may still look records up while the process exits.
  static WindowRegistry* registry = new WindowRegistry();
  return *registry;
}

WindowStatePtr FindWindowState(WindowId id) {
  WindowRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.registryLock);
  auto it = registry.entries.find(id);
  return it == registry.entries.end() ? nullptr : it->second;
}

void RegisterWindowState(WindowId id, WindowStatePtr state) {
  WindowRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.registryLock);
  registry.entries[id] = std::move(state);
}

WindowStatePtr UnregisterWindowState(WindowId id) {
  WindowRegistry& registry = Registry();
  WindowStatePtr state;
  {
    std::lock_guard<std::mutex> lock(registry.registryLock);
    auto it = registry.entries.find(id);
    if (it == registry.entries.end()) return nullptr;
    state = std::move(it->second);
    registry.entries.erase(it);
  }
  return state;  // released by the caller, outside the lock
}

}  // namespace orvik
