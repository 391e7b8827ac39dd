// Whether a window's next render event would be composed: the question the game asks before it
// renders its map, answered from what the render event itself would check first.
#include "render_seam.h"
#include "window_state.h"

namespace orvik {

bool IsFrameDue(WindowState& state) {
  // A minimised window reads 0 x 0 and is never composed.
  return state.windowOpen.load() && state.clientWidth.load() > 0 && state.clientHeight.load() > 0;
}

}  // namespace orvik
