// The Windows side of the lab agent: request and answer files in the folder that tools/wine-session
// names in ORVIK_AGENT_DIR.
#include "lab_agent.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lab {
namespace {

std::string AgentDir() {
  // getenv gives null for an unset variable, from which no std::string may be built; the empty
  // string stands for "no agent" in the functions below.
  const char* dir = std::getenv("ORVIK_AGENT_DIR");
  return dir != nullptr ? dir : "";
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool AgentAvailable() { return !AgentDir().empty(); }

int AgentRequest(const std::string& line, int timeoutMs) {
  const std::string dir = AgentDir();
  if (dir.empty()) return -1;
  const std::string request = dir + "\\req", temp = dir + "\\req.tmp", answer = dir + "\\resp";
  // An answer left by an earlier request that timed out would otherwise end the wait below at
  // once, with the wrong status.
  DeleteFileA(answer.c_str());
  {
    // Written in full under another name, closed at the end of this block and only then renamed,
    // so that the agent can't read half a request. Binary mode keeps the line end a bare "\n".
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << line << "\n";
  }
  if (!MoveFileExA(temp.c_str(), request.c_str(), MOVEFILE_REPLACE_EXISTING)) return -1;
  DWORD start = GetTickCount();
  while (!Exists(answer)) {
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (static_cast<int>(GetTickCount() - start) > timeoutMs) return -1;
    PumpMessages(5);
  }
  int status = -1;
  {
    std::ifstream in(answer);
    in >> status;
  }
  DeleteFileA(answer.c_str());
  return status;
}

uint32_t Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
  // Rows follow one another without padding: in an image 100 wide, pixel (3, 2) starts at byte (2
  // * 100 + 3) * 3 = 609.
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool Screenshot(int x, int y, int width, int height, Image& out) {
  std::ostringstream line;
  line << "shot " << x << " " << y << " " << width << " " << height;
  if (AgentRequest(line.str()) != 0) return false;
  std::ifstream in(AgentDir() + "\\shot.ppm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxValue = 0;
  in >> magic >> w >> h >> maxValue;
  // Exactly one whitespace byte parts the header from the pixels; left unread, it would shift
  // every channel by one byte.
  in.get();
  if (magic != "P6" || maxValue != 255 || w <= 0 || h <= 0) return false;
  out.width = w;
  out.height = h;
  out.rgb.resize(static_cast<size_t>(w) * h * 3);
  in.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
  return static_cast<size_t>(in.gcount()) == out.rgb.size();
}

int Pointer(const std::string& xdotoolArgs) { return AgentRequest("pointer " + xdotoolArgs); }

std::string XOpacityOf(const std::string& title) {
  if (AgentRequest("opacity " + title) != 0) return "";
  std::ifstream in(AgentDir() + "\\opacity.txt");
  std::string value;
  in >> value;
  return value;
}

POINT ClientOrigin(HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return origin;
}

void PumpMessages(DWORD ms) {
  DWORD start = GetTickCount();
  // The body runs before the time is looked at, so PumpMessages(0) still empties the queue once.
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Sleeps for up to 1 ms, or until a message comes, instead of spinning.
    if (ms > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  } while (GetTickCount() - start < ms);
}

bool ColourNear(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    // One channel a round, blue first: with a tolerance of 8, 0xF8 passes for 0xFF (7 apart) and
    // 0xF0 does not (15).
    int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
    if (a - e > tolerance || e - a > tolerance) return false;
  }
  return true;
}

}  // namespace lab
