// The demo game's railway: named stations, the track network and the trains that run on it, in
// metres east (x) and north (y) of Ostvale station. Portable: positions depend on time alone.
#pragma once

#include <string>
#include <vector>

namespace orvik::demo {

struct WorldPoint {
  double x = 0;  // metres east
  double y = 0;  // metres north
};

// Names are in the scripts of the places they stand for, as the plugin's lists and GDI take them.
struct Station {
  std::u16string name;
  WorldPoint at;
};

// Where a train is and which way it faces (degrees clockwise from north).
struct TrainPosition {
  WorldPoint at;
  double heading = 0;
};

class RailwayWorld {
 public:
  RailwayWorld();

  const std::vector<Station>& Stations() const { return stations_; }
  // Each track is a polyline through the stations it serves.
  const std::vector<std::vector<WorldPoint>>& Tracks() const { return tracks_; }
  const std::vector<WorldPoint>& River() const { return river_; }
  // The middle of the network's bounding box.
  WorldPoint Middle() const;

  int TrainCount() const { return static_cast<int>(trains_.size()); }
  const std::u16string& TrainName(int train) const { return trains_[static_cast<size_t>(train)].name; }
  // Train 0 is the player's own train: the player rides in its cab.
  TrainPosition TrainAt(int train, double seconds) const;

  // The names as the plugin's lists take them: one per line.
  std::u16string StationList() const;
  std::u16string TrainList() const;

 private:
  struct Train {
    std::u16string name;
    int track = 0;
    double speed = 0;      // metres per second along the track
    double offset = 0;     // metres along the track at time 0
    bool shuttle = false;  // runs to the end of its track and back instead of round a loop
  };

  std::vector<Station> stations_;
  std::vector<std::vector<WorldPoint>> tracks_;
  std::vector<WorldPoint> river_;
  std::vector<Train> trains_;
};

}  // namespace orvik::demo
