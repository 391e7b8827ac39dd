// Every open window keeps its own place: two and three windows moved apart and closed in either
// order each leave their own settings file (config.ini, config-2.ini, config-3.ini), opened again
// they come back where they were, and a window closed and opened again while the others stay open
// gets its place back.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gtest_windows.h"
#include "window_host_fixture.h"

using namespace fixture;

namespace {

const POINT kPlaces[] = {{40, 30}, {520, 60}, {280, 380}};
constexpr int kWidth = 420, kHeight = 320;

std::wstring SlotPath(int slot) {
  return slot == 1 ? SettingsPath() : SettingsFolder() + L"\\config-" + std::to_wstring(slot) + L".ini";
}
// "x,y" of a slot's file, or "none".
std::string SavedCorner(int slot) {
  HANDLE file = CreateFileW(SlotPath(slot).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "none";
  char bytes[1024] = {};
  DWORD read = 0;
  ReadFile(file, bytes, sizeof bytes - 1, &read, nullptr);
  CloseHandle(file);
  long x = 0, y = 0;
  if (std::sscanf(bytes, "windowX=%ld\r\nwindowY=%ld", &x, &y) != 2) return "unreadable";
  return std::to_string(x) + "," + std::to_string(y);
}
std::string Corner(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
POINT CornerOf(HWND frame) {
  RECT r{};
  GetWindowRect(frame, &r);
  return {r.left, r.top};
}

OpenedWindow Open(int index) {
  const std::wstring title = L"Orvik slot " + std::to_wstring(index);
  return OpenWindow(Orvik(), title, kWidth, kHeight, OpenUntil::Shown);
}

struct CloseOrder {
  const char* name;
  std::vector<int> order;
};

TEST(WindowSlots, TwoAndThreeWindowsMovedApartAndClosedInEitherOrderComeBackWhereEachWas) {
  EXPECT_TRUE(Orvik().Complete());
  const CloseOrder orders[] = {
      {"two, first closed first", {0, 1}},
      {"two, second closed first", {1, 0}},
      {"three, in opening order", {0, 1, 2}},
      {"three, last first", {2, 0, 1}},
  };
  for (const CloseOrder& c : orders) {
    SCOPED_TRACE(c.name);
    ClearSettings();
    std::vector<OpenedWindow> windows;
    for (size_t i = 0; i < c.order.size(); ++i) {
      windows.push_back(Open(static_cast<int>(i)));
      EXPECT_NE(windows.back().frame, nullptr);
      SetWindowPos(windows.back().frame, nullptr, kPlaces[i].x, kPlaces[i].y, kWidth, kHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (int index : c.order) Orvik().destroyWindow(windows[index].id);
    EXPECT_TRUE(FloatWindows().empty());
    for (size_t i = 0; i < c.order.size(); ++i) {
      const std::string saved = SavedCorner(static_cast<int>(i) + 1);
      if (saved != Corner(kPlaces[i])) std::printf("    slot %zu saved %s\n", i + 1, saved.c_str());
      EXPECT_EQ(saved, Corner(kPlaces[i]));
    }
    EXPECT_EQ(SavedCorner(static_cast<int>(c.order.size()) + 1), "none");

    // Opened again, one after the other, each stands where its slot's window was.
    std::vector<OpenedWindow> again;
    for (size_t i = 0; i < c.order.size(); ++i) {
      again.push_back(Open(static_cast<int>(i)));
      EXPECT_NE(again.back().frame, nullptr);
      if (again.back().frame == nullptr) continue;
      EXPECT_EQ(Corner(CornerOf(again.back().frame)), Corner(kPlaces[i]));
    }
    for (const OpenedWindow& w : again) Orvik().destroyWindow(w.id);
  }
  ClearSettings();
}

TEST(WindowSlots, AWindowClosedAndOpenedAgainWhileTheOthersStayOpenGetsItsOwnPlaceBack) {
  for (int reopened = 0; reopened < 3; ++reopened) {
    SCOPED_TRACE(::testing::Message() << "window " << reopened + 1 << " of three");
    ClearSettings();
    std::vector<OpenedWindow> windows;
    for (int i = 0; i < 3; ++i) {
      windows.push_back(Open(i));
      SetWindowPos(windows.back().frame, nullptr, kPlaces[i].x, kPlaces[i].y, kWidth, kHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Its user closes it; the game opens it again.
    PostMessageW(windows[reopened].frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(windows[reopened].frame); }, 3000));
    Orvik().destroyWindow(windows[reopened].id);
    windows[reopened] = Open(reopened);
    EXPECT_TRUE(windows[reopened].frame != nullptr);
    if (windows[reopened].frame != nullptr) {
      EXPECT_EQ(Corner(CornerOf(windows[reopened].frame)), Corner(kPlaces[reopened]));
    }
    // The others never moved.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Corner(CornerOf(windows[i].frame)), Corner(kPlaces[i]));
    for (const OpenedWindow& w : windows) Orvik().destroyWindow(w.id);
  }
  ClearSettings();
}

}  // namespace
