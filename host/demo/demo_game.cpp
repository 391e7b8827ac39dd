// The demo game's frame: events first (mouse records drive the map, commands the camera and the
// flags), then the camera, the status line, the map image and one render event.
#include "demo_game.h"

#include <cmath>
#include <cstdio>

#include "window/window_classes.h"

namespace orvik::demo {
namespace {

constexpr int kPollBatch = 256;
constexpr int kReleaseFrames = 4;

const char16_t* U16(const std::wstring& text) { return reinterpret_cast<const char16_t*>(text.c_str()); }

void Append(std::u16string& out, const std::string& ascii) {
  for (char c : ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

// A list position as a command carries it; -1 unless it names an entry of a list of `count`.
int ListIndex(float argument, int count) {
  if (!std::isfinite(argument) || argument < 0 || argument != std::floor(argument)) return -1;
  return argument < static_cast<float>(count) ? static_cast<int>(argument) : -1;
}

// The float window of this process with this caption: another program may show the same caption.
HWND OwnFloatWindow(const std::wstring& caption) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, kFloatWindowClassName, caption.c_str())) != nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) return window;
  }
  return nullptr;
}

float UsableZoom(float zoom) {
  if (!std::isfinite(zoom) || zoom <= 0) return 500.0f;
  return zoom < kMinZoom ? kMinZoom : (zoom > kMaxZoom ? kMaxZoom : zoom);
}

float UsableRotation(float degrees) {
  if (!std::isfinite(degrees)) return 0.0f;
  const float turned = std::fmod(degrees, 360.0f);
  return turned < 0 ? turned + 360.0f : turned;
}

}  // namespace

DemoGame::DemoGame(host::EngineHost& host, DemoOptions options)
    : host_(host), api_(host.Api()), options_(std::move(options)) {}

DemoGame::~DemoGame() {
  if (id_ != 0) api_.destroyWindow(id_);
}

bool DemoGame::Open() {
  if (id_ != 0 || !api_.Complete()) return id_ != 0;
  id_ = api_.createWindow(U16(options_.caption), options_.width, options_.height);
  if (id_ == 0) return false;
  floatWindow_ = OwnFloatWindow(options_.caption);

  // The plugin kept the map settings of the last run; the game takes them back, within reason.
  api_.getPersistedState(id_, &restored_.restoredFollow, &restored_.restoredSync, &restored_.restoredRotation,
                         &restored_.restoredZoom);
  followPlayer_ = restored_.restoredFollow != 0;
  syncRotation_ = restored_.restoredSync != 0;
  view_.zoom = UsableZoom(restored_.restoredZoom);
  view_.rotation = UsableRotation(restored_.restoredRotation);
  if (view_.zoom != restored_.restoredZoom) api_.setMapZoom(id_, view_.zoom);
  if (view_.rotation != restored_.restoredRotation) api_.setMapRotation(id_, view_.rotation);
  // The map opens on the whole railway; following the player, it moves to the player's train.
  view_.centre = world_.Middle();

  api_.setLocationList(id_, world_.StationList().c_str());
  api_.setLocoList(id_, world_.TrainList().c_str());
  api_.setCartwellInstalled(id_, options_.cartwellInstalled);
  start_ = std::chrono::steady_clock::now();
  {
    auto observed = observed_.Lock();
    *observed = restored_;
  }
  Publish({}, true);
  return true;
}

double DemoGame::RailwaySeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

bool DemoGame::Frame() {
  if (id_ == 0) return false;
  int32_t width = 0, height = 0;
  api_.getWindowSize(id_, &width, &height);
  // 0 x 0 is also what a minimized window reports; only a window that is gone has been closed.
  const bool closed = (width == 0 || height == 0) && !IsWindow(floatWindow_);
  imageWidth_ = width;
  imageHeight_ = height;

  std::vector<InputEvent> received;
  InputEvent batch[kPollBatch];
  while (!pollsHeld_.load()) {
    const int n = api_.pollInputEvents(id_, batch, kPollBatch);
    for (int i = 0; i < n; ++i) {
      received.push_back(batch[i]);
      Handle(batch[i]);
    }
    if (n < kPollBatch) break;
  }

  // Should a release ever go missing, a drag also ends once the button has been up for a few
  // frames; a release that is merely on its way arrives well within them.
  if (dragging_) {
    if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0) {
      releasedFrames_ = 0;
    } else if (++releasedFrames_ >= kReleaseFrames) {
      dragging_ = false;
    }
  }

  if (closed) {
    api_.destroyWindow(id_);
    id_ = 0;
    Publish(received, false);
    return false;
  }
  const double seconds = RailwaySeconds();
  UpdateCamera(seconds);
  UpdateStatus(seconds);
  if (width > 0 && height > 0 && ShowFrame(width, height, seconds)) ++frames_;
  Publish(received, true);
  return true;
}

