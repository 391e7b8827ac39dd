// The demo map's drawing, back to front. Labels stay upright whatever the rotation; the north arrow
// shows where north lies on the turned map.
#include "map_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace orvik::demo {
namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

constexpr COLORREF kLand = RGB(216, 229, 202);
constexpr COLORREF kGrid = RGB(201, 216, 187);
constexpr COLORREF kWater = RGB(138, 184, 226);
constexpr COLORREF kBallast = RGB(168, 157, 140);
constexpr COLORREF kRail = RGB(72, 62, 55);
constexpr COLORREF kInk = RGB(28, 36, 92);
constexpr COLORREF kWhite = RGB(250, 250, 246);
constexpr COLORREF kTrainColours[] = {RGB(214, 84, 38), RGB(44, 96, 196), RGB(222, 170, 32)};

// The negated height asks for a character height instead of a cell height, which would include the
// internal leading.
GdiObject Font(int height, int weight) {
  return GdiObject(CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
}

POINT Pixel(const ImagePoint& p) {
  return POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))};
}

// The image direction of a bearing measured clockwise from straight up.
ImagePoint Along(const ImagePoint& from, double bearingDegrees, double distance) {
  // Image y grows downwards, so the cosine is subtracted. Bearing 90 and distance 17 from (38, 78)
  // give (55, 78); a negative distance goes the opposite way.
  const double a = bearingDegrees * kRadiansPerDegree;
  return {from.x + std::sin(a) * distance, from.y - std::cos(a) * distance};
}

void Text(HDC dc, HGDIOBJ font, COLORREF colour, int x, int y, const std::u16string& text) {
  SelectedIn selected(dc, font);
  SetTextColor(dc, colour);
  TextOutW(dc, x, y, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()));
}

// Widens each byte to one UTF-16 unit, so it suits 7-bit text only.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// Text with a pale halo so that it stays readable over tracks and water.
void HaloText(HDC dc, HGDIOBJ font, COLORREF colour, int x, int y, const std::u16string& text) {
  // Eight pale copies, each shifted by one pixel, go down first; the coloured text then covers the
  // middle.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) Text(dc, font, kWhite, x + dx, y + dy, text);
    }
  }
  Text(dc, font, colour, x, y, text);
}

// The selection scopes are declared after the brush and pen, so they end first and both objects
// are out of the DC before they are deleted. Ellipse excludes the right and bottom edges of its
// box, hence the + 1: centre 100 and radius 7 span 93 to 107.
void Disc(HDC dc, const ImagePoint& centre, int radius, COLORREF fill, COLORREF outline, int outlineWidth) {
  GdiObject brush = SolidBrush(fill);
  GdiObject pen = SolidPen(outline, outlineWidth);
  SelectedIn selectedBrush(dc, brush.get());
  SelectedIn selectedPen(dc, pen.get());
  const POINT c = Pixel(centre);
  Ellipse(dc, c.x - radius, c.y - radius, c.x + radius + 1, c.y + radius + 1);
}

void Polyline(HDC dc, const std::vector<POINT>& points, COLORREF colour, int width) {
  if (points.size() < 2) return;
  GdiObject pen = SolidPen(colour, width);
  SelectedIn selected(dc, pen.get());
  ::Polyline(dc, points.data(), static_cast<int>(points.size()));
}

void Triangle(HDC dc, const ImagePoint& a, const ImagePoint& b, const ImagePoint& c, COLORREF fill, COLORREF outline) {
  GdiObject brush = SolidBrush(fill);
  GdiObject pen = SolidPen(outline, 1);
  SelectedIn selectedBrush(dc, brush.get());
  SelectedIn selectedPen(dc, pen.get());
  const POINT points[3] = {Pixel(a), Pixel(b), Pixel(c)};
  Polygon(dc, points, 3);
}

std::vector<POINT> OnImage(const std::vector<WorldPoint>& line, const MapView& view, int w, int h) {
  std::vector<POINT> points;
  points.reserve(line.size());
  for (const WorldPoint& p : line) points.push_back(Pixel(ToImage(view, p, w, h)));
  return points;
}

