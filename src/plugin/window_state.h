// The one record per window in which the game's thread, the window thread and the render thread meet.
// Every field is atomic, guarded by a mutex named in its type, or owned by one thread (said beside it).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "event_queue.h"
#include "guarded.h"
#include "name_list.h"
#include "window_host.h"

namespace orvik {

using WindowId = int32_t;

constexpr std::size_t kStatusTextSize = 256;
using StatusText = std::array<char, kStatusTextSize>;
// "Ostvale — Map" in UTF-8 (the dash is U+2014).
inline constexpr char kInitialStatusText[] = "Ostvale \xE2\x80\x94 Map";

// The renderer's per-window objects (swap chain and back-buffer view). The renderer defines both
// types; the record only owns them. The render thread holds `present`'s lock for a whole frame and
// the window thread holds it to release the pair, so the two never overlap.
struct PresentTarget;
struct PresentTargetDeleter {
  void operator()(PresentTarget* target) const noexcept;
};
struct PresentSlot {
  std::unique_ptr<PresentTarget, PresentTargetDeleter> target;
  // Set once the content window is gone: no frame may build a chain for its stale handle again.
  bool contentWindowDestroyed = false;
};

struct WindowState {
  WindowState();
  ~WindowState();
  WindowState(const WindowState&) = delete;
  WindowState& operator=(const WindowState&) = delete;

  std::atomic<NativeWindow> frameWindow{nullptr};
  std::atomic<NativeWindow> contentWindow{nullptr};
  Guarded<PresentSlot> present;
  // Set while the window thread waits to release the pair: frames of this window stand aside until
  // it has, since back-to-back frames would otherwise hold the pair nearly all the time.
  std::atomic<bool> swapChainReleasePending{false};
  Guarded<WindowThreadHandle> windowThread;

  std::atomic<int32_t> clientWidth{800};
  std::atomic<int32_t> clientHeight{600};
  std::atomic<void*> frameTexture{nullptr};
  struct UvRect {
    std::atomic<float> u0{0.0f};
    std::atomic<float> v0{0.0f};
    std::atomic<float> u1{1.0f};
    std::atomic<float> v1{1.0f};
  } uvRect;
  std::atomic<bool> inSizeMove{false};
  std::atomic<bool> windowOpen{true};

  Guarded<EventQueue> eventQueue;

  std::atomic<float> mouseX{-1.0f};
  std::atomic<float> mouseY{-1.0f};
  std::atomic<bool> leftButtonDown{false};
  std::atomic<bool> rightButtonDown{false};
  std::atomic<int32_t> wheelAccumulator{0};
  std::atomic<bool> overlayWantsMouse{false};

  Guarded<StatusText> statusText;
  Guarded<NameList> locoNames;
  Guarded<NameList> locationNames;

  std::atomic<float> mapRotation{0.0f};
  std::atomic<float> mapZoom{500.0f};
  std::atomic<bool> syncRotation{false};
  std::atomic<bool> cartwellInstalled{false};
  std::atomic<bool> followPlayer{false};
  std::atomic<bool> alwaysOnTop{false};

  std::atomic<int32_t> windowX{-1};
  std::atomic<int32_t> windowY{-1};
  std::atomic<int32_t> windowWidth{900};
  std::atomic<int32_t> windowHeight{700};
};

}  // namespace orvik
