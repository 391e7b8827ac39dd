// Draws one frame of the demo game's railway map with GDI: land, river, grid, tracks, stations,
// trains, a north arrow that turns with the map, a title and a scale bar.
#pragma once

#include "gdi_object.h"
#include "map_canvas.h"
#include "map_view.h"
#include "railway_world.h"

namespace orvik::demo {

struct MapScene {
  const RailwayWorld* world = nullptr;
  MapView view;
  double seconds = 0;      // railway time: where the trains are
  int followedTrain = -1;  // drawn with a ring; -1 for none
};

class MapPainter {
 public:
  MapPainter();
  void Paint(MapCanvas& canvas, const MapScene& scene) const;

 private:
  GdiObject titleFont_;
  GdiObject stationFont_;
  GdiObject smallFont_;
};

}  // namespace orvik::demo