// Takes the world-aligned box around the four image corners. On a turned map this box is larger
// than the visible area, so the lines still reach every edge and GDI clips the rest.
void PaintGrid(HDC dc, const MapView& view, int w, int h) {
  constexpr double kSpacing = 500.0;
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (const ImagePoint corner :
       {ImagePoint{0, 0}, ImagePoint{double(w), 0}, ImagePoint{0, double(h)}, ImagePoint{double(w), double(h)}}) {
    const WorldPoint p = ToWorld(view, corner, w, h);
    minX = (std::min)(minX, p.x), maxX = (std::max)(maxX, p.x);
    minY = (std::min)(minY, p.y), maxY = (std::max)(maxY, p.y);
  }
  // The negated test also returns when a bound is NaN. Below the limit, each direction draws about
  // 2000 lines at most.
  if (!(maxX - minX < 1e6 && maxY - minY < 1e6)) return;  // zoomed out beyond reason: no grid
  // Starting at a multiple of the spacing ties the lines to the world, so they move with the map:
  // a minX of -730 starts at -1000.
  for (double x = std::floor(minX / kSpacing) * kSpacing; x <= maxX; x += kSpacing) {
    Polyline(dc, OnImage({{x, minY}, {x, maxY}}, view, w, h), kGrid, 1);
  }
  for (double y = std::floor(minY / kSpacing) * kSpacing; y <= maxY; y += kSpacing) {
    Polyline(dc, OnImage({{minX, y}, {maxX, y}}, view, w, h), kGrid, 1);
  }
}

void PaintNorthArrow(HDC dc, HGDIOBJ font, const MapView& view) {
  const ImagePoint centre{38, 78};
  Disc(dc, centre, 22, kWhite, RGB(150, 150, 150), 1);
  // World bearing 0 turned into its direction on the image; the needle and its letter are both
  // placed from it.
  const double north = ImageBearing(view, 0.0);
  const ImagePoint tip = Along(centre, north, 17);
  // The negative distance puts the tail opposite the tip. Both triangles share the base from left
  // to right, which runs through the centre.
  const ImagePoint tail = Along(centre, north, -12);
  const ImagePoint left = Along(centre, north - 90, 7);
  const ImagePoint right = Along(centre, north + 90, 7);
  Triangle(dc, tip, left, right, RGB(196, 40, 40), RGB(120, 20, 20));
  Triangle(dc, tail, left, right, RGB(90, 90, 90), RGB(60, 60, 60));
  const ImagePoint label = Along(centre, north, 32);
  // The text position is the letter's top left corner, so the offsets roughly centre it on the
  // label point.
  Text(dc, font, RGB(196, 40, 40), static_cast<int>(label.x) - 5, static_cast<int>(label.y) - 8, u"N");
}

void PaintScaleBar(HDC dc, HGDIOBJ font, const MapView& view, int h) {
  const double metresPerPixel = MetresPerPixel(view, h);
  double metres = 50;
  // The candidates ascend, so the last one that fits in 150 pixels wins. At 2 metres per pixel,
  // 200 m takes 100 pixels and 500 m would take 250, so the bar shows 200 m. If none fits, 50 m
  // stays and the bar grows longer than 150 pixels.
  for (double candidate : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0}) {
    if (candidate / metresPerPixel <= 150) metres = candidate;
  }
  const int length = static_cast<int>(std::lround(metres / metresPerPixel));
  const int x = 14, y = h - 40;
  Polyline(dc, {{x, y}, {x + length, y}}, kInk, 3);
  Polyline(dc, {{x, y - 5}, {x, y + 1}}, kInk, 2);
  Polyline(dc, {{x + length, y - 5}, {x + length, y + 1}}, kInk, 2);
  char label[32];
  std::snprintf(label, sizeof label, metres >= 1000 ? "%.0f km" : "%.0f m", metres >= 1000 ? metres / 1000 : metres);
  HaloText(dc, font, kInk, x + length + 8, y - 9, Ascii(label));
}

}  // namespace

