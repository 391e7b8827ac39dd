// The sequence of a window thread, the platform's calls behind WindowPlatform. The record and the
// settings slot are held until the thread ends: the window keeps the record's address, its close saves.
#include "plugin/window_lifecycle.h"

#include <optional>
#include <utility>

#include "plugin/pointer_route.h"
#include "plugin/remote_seam.h"
#include "plugin/remote_settings.h"
#include "plugin/window_registry.h"

namespace orvik {
namespace {

// The window's part in the remote view's server, from its settings' reading to the end of its thread.
class RemoteViewLease {
 public:
  explicit RemoteViewLease(const WindowStatePtr& state) : state_(state) { OpenRemoteView(state_); }
  ~RemoteViewLease() { CloseRemoteView(*state_); }
  RemoteViewLease(const RemoteViewLease&) = delete;
  RemoteViewLease& operator=(const RemoteViewLease&) = delete;

 private:
  WindowStatePtr state_;
};

}  // namespace

int RunWindowLife(std::shared_ptr<WindowThreadParams> params, WindowPlatform& platform) {
  const WindowStatePtr state = Registry().Find(params->windowId);
  WindowOpening opening;
  opening.id = params->windowId;
  opening.state = state.get();
  opening.title = params->title;
  opening.geometry = CreationGeometry{true, 0, 0, params->requestedWidth, params->requestedHeight};
  std::optional<SettingsSlotLease> slot;
  std::optional<RemoteViewLease> remoteView;  // let go after the window, however its life ends
  if (state) {
    slot.emplace(Registry().settingsSlotsTaken);
    *state->settingsSlot = slot->Number();
    const SettingsValues loaded = LoadSettings(*state->settingsSlot);
    KeepOnRecord(loaded, *state);
    state->remotePort.store(RemotePortFor(loaded.remotePort, *state->settingsSlot));
    // Before the creator hears of the window, so that the view's address is there when it asks, and
    // before any menu of it, which may also make the view's token.
    remoteView.emplace(state);
    // The saved placement checked against the monitors that exist now, for the frame it opens with.
    FrameMetrics frame = platform.Frame();
    frame.borderless = loaded.borderless;
    opening.geometry = PlaceWindow(loaded, params->requestedWidth, params->requestedHeight, frame, platform.Monitors());
    opening.maximized = loaded.windowMaximized;
  }

  const bool created = platform.Create(opening);
  const bool someoneWaits = params->readyEvent.Signal(created);
  params.reset();
  if (!created) return 1;
  if (!someoneWaits) {
    // The creator gave up and has retired the id: this window is nobody's.
    platform.Discard();
    return 1;
  }

  platform.Show(state && Registry().IsRegistered(opening.id, state.get()));
  platform.RunUntilDestroyed();
  // However the window ended, a record whose id still lives reads as closed from now on, and the
  // game has the release of every press it held before it reads so.
  if (state) {
    RouteCaptureLoss(*state);
    Registry().WhileRegistered(opening.id, state.get(), [](WindowState& record) { record.windowOpen.store(false); });
    // Nothing shows the game's texture any more: its reference goes now, not with the record.
    state->frameTexture.Close();
  }
  return 0;
}

void SaveOnClose(WindowState& state, const SavedPlacement& placement) {
  SaveSettings(ValuesToSave(placement, state), *state.settingsSlot);
  // The capture goes with the window, after this: its releases are queued while the game still polls.
  RouteCaptureLoss(state);
  state.windowOpen.store(false);
}

}  // namespace orvik
