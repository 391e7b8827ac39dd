// The hotkey text's parser and writer. The key codes are the system's virtual-key numbers, which the
// hotkey call takes as they are; they are the same on every keyboard layout for the keys named here.
#include "plugin/hotkeys.h"

#include <cctype>

namespace orvik {
namespace {

struct NamedKey {
  const char* name;
  uint32_t key;
};

// Every name the parser takes beside letters, digits and F1-F24; the first of a key's names is the
// one it is shown by.
constexpr NamedKey kNamedKeys[] = {
    {"Home", 0x24},        {"End", 0x23},        {"Insert", 0x2D},     {"Ins", 0x2D},         {"Delete", 0x2E},
    {"Del", 0x2E},         {"PageUp", 0x21},     {"PgUp", 0x21},       {"PageDown", 0x22},    {"PgDn", 0x22},
    {"Left", 0x25},        {"Up", 0x26},         {"Right", 0x27},      {"Down", 0x28},        {"Space", 0x20},
    {"Tab", 0x09},         {"Enter", 0x0D},      {"Return", 0x0D},     {"Escape", 0x1B},      {"Esc", 0x1B},
    {"Backspace", 0x08},   {"Pause", 0x13},      {"ScrollLock", 0x91}, {"NumMultiply", 0x6A}, {"NumAdd", 0x6B},
    {"NumSubtract", 0x6D}, {"NumDecimal", 0x6E}, {"NumDivide", 0x6F},
};

constexpr struct {
  const char* name;
  uint32_t bit;
} kModifierNames[] = {
    {"Ctrl", kModControl}, {"Control", kModControl}, {"Alt", kModAlt}, {"Shift", kModShift}, {"Win", kModWin},
};

// Shown in this order, whatever order the text had.
constexpr struct {
  uint32_t bit;
  const char* name;
} kModifierOrder[] = {{kModControl, "Ctrl"}, {kModAlt, "Alt"}, {kModShift, "Shift"}, {kModWin, "Win"}};

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view part) {
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  return part;
}

// 1..max from decimal digits alone, else 0.
uint32_t SmallNumber(std::string_view digits, uint32_t max) {
  if (digits.empty() || digits.size() > 2) return 0;
  uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value >= 1 && value <= max ? value : 0;
}

std::optional<uint32_t> KeyCode(std::string_view name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    return std::nullopt;
  }
  if ((name[0] == 'F' || name[0] == 'f') && name[1] != '0') {
    if (const uint32_t n = SmallNumber(name.substr(1), 24)) return 0x70 + n - 1;
  }
  if (name.size() == 4 && SameWord(name.substr(0, 3), "Num") && name[3] >= '0' && name[3] <= '9') {
    return 0x60 + static_cast<uint32_t>(name[3] - '0');
  }
  for (const NamedKey& named : kNamedKeys) {
    if (SameWord(name, named.name)) return named.key;
  }
  return std::nullopt;
}

std::string KeyName(uint32_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x70 + 1);
  if (key >= 0x60 && key <= 0x69) return "Num" + std::to_string(key - 0x60);
  for (const NamedKey& named : kNamedKeys) {
    if (named.key == key) return named.name;
  }
  return "?";
}

}  // namespace

std::optional<Hotkey> ParseHotkey(std::string_view text) {
  Hotkey hotkey;
  bool haveKey = false;
  for (;;) {
    const std::size_t plus = text.find('+');
    const std::string_view part = Trimmed(text.substr(0, plus));
    if (part.empty() || haveKey) return std::nullopt;  // an empty part, or anything after the key
    bool modifier = false;
    for (const auto& named : kModifierNames) {
      if (!SameWord(part, named.name)) continue;
      if ((hotkey.modifiers & named.bit) != 0) return std::nullopt;  // the same modifier twice
      hotkey.modifiers |= named.bit;
      modifier = true;
      break;
    }
    if (!modifier) {
      const std::optional<uint32_t> key = KeyCode(part);
      if (!key) return std::nullopt;
      hotkey.key = *key;
      haveKey = true;
    }
    if (plus == std::string_view::npos) break;
    text.remove_prefix(plus + 1);
  }
  if (!haveKey) return std::nullopt;
  return hotkey;
}

std::string HotkeyText(const Hotkey& hotkey) {
  std::string text;
  for (const auto& modifier : kModifierOrder) {
    if ((hotkey.modifiers & modifier.bit) != 0) text += std::string(modifier.name) + "+";
  }
  return text + KeyName(hotkey.key);
}

std::string HotkeyBoard::TextOf(HotkeyAction action) {
  Entry& entry = (*this)[action];
  if (entry.status.load() == HotkeyStatus::None) return {};
  return HotkeyText(Hotkey{entry.modifiers.load(), entry.key.load()});
}

}  // namespace orvik
