// Construction and destruction of a window's record.
#include "plugin/window_state.h"

#include <cstring>

namespace orvik {

WindowState::WindowState() {
  auto text = statusText.Lock();
  std::memcpy(text->data(), kInitialStatusText, sizeof(kInitialStatusText));
}

// Members go in reverse order: the location list, the loco list, then the queue. A swap chain that
// the window thread never released (its window was never destroyed) goes with the record.
WindowState::~WindowState() = default;

}  // namespace orvik
