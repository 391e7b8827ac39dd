// The rules behind borderless and full screen, on layouts as data: which part of the client area a
// point is (map, toolbar grip, resize edges and corners), the grip's packing, the monitor a window
// covers in full screen, and where it comes back to, also after its monitor has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "plugin/full_screen.h"
#include "plugin/window_grip.h"

namespace orvik {

// Found by argument lookup, so that a failure says which rectangle.
std::ostream& operator<<(std::ostream& out, const ScreenRect& r) {
  return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

TEST(WindowGrip, PartsOfTheClientArea) {
  const ClientBox grip{0, 578, 742, 600};  // the toolbar of an 800 x 600 window left of its buttons
  const struct {
    int x, y;
    int edge;
    WindowPart part;
  } cases[] = {
      // With borders (no resize edge): the map, and the grip along the toolbar.
      {400, 300, 0, WindowPart::Map},
      {0, 0, 0, WindowPart::Map},
      {10, 590, 0, WindowPart::Grip},
      {741, 599, 0, WindowPart::Grip},
      {742, 590, 0, WindowPart::Map},  // the buttons' side is the overlay's
      {400, 577, 0, WindowPart::Map},
      // Without borders: the outer 6 pixels resize, corners take 12 along each side.
      {400, 300, 6, WindowPart::Map},
      {5, 300, 6, WindowPart::Left},
      {6, 300, 6, WindowPart::Map},
      {794, 300, 6, WindowPart::Right},
      {793, 300, 6, WindowPart::Map},
      {400, 5, 6, WindowPart::Top},
      {400, 594, 6, WindowPart::Bottom},  // the edge wins over the grip
      {400, 593, 6, WindowPart::Grip},
      {0, 0, 6, WindowPart::TopLeft},
      {11, 2, 6, WindowPart::TopLeft},
      {12, 2, 6, WindowPart::Top},
      {2, 11, 6, WindowPart::TopLeft},
      {799, 0, 6, WindowPart::TopRight},
      {2, 599, 6, WindowPart::BottomLeft},
      {799, 599, 6, WindowPart::BottomRight},
      {788, 597, 6, WindowPart::BottomRight},
      {797, 588, 6, WindowPart::BottomRight},
      {787, 597, 6, WindowPart::Bottom},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PartAt(c.x, c.y, 800, 600, c.edge, grip), c.part) << c.x << ", " << c.y << " edge " << c.edge;
  }
  // An empty client area (minimised) has no edges; no grip laid out yet is no grip.
  EXPECT_EQ(PartAt(0, 0, 0, 0, 6, ClientBox{}), WindowPart::Map);
  EXPECT_EQ(PartAt(10, 590, 800, 600, 0, ClientBox{}), WindowPart::Map);
}

TEST(WindowGrip, EdgeScalesWithDpi) {
  const struct {
    int dpi, pixels;
  } cases[] = {{96, 6}, {120, 8}, {144, 9}, {192, 12}, {0, 1}, {1, 1}};
  for (const auto& c : cases) EXPECT_EQ(ResizeEdgePixels(c.dpi), c.pixels) << c.dpi;
}

TEST(WindowGrip, BoxTravelsAsOneWord) {
  const ClientBox boxes[] = {{0, 578, 742, 600}, {-5, -32768, 32767, 1}, {}};
  for (const ClientBox& box : boxes) {
    const ClientBox back = UnpackClientBox(PackClientBox(box));
    EXPECT_EQ(back.left, box.left);
    EXPECT_EQ(back.top, box.top);
    EXPECT_EQ(back.right, box.right);
    EXPECT_EQ(back.bottom, box.bottom);
  }
  const ClientBox clamped = ClientBoxOf(-1e9f, 10.4f, 1e9f, 0.0f / 0.0f);
  EXPECT_EQ(clamped.left, -32768);
  EXPECT_EQ(clamped.top, 10);
  EXPECT_EQ(clamped.right, 32767);
  EXPECT_EQ(clamped.bottom, 0);
  EXPECT_TRUE(clamped.Empty());
}

// Monitors as data: each with its whole area and its work area.
class Layout final : public MonitorLayout {
 public:
  explicit Layout(std::vector<MonitorAreas> monitors) : monitors_(std::move(monitors)) {}
  std::optional<MonitorAreas> Overlapping(const ScreenRect& rect) const override {
    std::optional<MonitorAreas> best;
    long long bestArea = 0;
    for (const MonitorAreas& m : monitors_) {
      const long long w = int64_t{std::min(rect.right, m.monitor.right)} - std::max(rect.left, m.monitor.left);
      const long long h = int64_t{std::min(rect.bottom, m.monitor.bottom)} - std::max(rect.top, m.monitor.top);
      if (w > 0 && h > 0 && w * h > bestArea) {
        bestArea = w * h;
        best = m;
      }
    }
    return best;
  }
  MonitorAreas Nearest(const ScreenRect& rect) const override {
    if (std::optional<MonitorAreas> overlapping = Overlapping(rect)) return *overlapping;
    MonitorAreas nearest = monitors_.front();
    long long best = -1;
    for (const MonitorAreas& m : monitors_) {
      const int64_t dx =
          std::max<int64_t>({0, int64_t{m.monitor.left} - rect.right, int64_t{rect.left} - m.monitor.right});
      const int64_t dy =
          std::max<int64_t>({0, int64_t{m.monitor.top} - rect.bottom, int64_t{rect.top} - m.monitor.bottom});
      if (best < 0 || dx * dx + dy * dy < best) {
        best = dx * dx + dy * dy;
        nearest = m;
      }
    }
    return nearest;
  }

