// Where a float window opens, against tables of monitor layouts: monitors left of and above the
// primary one, of different sizes, with a gap between them, one unplugged or made smaller since the
// file was saved, and the leftovers of older files (a maximised -8/-8, a minimised -32000/-32000).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "plugin/placement.h"

namespace orvik {
namespace {

constexpr FrameMetrics kFrame{8, 23};
constexpr int32_t kRequestedWidth = 960;
constexpr int32_t kRequestedHeight = 640;

// A layout answering as the system's MonitorFromRect does: the monitor that overlaps a rectangle
// most, or the nearest one.
class MonitorTable final : public MonitorLayout {
 public:
  explicit MonitorTable(std::vector<MonitorAreas> monitors) : monitors_(std::move(monitors)) {}

  std::optional<MonitorAreas> Overlapping(const ScreenRect& rect) const override {
    int64_t best = 0;
    std::optional<MonitorAreas> found;
    for (const MonitorAreas& m : monitors_) {
      const int64_t w = std::min<int64_t>(rect.right, m.monitor.right) - std::max<int64_t>(rect.left, m.monitor.left);
      const int64_t h = std::min<int64_t>(rect.bottom, m.monitor.bottom) - std::max<int64_t>(rect.top, m.monitor.top);
      if (w > 0 && h > 0 && w * h > best) best = w * h, found = m;
    }
    return found;
  }
  MonitorAreas Nearest(const ScreenRect& rect) const override {
    if (std::optional<MonitorAreas> overlapping = Overlapping(rect)) return *overlapping;
    double best = 1e300;
    MonitorAreas nearest = monitors_.front();
    for (const MonitorAreas& m : monitors_) {
      const double dx = std::max({0.0, double(m.monitor.left) - rect.right, double(rect.left) - m.monitor.right});
      const double dy = std::max({0.0, double(m.monitor.top) - rect.bottom, double(rect.top) - m.monitor.bottom});
      if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, nearest = m;
    }
    return nearest;
  }

