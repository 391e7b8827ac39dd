// Placeholder swap-chain release until the compositor lands.
#include "present_target.h"
#include "render_seam.h"

namespace orvik {

void PresentTargetDeleter::operator()(PresentTarget* target) const noexcept { delete target; }

bool TryReleaseSwapChain(WindowState& state) {
  auto present = state.present.Lock();
  present->contentWindowDestroyed = true;
  present->target.reset();
  return true;
}

void RenderEvent(int) {}

}  // namespace orvik
