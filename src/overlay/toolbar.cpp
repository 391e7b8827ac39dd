// The toolbar window and its settings popup. The flags shown here (follow highlight, sync tick) are
// only read: the game owns them and answers the queued commands.
#include "toolbar.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "imgui.h"
#include "overlay_metrics.h"
#include "remote_seam.h"
#include "remote_settings.h"
#include "see_through.h"
#include "window_events.h"
#include "window_grip.h"
#include "window_host.h"
#include "window_registry.h"
#include "window_state.h"

namespace orvik {
namespace {

const ImVec4 kFollowingColour(0.18f, 0.52f, 0.18f, 1.0f);

constexpr ImGuiWindowFlags kWindowFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                          ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                          ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;

// U+25CE and U+2699; what follows "##" only makes the identity.
constexpr const char* kFollowLabel = "\xE2\x97\x8E##follow";
constexpr const char* kGearLabel = "\xE2\x9A\x99##cfg";
constexpr const char* kSettingsPopup = "##settings";

void Queue(WindowState& state, OverlayCommand code, float argument = 0.0f) { PushCommand(state, code, argument); }
// A name chosen from a list: its index, and the revision of the list the menu was drawn from, taken
// under the same lock, so the game resolves the index against that list even if it has set another.
void QueuePick(WindowState& state, OverlayCommand code, std::size_t index, uint32_t listRevision) {
  PushCommand(state, code, static_cast<float>(index), static_cast<float>(listRevision));
}

void DrawStatusLine(WindowState& state) {
  if (ClickThroughHintShowing(state)) {
    const std::string hint =
        "Click Through is on: " + Registry().hotkeys.TextOf(HotkeyAction::ClickThrough) + " turns it off";
    ImGui::TextUnformatted(hint.c_str());
    return;
  }
  StatusText copy;
  {
    auto text = state.statusText.Lock();
    std::memcpy(copy.data(), text->data(), copy.size());
  }
  copy.back() = '\0';
  ImGui::TextUnformatted(copy.data());
}

void DrawFollowButton(WindowState& state, const OverlayMetrics& m) {
  ImGui::SameLine(ImGui::GetContentRegionMax().x - m.ButtonWidth() - m.ButtonGap() - m.ButtonWidth());
  const bool following = state.followPlayer.load();
  if (following) ImGui::PushStyleColor(ImGuiCol_Button, kFollowingColour);
  if (ImGui::Button(kFollowLabel, ImVec2(m.ButtonWidth(), m.ButtonHeight()))) {
    Queue(state, OverlayCommand::ToggleFollowPlayer);
  }
  if (following) ImGui::PopStyleColor(1);
  if (ImGui::IsItemHovered()) {
    if (following) {
      ImGui::SetTooltip("Following player position\nClick to stop");
    } else {
      ImGui::SetTooltip("Follow player position");
    }
  }
}

// The list stays locked while its entries are submitted, so a replacement from the game waits and
// the menu never shows half of an old list; choosing an entry takes the queue lock inside it.
void DrawFollowMenu(WindowState& state) {
  if (!ImGui::BeginMenu("Follow")) return;
  if (ImGui::MenuItem("Player camera")) Queue(state, OverlayCommand::FollowCamera);
  if (ImGui::MenuItem("Selected loco")) Queue(state, OverlayCommand::FollowSelectedLoco);
  if (ImGui::MenuItem("Stop following")) Queue(state, OverlayCommand::ToggleFollowMode);
  {
    auto locos = state.locoNames.Lock();
    if (!locos->names.empty()) {
      ImGui::Separator();
      for (std::size_t i = 0; i < locos->names.size(); ++i) {
        if (ImGui::MenuItem(locos->names[i].data())) QueuePick(state, OverlayCommand::FollowLoco, i, locos->revision);
      }
    }
  }
  ImGui::EndMenu();
}

// The window's own pace: the display's rate or a lower one, kept for the window in the settings file.
// A value the file held that is not one of the choices ticks "Display", which is what it means.
void DrawFrameRateMenu(WindowState& state) {
  if (!ImGui::BeginMenu("Map frame rate")) return;
  const int32_t current = state.mapFrameRate.load();
  bool anyTicked = false;
  for (int32_t choice : kChoosableFrameRates) {
    if (choice != kDisplayFrameRate) anyTicked = anyTicked || current == choice;
  }
  for (int32_t choice : kChoosableFrameRates) {
    const bool ticked = choice == kDisplayFrameRate ? !anyTicked : current == choice;
    char label[16];
    if (choice == kDisplayFrameRate) {
      std::snprintf(label, sizeof label, "Display");
    } else {
      std::snprintf(label, sizeof label, "%d", static_cast<int>(choice));
    }
    if (ImGui::MenuItem(label, nullptr, ticked)) state.mapFrameRate.store(choice);
  }
  ImGui::EndMenu();
}

// The whole window's opacity; the window's own thread applies a choice, as it does the switches.
void DrawOpacityMenu(WindowState& state) {
  if (!ImGui::BeginMenu("Opacity")) return;
  const int32_t current = state.opacity.load();
  for (int32_t choice : kOpacityChoices) {
    char label[8];
    std::snprintf(label, sizeof label, "%d", static_cast<int>(choice));
    if (ImGui::MenuItem(label, nullptr, current == choice)) {
      if (NativeWindow frame = state.floatWindow.load()) RequestOpacity(frame, choice);
    }
  }
  ImGui::EndMenu();
}

// The window's remote view: off, this computer only or the local network, ticked. While it is on,
// its address (only once asked: a player who streams the screen would show the token), a new
// address (every viewer goes), the picture rate, and a port that another program has.
void DrawRemoteViewMenu(WindowState& state) {
  if (!ImGui::BeginMenu("Remote view")) return;
  static constexpr struct {
    RemoteMode mode;
    const char* label;
  } kChoices[] = {
      {RemoteMode::Off, "Off"}, {RemoteMode::Loopback, "This computer only"}, {RemoteMode::Network, "Local network"}};
  const RemoteMode current = RemoteModeOf(state.remoteView.load());
  for (const auto& choice : kChoices) {
    if (ImGui::MenuItem(choice.label, nullptr, current == choice.mode) && current != choice.mode) {
      state.remoteView.store(static_cast<int32_t>(choice.mode));
      RemoteViewChanged(state);
    }
  }
  if (current != RemoteMode::Off) {
    ImGui::Separator();
    if (state.remotePortTaken.load()) {
      char taken[64];
      std::snprintf(taken, sizeof taken, "Port %d is taken", static_cast<int>(state.remotePort.load()));
      ImGui::TextDisabled("%s", taken);
    } else if (state.remoteAddressShown.load()) {
      const std::string address = RemoteViewAddress(state);
      ImGui::TextUnformatted(address.c_str());
    }
    if (ImGui::MenuItem("Show address", nullptr, state.remoteAddressShown.load())) {
      state.remoteAddressShown.store(!state.remoteAddressShown.load());
    }
    if (ImGui::MenuItem("New address")) RenewRemoteToken(state);
    if (ImGui::BeginMenu("Remote frame rate")) {
      const int32_t rate = RemoteFrameRateOf(state.remoteFrameRate.load());
      for (int32_t choice : kRemoteFrameRates) {
        char label[16];
        std::snprintf(label, sizeof label, "%d", static_cast<int>(choice));
        if (ImGui::MenuItem(label, nullptr, rate == choice)) {
          state.remoteFrameRate.store(choice);
          RemoteViewChanged(state);
        }
      }
      ImGui::EndMenu();
    }
  }
  ImGui::EndMenu();
}

// The window's switches, each ticked when on. A choice asks the window's own thread to flip it, as
// the system menu does, so that it acts and saves the same way; the tick follows once it has.
// Click Through shows its hotkey, or that the hotkey is not available; without a registered one it can
// be turned off but not on, since a window that lets every click through is reached by its hotkey.
void DrawWindowMenu(WindowState& state) {
  if (!ImGui::BeginMenu("Window")) return;
  DrawOpacityMenu(state);
  HotkeyBoard& hotkeys = Registry().hotkeys;
  const bool clickThroughReachable = hotkeys.IsRegistered(HotkeyAction::ClickThrough);
  std::string clickThroughKey = hotkeys.TextOf(HotkeyAction::ClickThrough);
  if (!clickThroughKey.empty() && !clickThroughReachable) clickThroughKey += " (not available)";
#define ORVIK_WINDOW_MENU_ITEM(name, command, label, field)                                              \
  {                                                                                                      \
    const bool on = state.field.load();                                                                  \
    const bool clickThrough = WindowSwitch::name == WindowSwitch::ClickThrough;                          \
    const char* shortcut = clickThrough && !clickThroughKey.empty() ? clickThroughKey.c_str() : nullptr; \
    if (ImGui::MenuItem(label, shortcut, on, !clickThrough || on || clickThroughReachable)) {            \
      if (NativeWindow frame = state.floatWindow.load()) RequestWindowSwitch(frame, WindowSwitch::name); \
    }                                                                                                    \
  }
  ORVIK_WINDOW_SWITCHES(ORVIK_WINDOW_MENU_ITEM)
#undef ORVIK_WINDOW_MENU_ITEM
  ImGui::EndMenu();
}

void DrawSettingsPopup(WindowState& state) {
  if (ImGui::MenuItem("Center on player")) Queue(state, OverlayCommand::CenterOnPlayer);
  if (ImGui::MenuItem("Sync rotation to player camera", nullptr, state.syncRotation.load())) {
    Queue(state, OverlayCommand::ToggleSyncRotation);
  }
  ImGui::Separator();
  if (!state.cartwellInstalled.load()) {
    DrawJumpMenu(state);
  } else if (ImGui::BeginMenu("Cartwell")) {
    if (ImGui::MenuItem("Toggle follow mode")) Queue(state, OverlayCommand::ToggleFollowMode);
    ImGui::Separator();
    DrawFollowMenu(state);
    DrawJumpMenu(state);
    ImGui::EndMenu();
  }
  ImGui::Separator();
  DrawFrameRateMenu(state);
  DrawWindowMenu(state);
  DrawRemoteViewMenu(state);
}

// The strip left of the buttons, where a press moves the window; none while the popup is open.
void PublishGrip(WindowState& state, float buttonsLeft, float top, float bottom, const OverlayMetrics& m) {
  const bool popupOpen = ImGui::IsPopupOpen(kSettingsPopup);
  const ClientBox grip = popupOpen ? ClientBox{} : ClientBoxOf(0.0f, top, buttonsLeft - m.ToolbarSpacingX(), bottom);
  state.toolbarGrip.store(PackClientBox(grip));
}

}  // namespace

void DrawToolbar(WindowState& state, float width, float height, const OverlayMetrics& m) {
  ImGui::SetNextWindowPos(ImVec2(0.0f, height - m.ToolbarHeight()), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(width, m.ToolbarHeight()), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(m.ToolbarPaddingX(), m.ToolbarPaddingY()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(m.ToolbarSpacingX(), m.ToolbarSpacingY()));
  ImGui::Begin("##toolbar", nullptr, kWindowFlags);

  DrawStatusLine(state);
  DrawFollowButton(state, m);
  PublishGrip(state, ImGui::GetItemRectMin().x - ImGui::GetWindowPos().x, height - m.ToolbarHeight(), height, m);
  ImGui::SameLine(ImGui::GetContentRegionMax().x - m.ButtonWidth());
  if (ImGui::Button(kGearLabel, ImVec2(m.ButtonWidth(), m.ButtonHeight()))) ImGui::OpenPopup(kSettingsPopup);

  // Submitted with the toolbar's margins and spacing still pushed, so the popup and its menus share them.
  if (ImGui::BeginPopup(kSettingsPopup)) {
    DrawSettingsPopup(state);
    ImGui::EndPopup();
  }

  ImGui::PopStyleVar(3);
  ImGui::End();
}

bool ClickThroughHintShowing(const WindowState& state) {
  return state.clickThrough.load() && HintClockMs() < state.clickThroughHintUntilMs.load();
}

void DrawJumpMenu(WindowState& state) {
  if (!ImGui::BeginMenu("Jump to location")) return;
  auto locations = state.locationNames.Lock();
  if (locations->names.empty()) {
    ImGui::TextDisabled("(loading...)");
  } else {
    for (std::size_t i = 0; i < locations->names.size(); ++i) {
      if (ImGui::MenuItem(locations->names[i].data())) {
        QueuePick(state, OverlayCommand::JumpToLocation, i, locations->revision);
      }
    }
  }
  ImGui::EndMenu();
}

}  // namespace orvik
