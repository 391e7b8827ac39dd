// The one record per window in which the game's thread, the window thread and the render thread meet.
// Every field is atomic, guarded by a mutex named in its type, or owned by one thread (said beside it).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "plugin/event_queue.h"
#include "plugin/frame_schedule.h"
#include "plugin/frame_texture.h"
#include "plugin/full_screen.h"
#include "plugin/guarded.h"
#include "plugin/name_list.h"
#include "plugin/pointer_feed.h"
#include "plugin/pointer_route.h"
#include "plugin/remote_feed.h"
#include "plugin/remote_input.h"
#include "plugin/settings_keys.h"
#include "plugin/thread_owned.h"
#include "plugin/touch_gestures.h"
#include "plugin/unscaled_dpi.h"
#include "plugin/window_host.h"

namespace orvik {

using WindowId = int32_t;

constexpr std::size_t kStatusTextSize = 256;
using StatusText = std::array<char, kStatusTextSize>;
// "Ostvale — Map" in UTF-8 (the dash is U+2014).
inline constexpr char kInitialStatusText[] = "Ostvale \xE2\x80\x94 Map";

// The pointer position that the UI library reads as "no pointer": set when the pointer has left the
// window, so that nothing stays hovered there.
inline constexpr float kPointerAway = -std::numeric_limits<float>::max();

// What the window thread remembers of the pointer between messages; only that thread touches it.
struct PointerTrack {
  PressTrack mouse;            // the window's own mouse, source 0
  uint32_t overlaySource = 0;  // whose changes the overlay's ring follows (pointer_route.h)
  // A leave notification is asked for and has not come yet.
  bool leaveTracked = false;
};

// The renderer's per-window objects (swap chain and back-buffer view; the view of the game's
// texture). The renderer defines the types; the record only owns them. The render thread holds
// `present`'s lock for a whole frame and the window thread holds it to release them, so the two
// never overlap.
struct PresentTarget;
struct PresentTargetDeleter {
  void operator()(PresentTarget* target) const noexcept;
};
// The renderer's view of the game's texture for this window (frame_source.h), kept across frames
// under the same lock and released with the chain.
struct FrameSource;
struct FrameSourceDeleter {
  void operator()(FrameSource* source) const noexcept;
};
// The renderer's read-back and encoding of the composed frames for the remote view's viewers
// (remote_capture.h); made when a viewer comes, let go of once none is left.
struct RemoteCapture;
struct RemoteCaptureDeleter {
  void operator()(RemoteCapture* capture) const noexcept;
};
struct PresentSlot {
  std::unique_ptr<PresentTarget, PresentTargetDeleter> target;
  std::unique_ptr<FrameSource, FrameSourceDeleter> source;
  std::unique_ptr<RemoteCapture, RemoteCaptureDeleter> remote;
  // Set once the content window is gone: no frame may build a chain for its stale handle again.
  bool contentWindowDestroyed = false;
};

// The overlay's own part of a window: its UI context, which knows what is open, hovered or held in
// this window only. The overlay defines it and makes it on the window's first overlay frame; the
// record owns it so that it goes with the window. Its end takes the overlay's lock and no other.
class WindowUi {
 public:
  virtual ~WindowUi() = default;
};

// The monitor a window was last seen on and its rate, looked up again when the monitor changes or the
// lookup is old. Written by whichever thread looked (the render thread or the game's question).
struct DisplaySeen {
  std::atomic<void*> monitor{nullptr};
  std::atomic<int64_t> lookedUpAt{0};
  std::atomic<int32_t> milliHz{kFallbackRefreshMilliHz};
};

struct WindowState {
  WindowState();
  ~WindowState();
  WindowState(const WindowState&) = delete;
  WindowState& operator=(const WindowState&) = delete;

