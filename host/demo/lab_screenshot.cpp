// The agent's request protocol: one request line written to "req" (through a rename, so that it
// appears whole), one exit status read back from "resp".
#include "lab_screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvik::demo {
namespace {

std::string AgentDir() {
  const char* dir = std::getenv("ORVIK_AGENT_DIR");
  return dir != nullptr ? dir : "";
}

}  // namespace

bool LabAgentPresent() { return !AgentDir().empty(); }

bool RequestLabScreenshot(RECT area) {
  const std::string dir = AgentDir();
  if (dir.empty()) return false;
  // The agent crops the X screen; keep the rectangle on it.
  const LONG screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  if (area.left < 0) area.left = 0;
  if (area.top < 0) area.top = 0;
  if (area.right > screenW) area.right = screenW;
  if (area.bottom > screenH) area.bottom = screenH;
  if (area.right <= area.left || area.bottom <= area.top) return false;

  const std::string request = dir + "\\req", temp = dir + "\\req.tmp", answer = dir + "\\resp";
  DeleteFileA(answer.c_str());
  FILE* out = std::fopen(temp.c_str(), "wb");
  if (out == nullptr) return false;
  std::fprintf(out, "shot %ld %ld %ld %ld\n", area.left, area.top, area.right - area.left, area.bottom - area.top);
  std::fclose(out);
  if (!MoveFileExA(temp.c_str(), request.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
  for (int waited = 0; waited < 20000; waited += 10) {
    if (FILE* in = std::fopen(answer.c_str(), "rb")) {
      int status = -1;
      const bool read = std::fscanf(in, "%d", &status) == 1;
      std::fclose(in);
      DeleteFileA(answer.c_str());
      return read && status == 0;
    }
    Sleep(10);
  }
  return false;
}

}  // namespace orvik::demo
