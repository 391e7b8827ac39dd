// A viewer's input: the checks and the rate on the way in, and the window thread's routing of it.
#include "remote_input.h"

#include "window_state.h"

namespace orvik {

bool DeliverRemotePointer(WindowState& state, const RemotePointer& pointer) {
  (void)state;
  (void)pointer;
  return false;
}

void EndRemoteSource(WindowState& state, uint32_t source) {
  (void)state;
  (void)source;
}

}  // namespace orvik
