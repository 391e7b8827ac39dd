// Taking and giving back settings slots. The set's lock is held only while a slot is taken or given
// back, never while its file is read or written.
#include "plugin/settings_slots.h"

namespace orvik {

SettingsSlotLease::SettingsSlotLease(Guarded<SettingsSlotSet>& taken) : taken_(taken) {
  auto slots = taken_.Lock();
  while (slots->count(number_) != 0) ++number_;
  slots->insert(number_);
}

SettingsSlotLease::~SettingsSlotLease() { taken_.Lock()->erase(number_); }

}  // namespace orvik
