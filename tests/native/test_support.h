// Shared helpers for the native tests: a private folder that stands in for the game's executable
// folder, so that each test process has its own settings file.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/pointer_route.h"
#include "plugin/window_state.h"
#include "stand_in_host.h"

namespace orvik::testing {

inline std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A fresh folder per test process, set as the stand-in's executable folder.
class GameFolder {
 public:
  GameFolder() {
    char pattern[] = "/tmp/orvik-test.XXXXXX";
    dir_ = mkdtemp(pattern);
    standin::SetExecutablePath(Widen(dir_ + "/Game.exe"));
  }
  ~GameFolder() {
    for (const std::string& name : SettingsFolderEntries()) std::remove((dir_ + "/Orvik/" + name).c_str());
    rmdir((dir_ + "/Orvik").c_str());
    rmdir(dir_.c_str());
    standin::SetExecutablePath(u"");
  }
  std::string SettingsPath() const { return dir_ + "/Orvik/config.ini"; }
  // The file of settings slot `slot` (config.ini for the first).
  std::string SlotPath(int slot) const {
    return slot == 1 ? SettingsPath() : dir_ + "/Orvik/config-" + std::to_string(slot) + ".ini";
  }
  void WriteSettings(const std::string& content) const {
    mkdir((dir_ + "/Orvik").c_str(), 0755);
    std::ofstream(SettingsPath(), std::ios::binary) << content;
  }
  std::string ReadSettings(int slot = 1) const {
    std::ifstream in(SlotPath(slot), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void MakeSettingsFolder() const { mkdir((dir_ + "/Orvik").c_str(), 0755); }
  // What the Orvik folder holds, sorted; empty without the folder.
  std::vector<std::string> SettingsFolderEntries() const {
    std::vector<std::string> names;
    if (DIR* folder = opendir((dir_ + "/Orvik").c_str())) {
      while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// The overlay's own mouse, as the window thread routes it while a popup covers the window: a move, a
// left press, a move with it held and its release. None of it is the game's.
inline void RouteOverlaysPress(WindowState& state) {
  state.pointerFeed.Lock()->footprint.popupOpen = true;
  const PointerAt at{40.0f, 30.0f, 800, 600};
  RouteMove(state, at);
  RouteButton(state, MouseButton::Left, true, at);
  RouteMove(state, PointerAt{60.0f, 30.0f, 800, 600});
  RouteButton(state, MouseButton::Left, false, at);
  state.pointerFeed.Lock()->footprint.Clear();
}

}  // namespace orvik::testing