 private:
  std::vector<MonitorAreas> monitors_;
};

// The placement lines of a settings file.
struct SavedWindow {
  int32_t x = -1;
  int32_t y = -1;
  int32_t width = 0;
  int32_t height = 0;
};
SettingsValues Settings(const SavedWindow& saved) {
  SettingsValues values;
  values.windowX = saved.x;
  values.windowY = saved.y;
  values.windowWidth = saved.width;
  values.windowHeight = saved.height;
  return values;
}

// A monitor with a taskbar of 40 pixels along its bottom.
MonitorAreas Monitor(int32_t left, int32_t top, int32_t width, int32_t height) {
  return {{left, top, left + width, top + height}, {left, top, left + width, top + height - 40}};
}

const MonitorAreas kPrimary = Monitor(0, 0, 1920, 1080);
const MonitorAreas kLeft = Monitor(-1280, 56, 1280, 1024);  // smaller, its top a little lower
const MonitorAreas kAbove = Monitor(-320, -1440, 2560, 1440);
const MonitorAreas kRightAfterGap = Monitor(2020, 0, 1600, 900);  // 100 pixels of nothing between

struct PlacementCase {
  const char* name;
  std::vector<MonitorAreas> monitors;
  SavedWindow saved;
  CreationGeometry expected;
};

CreationGeometry At(int32_t x, int32_t y, int32_t width, int32_t height) { return {false, x, y, width, height}; }
CreationGeometry SystemPlaced(int32_t width, int32_t height) { return {true, 0, 0, width, height}; }

TEST(Placement, FollowsTheMonitorsThatExistNow) {
  const PlacementCase cases[] = {
      {"on the primary monitor", {kPrimary}, {100, 80, 700, 500}, At(100, 80, 700, 500)},
      {"on a monitor left of the primary", {kPrimary, kLeft}, {-1000, 300, 700, 500}, At(-1000, 300, 700, 500)},
      {"on a monitor above the primary", {kPrimary, kAbove}, {200, -1200, 700, 500}, At(200, -1200, 700, 500)},
      {"straddling two monitors", {kPrimary, kLeft}, {-300, 200, 700, 500}, At(-300, 200, 700, 500)},
      {"only the title bar's end on the screen", {kPrimary}, {1900, 500, 700, 500}, At(1900, 500, 700, 500)},
      {"the frame above the screen, the title bar on it", {kPrimary}, {300, -20, 700, 500}, At(300, -20, 700, 500)},
      // The caption starts below the top border: these rows tell the two apart at the top and
      // bottom edges of a monitor (8 + 23 pixels of frame and caption).
      {"the caption's last row on the top edge", {kPrimary}, {300, -30, 700, 500}, At(300, -30, 700, 500)},
      {"the caption just above the top edge", {kPrimary}, {300, -31, 700, 500}, At(300, 0, 700, 500)},
      {"the caption's first row on the bottom edge", {kPrimary}, {300, 1071, 700, 500}, At(300, 1071, 700, 500)},
      {"only the top border on the bottom edge", {kPrimary}, {300, 1075, 700, 500}, At(300, 540, 700, 500)},
      {"the caption just below the bottom edge", {kPrimary}, {300, 1072, 700, 500}, At(300, 540, 700, 500)},
      {"the caption's first row on the right monitor's bottom edge",
       {kPrimary, kRightAfterGap},
       {2100, 891, 700, 500},
       At(2100, 891, 700, 500)},
      {"only the top border on the right monitor's bottom edge",
       {kPrimary, kRightAfterGap},
       {2100, 892, 700, 500},
       At(2100, 360, 700, 500)},
      // The body lies on the left monitor, the caption above its top: nothing to grab.
      {"title bar above the left monitor's top", {kPrimary, kLeft}, {-1000, 10, 700, 500}, At(-1000, 56, 700, 500)},
      {"in the gap between two monitors", {kPrimary, kRightAfterGap}, {1925, 100, 80, 300}, At(1840, 100, 80, 300)},
      {"left monitor unplugged", {kPrimary}, {-1000, 300, 700, 500}, At(0, 300, 700, 500)},
      {"above monitor unplugged", {kPrimary}, {200, -1200, 700, 500}, At(200, 0, 700, 500)},
      {"unplugged, larger than what is left", {kPrimary}, {-2500, -100, 2400, 1300}, At(0, 0, 1920, 1040)},
      {"the right monitor unplugged, onto the nearer one",
       {kPrimary, kLeft},
       {2400, 700, 900, 600},
       At(1020, 440, 900, 600)},
      {"primary made smaller", {Monitor(0, 0, 1280, 720)}, {1600, 600, 800, 500}, At(480, 180, 800, 500)},
      {"far below every monitor", {kPrimary, kAbove}, {100, 5000, 700, 500}, At(100, 540, 700, 500)},
      {"no saved position", {kPrimary}, {-1, -1, 700, 500}, SystemPlaced(700, 500)},
      {"one coordinate -1 is a position", {kPrimary}, {-1, 300, 700, 500}, At(-1, 300, 700, 500)},
      {"no usable size", {kPrimary}, {100, 100, 0, -5}, At(100, 100, kRequestedWidth, kRequestedHeight)},
      {"no usable size, off the screen", {kPrimary}, {-5000, 100, 0, 0}, At(0, 100, kRequestedWidth, kRequestedHeight)},
      // An older file from a window closed maximised: its frame around the work area, title bar on it.
      {"older file, closed maximised", {kPrimary}, {-8, -8, 1936, 1056}, At(-8, -8, 1936, 1056)},
      {"older file, closed maximised on an unplugged monitor",
       {kPrimary},
       {-1288, 48, 1296, 1000},
       At(0, 40, 1296, 1000)},
      {"older file, closed minimised",
       {kPrimary, kLeft},
       {-32000, -32000, 160, 31},
       SystemPlaced(kRequestedWidth, kRequestedHeight)},
      {"nonsense values", {kPrimary}, {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN}, At(0, 400, 1920, kRequestedHeight)},
      {"near the end of the number range", {kPrimary}, {INT32_MAX - 10, 100, 700, 500}, At(1220, 100, 700, 500)},
  };
  for (const PlacementCase& c : cases) {
    const MonitorTable monitors(c.monitors);
    const CreationGeometry got = PlaceWindow(Settings(c.saved), kRequestedWidth, kRequestedHeight, kFrame, monitors);
    EXPECT_EQ(got.systemPlaces, c.expected.systemPlaces) << c.name;
    if (!c.expected.systemPlaces) {
      EXPECT_EQ(got.x, c.expected.x) << c.name;
      EXPECT_EQ(got.y, c.expected.y) << c.name;
    }
    EXPECT_EQ(got.width, c.expected.width) << c.name;
    EXPECT_EQ(got.height, c.expected.height) << c.name;
  }
}

TEST(Placement, ABorderlessWindowStaysWhileItsToolbarAlongTheBottomIsOnAMonitor) {
  // No caption at the top: the player drags a borderless window by its toolbar, 22 pixels along the
  // bottom of its client area, and the frame's border and caption count for nothing.
  constexpr FrameMetrics kBorderless{kFrame.border, kFrame.caption, true};
  const PlacementCase cases[] = {
      {"the top above the screen, the toolbar on it", {kPrimary}, {300, -400, 700, 500}, At(300, -400, 700, 500)},
      {"the toolbar's last row on the top edge", {kPrimary}, {300, -499, 700, 500}, At(300, -499, 700, 500)},
      {"the toolbar just above the top edge", {kPrimary}, {300, -500, 700, 500}, At(300, 0, 700, 500)},
      {"the toolbar's first row on the bottom edge", {kPrimary}, {300, 601, 700, 500}, At(300, 601, 700, 500)},
      // A framed window here keeps its place: its caption is on the screen.
      {"the top on the screen, the toolbar just below the bottom edge",
       {kPrimary},
       {300, 602, 700, 500},
       At(300, 540, 700, 500)},
      {"only the toolbar's first column on the right edge", {kPrimary}, {1919, 300, 700, 500}, At(1919, 300, 700, 500)},
      {"the toolbar in the gap between two monitors",
       {kPrimary, kRightAfterGap},
       {1925, 100, 80, 300},
       At(1840, 100, 80, 300)},
      {"shorter than the toolbar, on the bottom edge", {kPrimary}, {300, 1075, 700, 10}, At(300, 1075, 700, 10)},
  };
  for (const PlacementCase& c : cases) {
    const MonitorTable monitors(c.monitors);
    const CreationGeometry got =
        PlaceWindow(Settings(c.saved), kRequestedWidth, kRequestedHeight, kBorderless, monitors);
    EXPECT_FALSE(got.systemPlaces) << c.name;
    EXPECT_EQ(got.x, c.expected.x) << c.name;
    EXPECT_EQ(got.y, c.expected.y) << c.name;
    EXPECT_EQ(got.width, c.expected.width) << c.name;
    EXPECT_EQ(got.height, c.expected.height) << c.name;
  }
}

TEST(Placement, ARequestOfNoSizeWithoutASavedSizeIsPlacedAsOnePixel) {
  // The game asked for no size and the file has none: the caption check takes one pixel of width
  // (the system gives such a window its smallest size from the same corner).
  const struct {
    const char* name;
    int32_t requested;
    SavedWindow saved;
    CreationGeometry expected;
  } cases[] = {
      {"0 x 0, on the screen", 0, {100, 100, 0, 0}, At(100, 100, 0, 0)},
      {"0 x 0, off the screen", 0, {-5000, 100, 0, -3}, At(0, 100, 1, 1)},
      {"negative, on the screen", -5, {100, 100, -1, 0}, At(100, 100, -5, -5)},
      {"negative, below the screen", -5, {100, 5000, 0, 0}, At(100, 1039, 1, 1)},
      {"0 x 0, at the right edge", 0, {1919, 500, 0, 0}, At(1919, 500, 0, 0)},
  };
  const MonitorTable monitors({kPrimary});
  for (const auto& c : cases) {
    const CreationGeometry got = PlaceWindow(Settings(c.saved), c.requested, c.requested, kFrame, monitors);
    EXPECT_FALSE(got.systemPlaces) << c.name;
    EXPECT_EQ(got.x, c.expected.x) << c.name;
    EXPECT_EQ(got.y, c.expected.y) << c.name;
    EXPECT_EQ(got.width, c.expected.width) << c.name;
    EXPECT_EQ(got.height, c.expected.height) << c.name;
  }
}

// The saved corners the placement grids try along one axis: a coarse grid far beyond the monitors,
// and around every monitor edge the corners that put the window's own edge, its border's inner edge
// or its caption's far edge one pixel either side of it (the window `size` long on that axis).
std::vector<int32_t> GridAlong(const std::vector<MonitorAreas>& monitors, bool across, int32_t size) {
  std::vector<int32_t> corners;
  for (int32_t at = -40000; at <= 40000; at += across ? 731 : 877) corners.push_back(at);
  const int32_t b = kFrame.border, c = kFrame.caption;
  const int32_t offsets[] = {0, b, b + c, size - b, size};
  for (const MonitorAreas& m : monitors) {
    const int32_t edges[] = {across ? m.monitor.left : m.monitor.top, across ? m.monitor.right : m.monitor.bottom};
    for (int32_t edge : edges) {
      for (int32_t offset : offsets) {
        for (int32_t step : {-1, 0, 1}) corners.push_back(edge - offset + step);
      }
    }
  }
  return corners;
}

const std::vector<MonitorAreas> kGridMonitors{kPrimary, kLeft, kAbove, kRightAfterGap};
constexpr SavedWindow kGridWindow{0, 0, 900, 700};

// The title bar of a window of the grid's size with its outer corner at (x, y).
ScreenRect TitleBarAt(int32_t x, int32_t y, int32_t width) {
  return {x + kFrame.border, y + kFrame.border, x + width - kFrame.border, y + kFrame.border + kFrame.caption};
}

TEST(Placement, AWindowWhoseTitleBarIsOnAMonitorStaysWhereItWas) {
  const MonitorTable monitors(kGridMonitors);
  for (int32_t x : GridAlong(kGridMonitors, true, kGridWindow.width)) {
    for (int32_t y : GridAlong(kGridMonitors, false, kGridWindow.height)) {
      if (!monitors.Overlapping(TitleBarAt(x, y, kGridWindow.width))) continue;
      // The corners that mean "no place saved" are the system's to place.
      if ((x == kNoSavedPosition && y == kNoSavedPosition) || (x == kParkedMinimized && y == kParkedMinimized))
        continue;
      const SavedWindow saved{x, y, kGridWindow.width, kGridWindow.height};
      const CreationGeometry got = PlaceWindow(Settings(saved), kRequestedWidth, kRequestedHeight, kFrame, monitors);
      ASSERT_FALSE(got.systemPlaces) << x << "," << y;
      ASSERT_TRUE(got.x == x && got.y == y) << x << "," << y << " came back at " << got.x << "," << got.y;
    }
  }
}

TEST(Placement, EveryPlacedWindowHasItsCaptionOnAMonitorAndARescuedOneFitsTheWorkArea) {
  // Every saved corner on the grid: wherever the window was, it comes back where the player can
  // grab it.
  const MonitorTable monitors(kGridMonitors);
  for (int32_t x : GridAlong(kGridMonitors, true, kGridWindow.width)) {
    for (int32_t y : GridAlong(kGridMonitors, false, kGridWindow.height)) {
      const SavedWindow saved{x, y, kGridWindow.width, kGridWindow.height};
      const CreationGeometry got = PlaceWindow(Settings(saved), kRequestedWidth, kRequestedHeight, kFrame, monitors);
      if (got.systemPlaces) continue;
      const ScreenRect titleBar{got.x + kFrame.border, got.y + kFrame.border, got.x + got.width - kFrame.border,
                                got.y + kFrame.border + kFrame.caption};
      ASSERT_TRUE(monitors.Overlapping(titleBar).has_value()) << x << "," << y;
      if (got.x != x || got.y != y) {
        const ScreenRect work = monitors.Nearest({got.x, got.y, got.x + got.width, got.y + got.height}).work;
        EXPECT_GE(got.x, work.left);
        EXPECT_GE(got.y, work.top);
        EXPECT_LE(got.x + got.width, work.right);
        EXPECT_LE(got.y + got.height, work.bottom);
      }
    }
  }
}

}  // namespace
}  // namespace orvik