 private:
  std::vector<MonitorAreas> monitors_;
};

constexpr MonitorAreas kPrimary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
constexpr MonitorAreas kRight{{1920, 0, 3840, 1200}, {1920, 0, 3840, 1160}};
constexpr MonitorAreas kLeftAbove{{-1280, -1024, 0, 0}, {-1280, -1024, 0, -40}};
constexpr FrameMetrics kFrame{8, 23};

bool Same(const ScreenRect& a, const ScreenRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(FullScreen, CoversTheMonitorTheWindowStandsOnMost) {
  const Layout layout({kPrimary, kRight, kLeftAbove});
  const struct {
    ScreenRect window;
    ScreenRect covered;
  } cases[] = {
      {{100, 100, 900, 700}, kPrimary.monitor},   {{2000, 100, 2800, 700}, kRight.monitor},
      {{1500, 100, 2300, 700}, kPrimary.monitor},  // more of it on the primary
      {{1700, 100, 2500, 700}, kRight.monitor},   {{-1000, -900, -200, -300}, kLeftAbove.monitor},
      {{-8, -8, 1928, 1048}, kPrimary.monitor},  // maximised, its borders beyond the edges
      {{5000, 100, 5800, 700}, kRight.monitor},  // off every monitor: the nearest
  };
  for (const auto& c : cases) EXPECT_TRUE(Same(FullScreenArea(c.window, layout), c.covered)) << c.window;
}

TEST(FullScreen, ComesBackWhereItStoodOrWhereTheRuleOpensItWithItsRestoredRectangle) {
  const Layout before({kPrimary, kRight});
  const Layout rightGone({kPrimary});
  const struct {
    const char* name;
    const Layout& now;
    FullScreenReturn entry;
    ScreenRect covered;  // where it is full screen when it leaves
    ScreenRect back;
    ScreenRect restored;  // the restored rectangle it keeps, maximised or not
  } cases[] = {
      {"restored, its monitor still there",
       before,
       {{2100, 50, 2900, 610}, kRight.work, {{2100, 50, 2900, 610}, false}},
       kRight.monitor,
       {2100, 50, 2900, 610},
       {2100, 50, 2900, 610}},
      {"maximised, its monitor still there",
       before,
       {{1912, -8, 3848, 1168}, kRight.work, {{2100, 50, 2900, 610}, true}},
       kRight.monitor,
       {1912, -8, 3848, 1168},
       {2100, 50, 2900, 610}},
      {"restored, its monitor gone: onto the nearest, as the placement rule opens it",
       rightGone,
       {{2100, 50, 2900, 610}, kRight.work, {{2100, 50, 2900, 610}, false}},
       kPrimary.monitor,
       {1120, 50, 1920, 610},
       {1120, 50, 1920, 610}},
      {"restored and taller than the monitor left: shrunk to its work area",
       rightGone,
       {{1950, 0, 3800, 1150}, kRight.work, {{1950, 0, 3800, 1150}, false}},
       kPrimary.monitor,
       {70, 0, 1920, 1040},
       {70, 0, 1920, 1040}},
      {"maximised, its monitor gone: maximised on the nearest with the same overhang",
       rightGone,
       {{1912, -8, 3848, 1168}, kRight.work, {{2100, 50, 2900, 610}, true}},
       kPrimary.monitor,
       {-8, -8, 1928, 1048},
       {1120, 50, 1920, 610}},  // its restored rectangle placed by the rule
  };
  for (const auto& c : cases) {
    const ScreenRect back = ReturnFromFullScreen(c.entry, c.covered, kFrame, c.now);
    EXPECT_TRUE(Same(back, c.back)) << c.name << ": " << back;
    const ScreenRect restored = RestoredAfterFullScreen(c.entry, c.covered, kFrame, c.now);
    EXPECT_TRUE(Same(restored, c.restored)) << c.name << ": restored " << restored;
  }
}

}  // namespace
}  // namespace orvik
