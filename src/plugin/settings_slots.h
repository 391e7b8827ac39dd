// Which settings file a window uses: slot 1 is "Orvik\config.ini", the file a game with one window
// reads and writes; slot n, for windows open beside others, is "Orvik\config-n.ini".
#pragma once

#include <cstdint>
#include <set>

#include "plugin/guarded.h"

namespace orvik {

using SettingsSlotSet = std::set<int32_t>;

// Holds one slot of `taken` for as long as it lives: the lowest one free when it is made. Every open
// window holds one until it has closed, so a window opened again while the others stay open gets its
// slot, and so its place, back.
class SettingsSlotLease {
 public:
  explicit SettingsSlotLease(Guarded<SettingsSlotSet>& taken);
  ~SettingsSlotLease();
  SettingsSlotLease(const SettingsSlotLease&) = delete;
  SettingsSlotLease& operator=(const SettingsSlotLease&) = delete;

  int32_t Number() const { return number_; }

 private:
  Guarded<SettingsSlotSet>& taken_;
  int32_t number_ = 1;
};

}  // namespace orvik
