// Shared helpers for the native tests: a private folder that stands in for the game's executable
// folder, so that each test process has its own settings file.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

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
    std::remove(SettingsPath().c_str());
    rmdir((dir_ + "/Orvik").c_str());
    rmdir(dir_.c_str());
    standin::SetExecutablePath(u"");
  }
  std::string SettingsPath() const { return dir_ + "/Orvik/config.ini"; }
  void WriteSettings(const std::string& content) const {
    mkdir((dir_ + "/Orvik").c_str(), 0755);
    std::ofstream(SettingsPath(), std::ios::binary) << content;
  }
  std::string ReadSettings() const {
    std::ifstream in(SettingsPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void MakeSettingsFolder() const { mkdir((dir_ + "/Orvik").c_str(), 0755); }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

}  // namespace orvik::testing