void DemoGame::Handle(const InputEvent& event) {
  switch (static_cast<InputEventKind>(event.kind)) {
    case InputEventKind::LeftDown:
      dragging_ = true;
      dragX_ = event.x;
      dragY_ = event.y;
      releasedFrames_ = 0;
      break;
    case InputEventKind::MouseMove:
    case InputEventKind::LeftUp: {
      if (!dragging_) break;
      const double dx = (event.x - dragX_) * imageWidth_, dy = (event.y - dragY_) * imageHeight_;
      if (dx != 0 || dy != 0) {
        StopFollowing();  // the player takes the map in hand
        Pan(view_, dx, dy, imageWidth_, imageHeight_);
      }
      dragX_ = event.x;
      dragY_ = event.y;
      if (event.kind == static_cast<int32_t>(InputEventKind::LeftUp)) dragging_ = false;
      break;
    }
    case InputEventKind::Wheel: {
      if (!std::isfinite(event.delta) || event.delta == 0) break;
      const bool placed = imageWidth_ > 0 && imageHeight_ > 0 && (event.x != 0 || event.y != 0);
      const ImagePoint anchor = placed ? ImagePoint{event.x * imageWidth_, event.y * imageHeight_}
                                       : ImagePoint{imageWidth_ / 2.0, imageHeight_ / 2.0};
      ZoomAbout(view_, event.delta, anchor, imageWidth_, imageHeight_);
      api_.setMapZoom(id_, view_.zoom);
      break;
    }
    case InputEventKind::Command:
      if (std::isfinite(event.x)) HandleCommand(static_cast<OverlayCommand>(static_cast<int32_t>(event.x)), event.y);
      break;
    case InputEventKind::RightDown:
    case InputEventKind::RightUp:
      break;
  }
}

void DemoGame::HandleCommand(OverlayCommand command, float argument) {
  const double now = RailwaySeconds();
  switch (command) {
    case OverlayCommand::CenterOnPlayer:
      view_.centre = world_.TrainAt(0, now).at;
      break;
    case OverlayCommand::ToggleFollowMode:
      if (followPlayer_ || followedTrain_ >= 0) {
        StopFollowing();
      } else if (lastFollowWasTrain_) {
        FollowTrain(selectedTrain_);
      } else {
        SetFollowPlayer(true);
      }
      break;
    case OverlayCommand::FollowCamera:
      SetFollowPlayer(true);
      break;
    case OverlayCommand::FollowSelectedLoco:
      FollowTrain(selectedTrain_);
      break;
    case OverlayCommand::FollowLoco: {
      const int train = ListIndex(argument, world_.TrainCount());
      if (train < 0) break;
      selectedTrain_ = train;
      FollowTrain(train);
      break;
    }
    case OverlayCommand::JumpToLocation: {
      const int station = ListIndex(argument, static_cast<int>(world_.Stations().size()));
      if (station < 0) break;
      StopFollowing();
      view_.centre = world_.Stations()[static_cast<size_t>(station)].at;
      break;
    }
    case OverlayCommand::SetRotation:
      // The compass has already turned its needle and cleared the plugin's sync flag.
      if (std::isfinite(argument)) view_.rotation = UsableRotation(argument);
      syncRotation_ = false;
      break;
    case OverlayCommand::ResetRotation:
      view_.rotation = 0;
      syncRotation_ = false;
      break;
    case OverlayCommand::ToggleSyncRotation:
      syncRotation_ = !syncRotation_;
      api_.setMapSyncPlayer(id_, syncRotation_);
      break;
    case OverlayCommand::ToggleFollowPlayer:
      SetFollowPlayer(!followPlayer_);
      break;
  }
}

void DemoGame::SetFollowPlayer(bool follow) {
  followPlayer_ = follow;
  api_.setFollowPlayer(id_, follow);
  if (follow) {
    followedTrain_ = -1;
    lastFollowWasTrain_ = false;
  }
}

