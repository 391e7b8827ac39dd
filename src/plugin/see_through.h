// The window's opacity and click-through as rules of their own: which values the settings line takes,
// the menu's choices, the system's alpha for them, and when the window must be a layered one.
#pragma once

#include <chrono>
#include <cstdint>

namespace orvik {

inline constexpr int32_t kLeastOpacity = 20;
inline constexpr int32_t kFullOpacity = 100;
// The "Opacity" menu's rows, in menu order.
inline constexpr int32_t kOpacityChoices[] = {100, 80, 60, 40, 20};

// A saved or asked-for opacity in percent: from 20 to 100, anything else is full opacity.
constexpr int32_t UsableOpacity(int32_t percent) {
  return percent >= kLeastOpacity && percent <= kFullOpacity ? percent : kFullOpacity;
}

// The layered window's constant alpha for an opacity, rounded to the nearest of 0..255.
constexpr uint8_t LayeredAlpha(int32_t percent) {
  return static_cast<uint8_t>((UsableOpacity(percent) * 255 + 50) / 100);
}

// A window is layered only when it must be: see-through, or letting clicks through (which needs the
// layered style, at full alpha when the opacity is full). Otherwise it stays as it always was.
constexpr bool NeedsLayering(int32_t percent, bool clickThrough) {
  return clickThrough || UsableOpacity(percent) < kFullOpacity;
}

// How long the toolbar says which hotkey turns click-through off, after it is switched on.
inline constexpr int64_t kClickThroughHintMs = 5000;

// The clock of that hint, in milliseconds.
inline int64_t HintClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace orvik
