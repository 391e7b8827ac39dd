// The map camera's conversions: metres to image pixels through zoom and rotation, and back.
#include "map_view.h"

#include <algorithm>
#include <cmath>

namespace orvik::demo {
namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

}  // namespace

double MetresPerPixel(const MapView& view, int imageHeight) {
  return 6.0 * static_cast<double>(view.zoom) / std::max(imageHeight, 1);
}

ImagePoint ToImage(const MapView& view, const WorldPoint& at, int width, int height) {
  const double scale = 1.0 / MetresPerPixel(view, height);
  // North up first (image y grows downwards), then turned clockwise by the rotation.
  const double ux = (at.x - view.centre.x) * scale;
  const double uy = -(at.y - view.centre.y) * scale;
  const double a = view.rotation * kRadiansPerDegree;
  const double c = std::cos(a), s = std::sin(a);
  return {width / 2.0 + ux * c - uy * s, height / 2.0 + ux * s + uy * c};
}

WorldPoint ToWorld(const MapView& view, const ImagePoint& at, int width, int height) {
  const double metres = MetresPerPixel(view, height);
  const double rx = at.x - width / 2.0, ry = at.y - height / 2.0;
  const double a = view.rotation * kRadiansPerDegree;
  const double c = std::cos(a), s = std::sin(a);
  const double ux = rx * c + ry * s, uy = -rx * s + ry * c;
  return {view.centre.x + ux * metres, view.centre.y - uy * metres};
}

double ImageBearing(const MapView& view, double worldBearing) {
  return std::fmod(worldBearing + view.rotation + 720.0, 360.0);
}

void Pan(MapView& view, double dx, double dy, int width, int height) {
  const WorldPoint from = ToWorld(view, {width / 2.0, height / 2.0}, width, height);
  const WorldPoint to = ToWorld(view, {width / 2.0 + dx, height / 2.0 + dy}, width, height);
  view.centre.x -= to.x - from.x;
  view.centre.y -= to.y - from.y;
}

void ZoomAbout(MapView& view, float notches, const ImagePoint& anchor, int width, int height) {
  const WorldPoint before = ToWorld(view, anchor, width, height);
  const float zoom = view.zoom / std::pow(kZoomStep, notches);
  view.zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  const WorldPoint after = ToWorld(view, anchor, width, height);
  view.centre.x += before.x - after.x;
  view.centre.y += before.y - after.y;
}

}  // namespace orvik::demo
