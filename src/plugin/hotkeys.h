// The process's hotkeys: the settings lines' text ("Ctrl+Shift+F8"), what it means as modifiers and
// a virtual-key code, and whether the system gave the process the combination.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvik {

// The modifiers as the system's hotkey call takes them.
enum HotkeyModifier : uint32_t { kModAlt = 0x1, kModControl = 0x2, kModShift = 0x4, kModWin = 0x8 };

struct Hotkey {
  uint32_t modifiers = 0;  // HotkeyModifier bits
  uint32_t key = 0;        // a Windows virtual-key code
  friend bool operator==(const Hotkey& a, const Hotkey& b) { return a.modifiers == b.modifiers && a.key == b.key; }
};

// Modifiers and one key joined by '+', in any case, spaces around the parts ignored: "ctrl + shift +
// f8". A modifier twice, two keys, no key, an unknown name or an empty part is no hotkey.
std::optional<Hotkey> ParseHotkey(std::string_view text);
// The combination as the menu shows it: "Ctrl+Alt+Shift+Win+Key", the key's name as the parser
// takes it.
std::string HotkeyText(const Hotkey& hotkey);

// What a hotkey does; its settings line is the list's.
#define ORVIK_HOTKEY_ACTIONS(X)                        \
  X(ShowMap, hotkeyShowMap, "Show Map")                \
  X(ClickThrough, hotkeyClickThrough, "Click Through") \
  X(FullScreen, hotkeyFullScreen, "Full Screen")

#define ORVIK_HOTKEY_ACTION_ENUMERATOR(name, line, label) name,
enum class HotkeyAction : uint32_t { ORVIK_HOTKEY_ACTIONS(ORVIK_HOTKEY_ACTION_ENUMERATOR) };
#undef ORVIK_HOTKEY_ACTION_ENUMERATOR
inline constexpr std::size_t kHotkeyActionCount = 3;

// Where a hotkey stands: none set (or a line that does not parse), held by this process, or refused
// because another program (or another of this process's hotkeys) holds the combination.
enum class HotkeyStatus : uint32_t { None, Registered, Unavailable };

// The process's hotkeys as the window that holds them registered them; every thread reads them.
struct HotkeyBoard {
  struct Entry {
    std::atomic<HotkeyStatus> status{HotkeyStatus::None};
    std::atomic<uint32_t> modifiers{0};
    std::atomic<uint32_t> key{0};
    std::atomic<bool> complained{false};  // its problem was said once on the debugger's output
  };
  std::array<Entry, kHotkeyActionCount> entries;
  // The float window the pointer was last over: where the Full Screen hotkey acts.
  std::atomic<void*> pointerLastOver{nullptr};

  Entry& operator[](HotkeyAction action) { return entries[static_cast<std::size_t>(action)]; }
  // The combination's text while it is set (registered or not), else empty.
  std::string TextOf(HotkeyAction action);
  bool IsRegistered(HotkeyAction action) { return (*this)[action].status.load() == HotkeyStatus::Registered; }
};

}  // namespace orvik
