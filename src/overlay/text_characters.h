// Which characters the overlay's font needs: those of the window's status line and name lists,
// looked over only after the game replaced one of them.
#pragma once

#include <cstdint>

namespace orvik {

class OverlayFonts;
struct WindowState;

// Hands the window's texts to `fonts` when they changed since overlay number `overlay` last looked
// them over (a new overlay looks at everything once). Takes each text's lock in turn, alone.
void WantCharactersOf(WindowState& state, OverlayFonts& fonts, uint32_t overlay);

}  // namespace orvik
