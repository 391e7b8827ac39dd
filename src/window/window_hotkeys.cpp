// RegisterHotKey on the holding window's thread. A combination that does not parse, or that another
// program already holds, is said once on the debugger's output; the menu shows it as not available.
#include "window/window_hotkeys.h"

#include <mutex>
#include <string>

#include "plugin/diagnostics.h"
#include "plugin/window_registry.h"
#include "window/window_classes.h"

namespace orvik {
namespace {

// Which window holds the hotkeys; taken alone, never with another lock.
struct HotkeyHolder {
  std::mutex mutex;
  HWND window = nullptr;
};
HotkeyHolder& Holder() {
  static HotkeyHolder holder;
  return holder;
}

// The ids are the actions' numbers from 1; the system gives 0xC000 up to applications' atoms only.
int HotkeyId(HotkeyAction action) { return static_cast<int>(action) + 1; }

SettingText LineOf(const SettingsValues& values, HotkeyAction action) {
  switch (action) {
#define ORVIK_HOTKEY_LINE(name, line, label) \
  case HotkeyAction::name:                   \
    return values.line;
    ORVIK_HOTKEY_ACTIONS(ORVIK_HOTKEY_LINE)
#undef ORVIK_HOTKEY_LINE
  }
  return kInitialSettings.hotkeyShowMap;
}

const char* LabelOf(HotkeyAction action) {
  switch (action) {
#define ORVIK_HOTKEY_LABEL(name, line, label) \
  case HotkeyAction::name:                    \
    return label;
    ORVIK_HOTKEY_ACTIONS(ORVIK_HOTKEY_LABEL)
#undef ORVIK_HOTKEY_LABEL
  }
  return "";
}

void SayOnce(HotkeyBoard::Entry& entry, const std::string& line) {
  if (!entry.complained.exchange(true)) WriteDebugLine(line.c_str());
}

void Register(HWND window, HotkeyAction action, const SettingText& text) {
  HotkeyBoard::Entry& entry = Registry().hotkeys[action];
  entry.status.store(HotkeyStatus::None);
  if (text.View().empty()) return;
  const std::optional<Hotkey> hotkey = ParseHotkey(text.View());
  if (!hotkey) {
    SayOnce(entry, "Orvik: the " + std::string(LabelOf(action)) + " hotkey \"" + std::string(text.View()) +
                       "\" is not a key combination; it is ignored");
    return;
  }
  entry.modifiers.store(hotkey->modifiers);
  entry.key.store(hotkey->key);
  if (RegisterHotKey(window, HotkeyId(action), hotkey->modifiers | MOD_NOREPEAT, hotkey->key)) {
    entry.status.store(HotkeyStatus::Registered);
    return;
  }
  entry.status.store(HotkeyStatus::Unavailable);
  SayOnce(entry, "Orvik: the " + std::string(LabelOf(action)) + " hotkey " + HotkeyText(*hotkey) +
                     " is held by another program; it is not available");
}

// Every other open float window, for the Show Map and Click Through hotkeys and for the hand-over.
template <typename Step>
void ForEachFloatWindow(Step&& step) {
  Registry().ForEach([&](WindowState& record) {
    if (HWND frame = static_cast<HWND>(record.floatWindow.load())) step(frame, record);
  });
}

}  // namespace

void ClaimHotkeys(HWND window) {
  const SettingsValues lines = *Registry().processSettings.Lock();  // copied first: each lock alone
  std::lock_guard<std::mutex> lock(Holder().mutex);
  if (Holder().window != nullptr) return;
  Holder().window = window;
  for (std::size_t i = 0; i < kHotkeyActionCount; ++i) {
    const auto action = static_cast<HotkeyAction>(i);
    Register(window, action, LineOf(lines, action));
  }
}

void ReleaseHotkeys(HWND window) {
  {
    std::lock_guard<std::mutex> lock(Holder().mutex);
    if (Holder().window != window) return;
    for (std::size_t i = 0; i < kHotkeyActionCount; ++i)
      UnregisterHotKey(window, HotkeyId(static_cast<HotkeyAction>(i)));
    Holder().window = nullptr;
  }
  // The statuses stay as they were until the next window registers them again.
  HWND heir = nullptr;
  ForEachFloatWindow([&](HWND frame, WindowState&) {
    if (heir == nullptr && frame != window) heir = frame;
  });
  if (heir != nullptr) PostMessageW(heir, kClaimHotkeysMessage, 0, 0);
}

void OnHotkey(HWND window, const WindowState& state, WPARAM id) {
  const auto action = static_cast<HotkeyAction>(id - 1);
  switch (action) {
    case HotkeyAction::ShowMap: {
      const bool on = !state.shown.load();
      ForEachFloatWindow(
          [&](HWND frame, WindowState&) { PostMessageW(frame, kApplySwitchMessage, kShownSwitchId, on); });
      return;
    }
    case HotkeyAction::ClickThrough: {
      const bool on = !state.clickThrough.load();
      ForEachFloatWindow(
          [&](HWND frame, WindowState&) { PostMessageW(frame, kApplySwitchMessage, kClickThroughCommandId, on); });
      return;
    }
    case HotkeyAction::FullScreen: {
      HWND target = static_cast<HWND>(Registry().hotkeys.pointerLastOver.load());
      if (target == nullptr || !IsWindow(target)) target = window;
      PostMessageW(target, WM_SYSCOMMAND, kFullScreenCommandId, 0);
      return;
    }
  }
}

}  // namespace orvik