void DemoGame::StopFollowing() {
  if (followPlayer_) SetFollowPlayer(false);
  followedTrain_ = -1;
}

void DemoGame::FollowTrain(int train) {
  if (followPlayer_) SetFollowPlayer(false);
  followedTrain_ = train;
  lastFollowWasTrain_ = true;
}

void DemoGame::UpdateCamera(double seconds) {
  const TrainPosition player = world_.TrainAt(0, seconds);
  if (followPlayer_) {
    view_.centre = player.at;
  } else if (followedTrain_ >= 0) {
    view_.centre = world_.TrainAt(followedTrain_, seconds).at;
  }
  if (syncRotation_) {
    // Turn the map so that the player's train runs straight up, as the cab's camera sees it.
    const float rotation = UsableRotation(static_cast<float>(360.0 - player.heading));
    if (std::fabs(rotation - view_.rotation) > 0.01f) {
      view_.rotation = rotation;
      api_.setMapRotation(id_, rotation);
    }
  }
}

void DemoGame::UpdateStatus(double seconds) {
  const long minutes = (6 * 60 + static_cast<long>(seconds)) % (24 * 60);  // one railway minute a second
  char clock[64];
  std::snprintf(clock, sizeof clock, "%02ld:%02ld", minutes / 60, minutes % 60);
  char zoom[32];
  std::snprintf(zoom, sizeof zoom, "Zoom %.0f", static_cast<double>(view_.zoom));
  std::u16string status;
  Append(status, clock);
  status += u"  \u00B7  ";
  Append(status, zoom);
  if (followPlayer_) {
    status += u"  \u00B7  ";
    Append(status, "Following the player");
  } else if (followedTrain_ >= 0) {
    status += u"  \u00B7  ";
    status += u"Following " + world_.TrainName(followedTrain_);
  }
  if (status != status_) {
    status_ = status;
    api_.setStatusText(id_, status_.c_str());
  }
}

bool DemoGame::ShowFrame(int width, int height, double seconds) {
  if (!canvas_.Resize(width, height)) return false;
  D3D11_TEXTURE2D_DESC desc{};
  if (texture_) texture_->GetDesc(&desc);
  if (!texture_ || desc.Width != static_cast<UINT>(width) || desc.Height != static_cast<UINT>(height)) {
    ComPtr<ID3D11Texture2D> texture = host_.CreateTexture(DXGI_FORMAT_B8G8R8A8_UNORM, static_cast<UINT>(width),
                                                          static_cast<UINT>(height), nullptr, 0);
    if (!texture) return false;
    // No frame is being composed now (frames run only inside this game's render events), so the old
    // texture can go as soon as the new one is set.
    api_.setFrameTexture(id_, texture.Get(), 0.0f, 0.0f, 1.0f, 1.0f);
    texture_ = texture;
  }
  MapScene scene;
  scene.world = &world_;
  scene.view = view_;
  scene.seconds = seconds;
  scene.followedTrain = followPlayer_ ? 0 : followedTrain_;
  painter_.Paint(canvas_, scene);
  ID3D11Texture2D* texture = texture_.Get();
  const void* pixels = canvas_.Pixels();
  const UINT pitch = canvas_.Pitch();
  host_.RenderEvent(
      id_, [&](ID3D11DeviceContext* context) { context->UpdateSubresource(texture, 0, nullptr, pixels, pitch, 0); });
  return true;
}

void DemoGame::Publish(const std::vector<InputEvent>& received, bool open) {
  auto observed = observed_.Lock();
  observed->received.insert(observed->received.end(), received.begin(), received.end());
  observed->view = view_;
  observed->followPlayer = followPlayer_;
  observed->syncRotation = syncRotation_;
  observed->followedTrain = followedTrain_;
  observed->imageWidth = canvas_.Width();
  observed->imageHeight = canvas_.Height();
  observed->frames = frames_;
  observed->open = open;
}

GameLoop::GameLoop(DemoGame& game)
    : game_(game), thread_([this] {
        auto next = std::chrono::steady_clock::now();
        while (!stop_.load() && game_.Frame()) {
          next += game_.Options().frameInterval;
          const auto now = std::chrono::steady_clock::now();
          if (next < now) next = now;
          std::this_thread::sleep_until(next);
        }
        running_.store(false);
      }) {}

GameLoop::~GameLoop() { Stop(); }

void GameLoop::Stop() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

}  // namespace orvik::demo
