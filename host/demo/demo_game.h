// The demo game: a small railway game on the engine stand-in. It opens an Orvik window, draws its
// map into a texture every frame, feeds the status line and the name lists, and acts on every event
// the window hands back, as a real game would. Tests run the same game in-process and look at what
// it received.
#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine_host.h"
#include "map_canvas.h"
#include "map_painter.h"
#include "map_view.h"
#include "plugin/guarded.h"
#include "plugin/input_event.h"
#include "railway_world.h"

namespace orvik::demo {

using Microsoft::WRL::ComPtr;

inline constexpr wchar_t kDemoCaption[] = L"Ostvale Railway - Orvik demo";

struct DemoOptions {
  bool cartwellInstalled = false;  // the companion map add-on is present
  std::wstring caption = kDemoCaption;
  int width = 960;  // asked-for window size; the settings file may hold another
  int height = 640;
  // How often the main loop runs a frame: about 60 a second, or as slowly as a loaded machine does.
  std::chrono::milliseconds frameInterval{16};
};

// What the game has seen and where its map stands, as of its last frame.
struct GameSnapshot {
  std::vector<InputEvent> received;  // every record ORVIK_PollInputEvents handed over, in order
  MapView view;
  bool followPlayer = false;
  bool syncRotation = false;
  int followedTrain = -1;  // followed locomotive, -1 for none (following the player is separate)
  int imageWidth = 0;      // the map texture's size: the window's client size at that frame
  int imageHeight = 0;
  long long frames = 0;  // frames shown so far
  bool open = false;     // the window is open (false once the player closed it)
  // What ORVIK_GetPersistedState gave at start.
  int32_t restoredFollow = 0, restoredSync = 0;
  float restoredRotation = 0, restoredZoom = 0;
};

class DemoGame {
 public:
  // The host must be started (device, plugin) and outlive the game.
  DemoGame(host::EngineHost& host, DemoOptions options = {});
  // Destroys the window if it still exists.
  ~DemoGame();
  DemoGame(const DemoGame&) = delete;
  DemoGame& operator=(const DemoGame&) = delete;

  // Opens the window, restores the map settings it persisted and hands over the lists. False when
  // the window could not be opened.
  bool Open();
  // One game frame: drain and act on the window's events, move the trains, draw the map, show it.
  // Returns false once the player has closed the window; the game has destroyed it then.
  bool Frame();

  int32_t Id() const { return id_; }
  HWND FloatWindow() const { return floatWindow_; }
  GameSnapshot Snapshot() { return *observed_.Lock(); }
  // Forgets the records received so far, so that a test sees only what comes next.
  void ClearReceived() { observed_.Lock()->received.clear(); }
  // While held, the frames go on but the game does not poll, as while it loads or stalls.
  void HoldPolls(bool held) { pollsHeld_.store(held); }
  const DemoOptions& Options() const { return options_; }

 private:
  void Handle(const InputEvent& event);
  void HandleCommand(OverlayCommand command, float argument);
  void SetFollowPlayer(bool follow);
  void StopFollowing();
  void FollowTrain(int train);
  void UpdateCamera(double seconds);
  void UpdateStatus(double seconds);
  bool ShowFrame(int width, int height, double seconds);
  void Publish(const std::vector<InputEvent>& received, bool open);
  double RailwaySeconds() const;

  host::EngineHost& host_;
  const host::PluginApi& api_;
  DemoOptions options_;
  RailwayWorld world_;
  MapPainter painter_;
  MapCanvas canvas_;
  ComPtr<ID3D11Texture2D> texture_;  // the map texture of canvas_'s size, set on the window
  int32_t id_ = 0;
  HWND floatWindow_ = nullptr;

  // The game's own view of the map; the plugin keeps copies of the flags for its buttons.
  MapView view_;
  bool followPlayer_ = false;
  bool syncRotation_ = false;
  int followedTrain_ = -1;
  int selectedTrain_ = 0;  // "Selected loco": the last locomotive the player chose
  bool lastFollowWasTrain_ = false;
  bool dragging_ = false;
  float dragX_ = 0, dragY_ = 0;  // last pointer position of a drag, normalised
  int releasedFrames_ = 0;       // frames of a drag with the left button up and no release record
  int imageWidth_ = 0;           // this frame's client size, which mouse records are normalised to
  int imageHeight_ = 0;
  std::u16string status_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  long long frames_ = 0;
  GameSnapshot restored_;

  Guarded<GameSnapshot> observed_;
  std::atomic<bool> pollsHeld_{false};
};

// Runs a game's frames on a thread of its own, at its options' interval, until the player closes the window
// or Stop is called: the engine's main loop, while a test drives the pointer.
class GameLoop {
 public:
  explicit GameLoop(DemoGame& game);
  ~GameLoop();  // Stop
  GameLoop(const GameLoop&) = delete;
  GameLoop& operator=(const GameLoop&) = delete;

  void Stop();
  bool Running() const { return running_.load(); }

 private:
  DemoGame& game_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{true};
  std::thread thread_;
};

}  // namespace orvik::demo
