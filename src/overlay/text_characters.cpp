// Looking a window's texts over for the characters they bring. Allocates nothing: a game that sets
// its status line every frame costs one pass over at most 255 bytes a frame.
#include "overlay/text_characters.h"

#include "overlay/overlay_fonts.h"
#include "plugin/window_state.h"

namespace orvik {
namespace {

void WantAll(const RevisedNameList& list, OverlayFonts& fonts) {
  for (const NameEntry& name : list.names) fonts.Want(name.data(), name.data() + name.size());
}

}  // namespace

void WantCharactersOf(WindowState& state, OverlayFonts& fonts, uint32_t overlay) {
  // Read before the texts: a replacement during the look-over moves them again for the next frame.
  const uint32_t status = state.statusRevision.load();
  const uint32_t names = state.namesRevision.load();
  WindowState::TextsLookedOver& seen = *state.textsLookedOver;
  const bool newOverlay = seen.overlay != overlay;
  if (newOverlay || seen.status != status) {
    auto text = state.statusText.Lock();
    fonts.Want(text->data(), text->data() + text->size());
  }
  if (newOverlay || seen.names != names) {
    WantAll(*state.locoNames.Lock(), fonts);
    WantAll(*state.locationNames.Lock(), fonts);
  }
  seen = {overlay, status, names};
}

}  // namespace orvik