  std::atomic<NativeWindow> floatWindow{nullptr};
  std::atomic<NativeWindow> contentWindow{nullptr};
  Guarded<PresentSlot> present;
  // Set while the window thread waits to release the pair: frames of this window stand aside until
  // it has, since back-to-back frames would otherwise hold the pair nearly all the time.
  std::atomic<bool> swapChainReleasePending{false};
  Guarded<WindowThreadHandle> windowThread;

  std::atomic<int32_t> clientWidth{800};
  std::atomic<int32_t> clientHeight{600};
  // The client area's size while it last had one: a viewer's picture is composed at it while the
  // window shows none (minimised). Set with the client size (StoreClientSize).
  std::atomic<int32_t> pictureWidth{800};
  std::atomic<int32_t> pictureHeight{600};
  // The float window's DPI, which the overlay scales itself by: 96 unless the process is DPI aware.
  // The window thread sets it when the window is made and when it moves to a monitor of another DPI.
  std::atomic<int32_t> dpi{kUnscaledDpi};
  // The game's texture, referenced while it is set under Direct3D 11 (frame_texture.h).
  FrameTextureSlot frameTexture;
  struct UvRect {
    std::atomic<float> u0{0.0f};
    std::atomic<float> v0{0.0f};
    std::atomic<float> u1{1.0f};
    std::atomic<float> v1{1.0f};
  } uvRect;
  std::atomic<bool> inSizeMove{false};
  // Pacing: when the next frame is due and the answers given to the game (the render event and the
  // game's question each hold its lock for one decision, the latency object's inside it), the flip
  // chain's latency object (its own lock, held for one look at the object), and the display the
  // window was last seen on.
  Guarded<FrameSchedule> schedule;
  Guarded<LatencyGate> latencyGate;
  DisplaySeen display;
  std::atomic<bool> windowOpen{true};

  Guarded<EventQueue> eventQueue;

  // Every pointer change for the overlay, and where the overlay's controls lay in its last frame.
  Guarded<PointerFeed> pointerFeed;
  // What the overlay's last frame made of the mouse (over a control, a press on one held, a popup
  // open); its tests read it, the routing of records does not.
  std::atomic<bool> overlayWantsMouse{false};
  WindowThreadOnly<PointerTrack> pointer;
  // Set and used only inside this window's overlay frames, which hold the overlay's lock.
  std::unique_ptr<WindowUi> overlayUi;

  Guarded<StatusText> statusText;
  // Each list and its revision under one lock: a pick takes the revision of the list it was drawn from.
  Guarded<RevisedNameList> locoNames;
  Guarded<RevisedNameList> locationNames;
  // Count the replacements of the status line and of either name list: the game's thread adds one
  // after each swap, and the overlay looks a text over for characters its font lacks only when its
  // count moved, so a status line set every frame leaves the lists and their locks alone. (What a
  // pick carries is the list's own revision, which needs its lock.)
  std::atomic<uint32_t> statusRevision{0};
  std::atomic<uint32_t> namesRevision{0};
  // The overlay (by its number) that last looked the texts over, and the counts it saw.
  struct TextsLookedOver {
    uint32_t overlay = 0;
    uint32_t status = 0;
    uint32_t names = 0;
  };
  RenderThreadOnly<TextsLookedOver> textsLookedOver;

