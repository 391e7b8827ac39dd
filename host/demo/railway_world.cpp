// The demo railway's fixed layout and the motion of its trains along their tracks.
#include "railway_world.h"

#include <cmath>

namespace orvik::demo {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

double Distance(const WorldPoint& a, const WorldPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double Length(const std::vector<WorldPoint>& line) {
  double length = 0;
  for (size_t i = 1; i < line.size(); ++i) length += Distance(line[i - 1], line[i]);
  return length;
}

// The point `along` metres from the start of the polyline, facing forward (or backward).
TrainPosition PointAlong(const std::vector<WorldPoint>& line, double along, bool backward) {
  TrainPosition position;
  if (line.empty()) return position;
  position.at = line.back();
  for (size_t i = 1; i < line.size(); ++i) {
    const double segment = Distance(line[i - 1], line[i]);
    if (along <= segment || i + 1 == line.size()) {
      const double t = segment > 0 ? std::fmin(along / segment, 1.0) : 0.0;
      const WorldPoint& a = line[i - 1];
      const WorldPoint& b = line[i];
      position.at = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      const double dx = backward ? a.x - b.x : b.x - a.x;
      const double dy = backward ? a.y - b.y : b.y - a.y;
      position.heading = std::fmod(std::atan2(dx, dy) * kDegreesPerRadian + 360.0, 360.0);
      return position;
    }
    along -= segment;
  }
  return position;
}

std::u16string Lines(const std::vector<std::u16string>& names) {
  std::u16string text;
  for (const std::u16string& name : names) {
    if (!text.empty()) text.push_back(u'\n');
    text += name;
  }
  return text;
}

}  // namespace

RailwayWorld::RailwayWorld() {
  // A name in each of Europe's scripts: Latin with its extensions, Greek, Cyrillic, Armenian, Georgian.
  stations_ = {
      {u"Ostvale", {0, 0}},       {u"Brønnholm", {1150, 520}},  {u"Timișeni Junction", {2100, -150}},
      {u"Łękowo", {1500, -1050}}, {u"Λιμνοχώρι", {250, -1200}}, {u"Солёная Пристань", {-950, -420}},
  };
  // The main loop runs through every station back to Ostvale; the branch leaves the junction for the
  // quarry in the north-east.
  tracks_ = {
      {{0, 0},
       {520, 330},
       {1150, 520},
       {1700, 330},
       {2100, -150},
       {1950, -700},
       {1500, -1050},
       {900, -1280},
       {250, -1200},
       {-450, -1000},
       {-950, -420},
       {-620, -90},
       {0, 0}},
      {{2100, -150}, {2450, 250}, {2600, 900}, {2380, 1320}},
  };
  river_ = {{-1400, 900}, {-700, 700}, {-100, 820}, {600, 1050}, {1300, 1150}, {1900, 1500}, {2400, 1950}};
  trains_ = {
      {u"No. 14 Ostvale Belle", 0, 22.0, 0.0, false},
      {u"No. 27 Գյումրի Goods", 0, 14.0, 4200.0, false},
      {u"Shunter თამარი", 1, 6.0, 300.0, true},
  };
}

TrainPosition RailwayWorld::TrainAt(int train, double seconds) const {
  const Train& t = trains_[static_cast<size_t>(train)];
  const std::vector<WorldPoint>& track = tracks_[static_cast<size_t>(t.track)];
  const double length = Length(track);
  if (length <= 0) return {track.empty() ? WorldPoint{} : track.front(), 0};
  double along = t.offset + t.speed * seconds;
  if (!t.shuttle) return PointAlong(track, std::fmod(along, length), false);
  along = std::fmod(along, 2 * length);
  return along <= length ? PointAlong(track, along, false) : PointAlong(track, 2 * length - along, true);
}

WorldPoint RailwayWorld::Middle() const {
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const auto& track : tracks_) {
    for (const WorldPoint& p : track) {
      minX = std::fmin(minX, p.x), maxX = std::fmax(maxX, p.x);
      minY = std::fmin(minY, p.y), maxY = std::fmax(maxY, p.y);
    }
  }
  return {(minX + maxX) / 2, (minY + maxY) / 2};
}

std::u16string RailwayWorld::StationList() const {
  std::vector<std::u16string> names;
  for (const Station& station : stations_) names.push_back(station.name);
  return Lines(names);
}

std::u16string RailwayWorld::TrainList() const {
  std::vector<std::u16string> names;
  for (const Train& train : trains_) names.push_back(train.name);
  return Lines(names);
}

}  // namespace orvik::demo
