// Where the demo game's map camera looks: its centre, zoom and rotation, and the conversions between
// the railway's metres and the pixels of a map image. Portable.
#pragma once

#include "railway_world.h"

namespace orvik::demo {

// A map rotation of R degrees turns the map clockwise by R, so that north points R degrees clockwise
// from straight up, as the compass needle shows it.
struct MapView {
  WorldPoint centre;
  float zoom = 500.0f;    // the map's zoom value: the image's height spans 6 x zoom metres
  float rotation = 0.0f;  // degrees
};

struct ImagePoint {
  double x = 0;  // pixels from the left
  double y = 0;  // pixels from the top
};

constexpr float kMinZoom = 25.0f;
constexpr float kMaxZoom = 5000.0f;
// Each wheel notch away from the player zooms in by this factor.
constexpr float kZoomStep = 1.25f;

double MetresPerPixel(const MapView& view, int imageHeight);
ImagePoint ToImage(const MapView& view, const WorldPoint& at, int width, int height);
WorldPoint ToWorld(const MapView& view, const ImagePoint& at, int width, int height);
// An image-space direction for a world bearing (degrees clockwise from north): its angle clockwise
// from straight up on the image.
double ImageBearing(const MapView& view, double worldBearing);

// Moves the centre so that the map follows a pointer that moved by (dx, dy) image pixels.
void Pan(MapView& view, double dx, double dy, int width, int height);
// Zooms by `notches` wheel steps (positive: closer), keeping the world point under `anchor` where it
// is on the image.
void ZoomAbout(MapView& view, float notches, const ImagePoint& anchor, int width, int height);

}  // namespace orvik::demo