  // The settings lines kept on the record (settings_keys.h: OnRecord) start as the table gives them;
  // the window's start stores what its file says (KeepOnRecord).
  std::atomic<float> mapRotation{kInitialSettings.mapRotation};
  std::atomic<float> mapZoom{kInitialSettings.mapZoom};
  std::atomic<bool> syncRotation{kInitialSettings.syncRotation};
  std::atomic<bool> cartwellInstalled{false};
  std::atomic<bool> followPlayer{kInitialSettings.followPlayer};
  std::atomic<bool> alwaysOnTop{kInitialSettings.alwaysOnTop};
  std::atomic<bool> keepGameFocus{kInitialSettings.keepGameFocus};  // the window takes no activation
  std::atomic<bool> borderless{kInitialSettings.borderless};        // no caption and no borders
  std::atomic<bool> fullScreen{kInitialSettings.fullScreen};        // covers its monitor
  // See-through and click-through (see_through.h): the opacity in percent, always a usable one, and
  // whether every mouse action goes to the window beneath. The window thread sets both.
  std::atomic<int32_t> opacity{kInitialSettings.opacity};
  std::atomic<bool> clickThrough{kInitialSettings.clickThrough};
  // Until when (steady clock, ms) the toolbar names the hotkey that turns click-through off.
  std::atomic<int64_t> clickThroughHintUntilMs{0};
  // False while the Show Map hotkey (or the game) hides the window: open, but nobody sees it.
  std::atomic<bool> shown{true};
  // The toolbar's empty part (a packed ClientBox, window_grip.h) as the last overlay frame laid it
  // out: a press there moves the window and a double click switches full screen. Empty while a popup
  // is open, so that a click there reaches the overlay and closes it.
  std::atomic<uint64_t> toolbarGrip{0};
  WindowThreadOnly<FullScreenReturn> fullScreenReturn;  // where it goes back to
  WindowThreadOnly<TouchGestures> touch;

  // 0: the display's rate; 30 or 15: at most that many frames a second (the overlay's menu sets it).
  std::atomic<int32_t> mapFrameRate{kInitialSettings.mapFrameRate};
  WindowThreadOnly<int32_t> settingsSlot{1};  // the settings file it loads and saves

  // The remote view's viewers, pictures and their wish for frames (remote_feed.h).
  RemoteFeed remote;
  // The remote view's settings lines (remote_settings.h reads them): 0 off, 1 loopback, 2 network;
  // the port (0 until the window's start gives its slot's); 30 or 15 pictures a second. The overlay's
  // "Remote view" menu writes them and tells the server (RemoteViewChanged, remote_seam.h).
  std::atomic<int32_t> remoteView{kInitialSettings.remoteView};
  std::atomic<int32_t> remotePort{kInitialSettings.remotePort};
  std::atomic<int32_t> remoteFrameRate{kInitialSettings.remoteFrameRate};
  // The view's token (remote_token.h), made the first time the view is switched on; "" before.
  SharedSettingText remoteToken{kInitialSettings.remoteToken};
  // The server thread: its port could not be had (another program, another window); the menu says so.
  std::atomic<bool> remotePortTaken{false};
  // Render: the menu shows the address only once asked, for players whose screen is streamed.
  std::atomic<bool> remoteAddressShown{false};
  // The render thread holds read-back objects for the viewers (`present`'s `remote`), so that even a
  // render event that is not composed looks after them; set and cleared by the render thread.
  std::atomic<bool> remoteCaptureHeld{false};
  // The viewers' pointers on their way to the window thread, and what that thread keeps of each viewer.
  Guarded<RemoteInbox> remoteInbox;
  RemoteSources remoteSources;  // window thread only
};

// A switch of the window by its id (the system-menu command, or kShownSwitchId); nothing for an id
// that names no switch.
inline std::optional<bool> SwitchIsOn(const WindowState& state, int32_t which) {
  switch (which) {
#define ORVIK_SWITCH_CASE(name, command, label, field) \
  case command:                                        \
    return state.field.load();
    ORVIK_WINDOW_SWITCHES(ORVIK_SWITCH_CASE)
#undef ORVIK_SWITCH_CASE
    case kShownSwitchId:
      return state.shown.load();
    default:
      return std::nullopt;
  }
}

// The window's client size as the window thread (or the creating call) knows it; a size that is not
// empty is also the one a viewer's picture is composed at.
inline void StoreClientSize(WindowState& state, int32_t width, int32_t height) {
  state.clientWidth.store(width);
  state.clientHeight.store(height);
  if (width > 0 && height > 0) {
    state.pictureWidth.store(width);
    state.pictureHeight.store(height);
  }
}

}  // namespace orvik