// The fonts are created once and reused by each Paint, which only selects them for the length of a
// text call.
MapPainter::MapPainter()
    : titleFont_(Font(19, FW_BOLD)), stationFont_(Font(15, FW_SEMIBOLD)), smallFont_(Font(12, FW_NORMAL)) {}

// Draws nothing on an empty canvas or without a world. Otherwise each step paints over the ones
// before it, so the order of the calls decides what stays visible.
void MapPainter::Paint(MapCanvas& canvas, const MapScene& scene) const {
  if (canvas.Empty() || scene.world == nullptr) return;
  HDC dc = canvas.Dc();
  const int w = canvas.Width(), h = canvas.Height();
  const MapView& view = scene.view;
  const RailwayWorld& world = *scene.world;
  // With an opaque background each text call would fill a box behind its letters, and the halo
  // copies would wipe out the map around them.
  SetBkMode(dc, TRANSPARENT);

  {
    GdiObject land = SolidBrush(kLand);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(land.get()));
  }
  PaintGrid(dc, view, w, h);

  const double metresPerPixel = MetresPerPixel(view, h);
  // The river is 60 metres wide within pixel limits: at 2 metres per pixel it takes 30 pixels, at
  // 1 it is held to 40, and at 30 it is raised from 2 to 3.
  const int riverWidth = std::clamp(static_cast<int>(60 / metresPerPixel), 3, 40);
  Polyline(dc, OnImage(world.River(), view, w, h), kWater, riverWidth);

  const int railWidth = std::clamp(static_cast<int>(8 / metresPerPixel), 2, 6);
  // All the ballast goes down before any rail, or the bed of a later track would cover the rails
  // of an earlier one where they meet. The extra 4 pixels leave 2 showing on each side.
  for (const auto& track : world.Tracks()) Polyline(dc, OnImage(track, view, w, h), kBallast, railWidth + 4);
  for (const auto& track : world.Tracks()) Polyline(dc, OnImage(track, view, w, h), kRail, railWidth);

  for (const Station& station : world.Stations()) {
    const ImagePoint at = ToImage(view, station.at, w, h);
    Disc(dc, at, 7, kWhite, RGB(64, 64, 64), 2);
    HaloText(dc, stationFont_.get(), kInk, static_cast<int>(at.x) + 11, static_cast<int>(at.y) - 20, station.name);
  }

  for (int train = 0; train < world.TrainCount(); ++train) {
    const TrainPosition position = world.TrainAt(train, scene.seconds);
    const ImagePoint at = ToImage(view, position.at, w, h);
    // The colours repeat when there are more trains than entries: train 3 gets the colour of train
    // 0.
    const COLORREF colour =
        kTrainColours[static_cast<size_t>(train) % (sizeof kTrainColours / sizeof kTrainColours[0])];
    // The ring of radius 15 is painted first, so the train's own marker lands inside it. A
    // followedTrain of -1 matches no train.
    if (train == scene.followedTrain) Disc(dc, at, 15, kLand, colour, 2);
    const double heading = ImageBearing(view, position.heading);
    // The nose reaches 16 pixels ahead of the train. The disc of radius 8 drawn next hides the
    // triangle's base, so just the front sticks out as a pointer.
    Triangle(dc, Along(at, heading, 16), Along(at, heading - 90, 6), Along(at, heading + 90, 6), colour, kWhite);
    Disc(dc, at, 8, colour, kWhite, 2);
    HaloText(dc, smallFont_.get(), RGB(64, 58, 52), static_cast<int>(at.x) + 12, static_cast<int>(at.y) + 4,
             world.TrainName(train));
  }

  // The title, arrow and scale bar have fixed image positions and come after the map, so no track
  // or train covers them.
  HaloText(dc, titleFont_.get(), kInk, 14, 12, u"Ostvale Railway");
  PaintNorthArrow(dc, stationFont_.get(), view);
  PaintScaleBar(dc, smallFont_.get(), view, h);
  // Has to stay last: GDI drawing after this would put zero alpha back into the pixels it touches.
  canvas.MakeOpaque();
}

}  // namespace orvik::demo
