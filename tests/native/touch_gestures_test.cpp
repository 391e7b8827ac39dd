// The touch rule on tables of finger tracks: pinch in and out, twist both ways and across the half
// turn, a second finger landing during a one-finger pan, lifting in either order, three fingers,
// jitter below the thresholds, frames that arrive twice, and the scale of a high-DPI screen.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "plugin/touch_gestures.h"

namespace orvik {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Finger {
  uint32_t id;
  float x, y;
  bool down = true;
};

// A track: the frames of one touch, in order. Each frame lists the fingers that the device reports.
class Track {
 public:
  Track& Frame(std::vector<Finger> fingers) {
    TouchFrame frame;
    frame.frameId = next_++;
    for (const Finger& f : fingers) frame.contacts.push_back({f.id, f.x, f.y, f.down});
    frames_.push_back(frame);
    return *this;
  }
  // The same frame again, as the system hands it to each of its contacts.
  Track& Again() {
    frames_.push_back(frames_.back());
    return *this;
  }
  // Two fingers moving in `steps` frames from one place each to another, a third still where it was.
  Track& Move(Finger a0, Finger a1, Finger b0, Finger b1, int steps, std::vector<Finger> still = {}) {
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      std::vector<Finger> fingers = {{a0.id, a0.x + (a1.x - a0.x) * t, a0.y + (a1.y - a0.y) * t},
                                     {b0.id, b0.x + (b1.x - b0.x) * t, b0.y + (b1.y - b0.y) * t}};
      fingers.insert(fingers.end(), still.begin(), still.end());
      Frame(fingers);
    }
    return *this;
  }
  // Two fingers `radius` from `centre` on opposite sides, turned from `from` to `to` degrees
  // (clockwise on the screen) in `steps` frames.
  Track& Turn(float cx, float cy, float radius, float from, float to, int steps) {
    for (int i = 0; i <= steps; ++i) {
      const float degrees = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
      const float r = degrees * kPi / 180.0f;
      Frame({{1, cx - radius * std::cos(r), cy - radius * std::sin(r)},
             {2, cx + radius * std::cos(r), cy + radius * std::sin(r)}});
    }
    return *this;
  }
  const std::vector<TouchFrame>& Frames() const { return frames_; }

 private:
  uint32_t next_ = 1;
  std::vector<TouchFrame> frames_;
};

struct Result {
  std::string passes;  // per frame: 'P' handed to the system's mouse, '.' kept
  int endedPressAt = -1;
  float wheel = 0.0f;  // the notches of every wheel record, added up
  std::vector<InputEvent> wheelRecords;
  int rotations = 0;
  std::optional<float> rotation;  // the last one
};

Result RunTrack(const Track& track, TouchView view = {800, 600, 96, 10.0f}) {
  TouchGestures gestures;
  Result result;
  for (size_t i = 0; i < track.Frames().size(); ++i) {
    const GestureOutput out = gestures.OnFrame(track.Frames()[i], view);
    result.passes += out.passToSystem ? 'P' : '.';
    if (out.endMousePress) {
      EXPECT_EQ(result.endedPressAt, -1) << "the press ended twice";
      result.endedPressAt = static_cast<int>(i);
    }
    for (const InputEvent& e : out.wheel) {
      EXPECT_EQ(e.kind, static_cast<int32_t>(InputEventKind::Wheel));
      result.wheel += e.delta;
      result.wheelRecords.push_back(e);
    }
    if (out.rotation) {
      ++result.rotations;
      result.rotation = out.rotation;
      view.mapRotation = *out.rotation;  // as the window's record follows
    }
  }
  return result;
}

float AngleDistance(float a, float b) { return std::fabs(std::fmod(a - b + 540.0f, 360.0f) - 180.0f); }

TEST(TouchGestures, TracksGiveTheirRecords) {
  const struct Case {
    const char* name;
    Track track;
    std::string passes;
    int endedPressAt;
    float wheel;                    // notches in all
    std::optional<float> rotation;  // none: no rotation at all
  } cases[] = {
      {"pinch out",
       Track()
           .Frame({{1, 300, 300}, {2, 400, 300}})
           .Move({1, 300, 300}, {1, 250, 300}, {2, 400, 300}, {2, 450, 300}, 10),
       std::string(11, '.'), -1, 100.0f / 48.0f, std::nullopt},
      {"pinch in",
       Track()
           .Frame({{1, 300, 300}, {2, 500, 300}})
           .Move({1, 300, 300}, {1, 352, 300}, {2, 500, 300}, {2, 448, 300}, 8),
       std::string(9, '.'), -1, -104.0f / 48.0f, std::nullopt},
      {"twist clockwise", Track().Turn(400, 300, 100, 0, 30, 12), std::string(13, '.'), -1, 0.0f, 40.0f},
      {"twist anticlockwise", Track().Turn(400, 300, 100, 0, -55, 12), std::string(13, '.'), -1, 0.0f, 315.0f},
      {"twist across the half turn", Track().Turn(400, 300, 100, 170, 200, 12), std::string(13, '.'), -1, 0.0f, 40.0f},
      {"second finger during a one-finger pan",
       Track()
           .Frame({{1, 100, 100}})
           .Frame({{1, 120, 110}})
           .Frame({{1, 140, 120}})
           .Frame({{1, 140, 120}, {2, 240, 120}})
           .Move({1, 140, 120}, {1, 90, 120}, {2, 240, 120}, {2, 290, 120}, 4)
           .Frame({{1, 90, 120, false}, {2, 290, 120, false}}),
       "PPP" + std::string(6, '.'), 3, 100.0f / 48.0f, std::nullopt},
      {"first finger lifts first",
       Track()
           .Frame({{1, 300, 300}, {2, 400, 300}})
           .Move({1, 300, 300}, {1, 276, 300}, {2, 400, 300}, {2, 424, 300}, 4)
           .Frame({{1, 276, 300, false}, {2, 424, 300}})
           .Frame({{2, 500, 350}})
           .Frame({{2, 600, 400}})
           .Frame({{2, 600, 400, false}})
           .Frame({{3, 50, 50}}),
       std::string(9, '.') + "P", -1, 1.0f, std::nullopt},
      {"second finger lifts first",
       Track()
           .Frame({{1, 300, 300}, {2, 400, 300}})
           .Move({1, 300, 300}, {1, 276, 300}, {2, 400, 300}, {2, 424, 300}, 4)
           .Frame({{1, 276, 300}, {2, 424, 300, false}})
           .Frame({{1, 200, 250}})
           .Frame({{1, 100, 200}})
           .Frame({{1, 100, 200, false}})
           .Frame({{3, 50, 50}}),
       std::string(9, '.') + "P", -1, 1.0f, std::nullopt},
      {"three fingers: the third changes nothing",
       Track()
           .Frame({{1, 300, 300}, {2, 400, 300}})
           .Frame({{1, 300, 300}, {2, 400, 300}, {3, 600, 100}})
           .Move({1, 300, 300}, {1, 288, 300}, {2, 400, 300}, {2, 412, 300}, 3, {{3, 600, 100}})
           .Frame({{1, 288, 300}, {2, 412, 300}, {3, 700, 500}})
           .Frame({{1, 288, 300}, {2, 412, 300}, {3, 700, 500, false}})
           .Move({1, 288, 300}, {1, 276, 300}, {2, 412, 300}, {2, 424, 300}, 3),
       std::string(10, '.'), -1, 1.0f, std::nullopt},
      {"three fingers: a pair finger lifts, the next two go on without a jump",
       Track()
           .Frame({{1, 300, 300}, {2, 400, 300}, {3, 400, 500}})
           .Frame({{1, 300, 300, false}, {2, 400, 300}, {3, 400, 500}})
           .Move({2, 400, 300}, {2, 400, 276}, {3, 400, 500}, {3, 400, 524}, 4),
       std::string(6, '.'), -1, 1.0f, std::nullopt},
      {"a pair pinched to one point and apart again: no twist",
       Track()
           .Frame({{1, 400, 200}, {2, 400, 400}})
           .Move({1, 400, 200}, {1, 400, 300}, {2, 400, 400}, {2, 400, 300}, 4)
           .Move({1, 400, 300}, {1, 400, 200}, {2, 400, 300}, {2, 400, 400}, 4),
       std::string(9, '.'), -1, 0.0f, std::nullopt},
      {"jitter below the thresholds",
       Track()
           .Frame({{1, 300, 300}, {2, 400, 300}})
           .Frame({{1, 301, 299}, {2, 399, 301}})
           .Frame({{1, 299, 301}, {2, 401, 299}})
           .Frame({{1, 300.5f, 300.5f}, {2, 400.5f, 299.5f}})
           .Frame({{1, 299, 300}, {2, 401, 300}})
           .Frame({{1, 300, 301}, {2, 400, 299}}),
       std::string(6, '.'), -1, 0.0f, std::nullopt},
      {"a frame handed over for each of its contacts counts once",
       Track()
           .Frame({{1, 300, 300}, {2, 400, 300}})
           .Again()
           .Frame({{1, 276, 300}, {2, 424, 300}})
           .Again()
           .Frame({{1, 252, 300}, {2, 448, 300}})
           .Again(),
       std::string(6, '.'), -1, 2.0f, std::nullopt},
      {"a single finger's frames twice, both to the system",
       Track().Frame({{1, 100, 100}}).Again().Frame({{1, 110, 100}}).Again().Frame({{1, 110, 100, false}}).Again(),
       std::string(5, 'P') + ".", -1, 0.0f, std::nullopt},
      {"two fingers landing together",
       Track()
           .Frame({{1, 300, 300}, {2, 400, 300}})
           .Frame({{1, 300, 300, false}, {2, 400, 300, false}})
           .Frame({{1, 10, 10}}),
       "..P", -1, 0.0f, std::nullopt},
  };
  for (const Case& c : cases) {
    const Result r = RunTrack(c.track);
    EXPECT_EQ(r.passes, c.passes) << c.name;
    EXPECT_EQ(r.endedPressAt, c.endedPressAt) << c.name;
    EXPECT_NEAR(r.wheel, c.wheel, 1e-3f) << c.name;
    EXPECT_EQ(r.rotation.has_value(), c.rotation.has_value()) << c.name;
    if (r.rotation && c.rotation) {
      EXPECT_LT(AngleDistance(*r.rotation, *c.rotation), 0.01f) << c.name << ": " << *r.rotation;
    }
    if (r.rotation) {
      EXPECT_GE(*r.rotation, 0.0f) << c.name;
      EXPECT_LT(*r.rotation, 360.0f) << c.name;
    }
  }
}

TEST(TouchGestures, PinchRecordsStandAtTheCentreBetweenTheFingers) {
  Track track;
  track.Frame({{1, 300, 150}, {2, 500, 450}}).Move({1, 300, 150}, {1, 250, 100}, {2, 500, 450}, {2, 550, 500}, 5);
  const Result r = RunTrack(track);
  ASSERT_FALSE(r.wheelRecords.empty());
  for (const InputEvent& e : r.wheelRecords) {
    EXPECT_FLOAT_EQ(e.x, 400.0f / 800.0f);
    EXPECT_FLOAT_EQ(e.y, 300.0f / 600.0f);
    EXPECT_GT(e.delta, 0.0f);  // apart: away from the player, as a wheel notch that zooms in
  }
  // An empty client area: the records still come, at 0, 0, as wheel records do.
  const Result empty = RunTrack(track, TouchView{0, 0, 96, 0.0f});
  ASSERT_FALSE(empty.wheelRecords.empty());
  EXPECT_EQ(empty.wheelRecords[0].x, 0.0f);
  EXPECT_EQ(empty.wheelRecords[0].y, 0.0f);
}

TEST(TouchGestures, SlowChangesBelowTheThresholdsStillCountInFull) {
  Track pinch;
  pinch.Frame({{1, 300, 300}, {2, 400, 300}});
  for (int i = 1; i <= 48; ++i) pinch.Frame({{1, 300.0f - 0.5f * i, 300}, {2, 400.0f + 0.5f * i, 300}});
  const Result r = RunTrack(pinch);
  EXPECT_NEAR(r.wheel, 48.0f / 48.0f, 1e-3f);
  EXPECT_GT(r.wheelRecords.size(), 1u);

  Track twist;
  twist.Turn(400, 300, 100, 0, 20, 40);  // half a degree a frame
  const Result t = RunTrack(twist);
  ASSERT_TRUE(t.rotation.has_value());
  // Reported in steps of the threshold: what is left below it at the end is within it.
  EXPECT_LT(AngleDistance(*t.rotation, 30.0f), kTwistJitterDegrees);
  EXPECT_GT(t.rotations, 1);
  EXPECT_LT(t.rotations, 40);
}

TEST(TouchGestures, TheNotchAndTheThresholdsScaleWithDpi) {
  Track track;
  track.Frame({{1, 300, 300}, {2, 400, 300}}).Move({1, 300, 300}, {1, 252, 300}, {2, 400, 300}, {2, 448, 300}, 4);
  EXPECT_NEAR(RunTrack(track, TouchView{800, 600, 192, 0.0f}).wheel, 1.0f, 1e-3f);  // 96 pixels at 200%
  Track jitter;
  jitter.Frame({{1, 300, 300}, {2, 400, 300}}).Frame({{1, 298, 300}, {2, 402, 300}});
  EXPECT_NEAR(RunTrack(jitter, TouchView{800, 600, 96, 0.0f}).wheel, 4.0f / 48.0f, 1e-3f);
  EXPECT_EQ(RunTrack(jitter, TouchView{800, 600, 192, 0.0f}).wheel, 0.0f);  // 4 pixels is jitter at 200%
}

// The system's mouse press made from the first finger may reach the window only after the second
// finger's frame: a press the gesture took over ends at once, whenever it comes; a finger's own
// press, and one that came in time (ended with the capture), are left alone.
TEST(TouchGestures, APressTheGestureTookOverEndsAtOnceWhenItComesLate) {
  const Finger one{1, 100, 100}, two{2, 300, 100};
  const struct {
    const char* name;
    std::vector<std::vector<Finger>> frames;  // an empty frame: the promoted press arrives here
    std::string ended;                        // per press: '1' ended at once, '0' left alone
  } cases[] = {
      {"the press comes before the second finger", {{one}, {}, {one, two}, {{1, 100, 100, false}, two}}, "0"},
      {"the press comes after the second finger", {{one}, {one, two}, {}, {one, two}}, "1"},
      {"the press comes after both fingers lifted",
       {{one}, {one, two}, {{1, 100, 100, false}, {2, 300, 100, false}}, {}},
       "1"},
      {"a one-finger drag's own press", {{one}, {}, {{1, 140, 120}}, {{1, 140, 120, false}}}, "0"},
      {"ended once only: a later finger's press is its own",
       {{one}, {one, two}, {}, {{1, 100, 100, false}, {2, 300, 100, false}}, {{3, 50, 50}}, {}},
       "10"},
      {"a press owed but never come: the next finger's press is its own",
       {{one}, {one, two}, {{1, 100, 100, false}, {2, 300, 100, false}}, {{3, 50, 50}}, {}},
       "0"},
  };
  for (const auto& c : cases) {
    TouchGestures gestures;
    std::string ended;
    uint32_t frameId = 1;
    for (const auto& fingers : c.frames) {
      if (fingers.empty()) {
        ended += gestures.EndsPromotedPress() ? '1' : '0';
        continue;
      }
      TouchFrame frame;
      frame.frameId = frameId++;
      for (const Finger& f : fingers) frame.contacts.push_back({f.id, f.x, f.y, f.down});
      gestures.OnFrame(frame, TouchView{800, 600, 96, 0.0f});
    }
    EXPECT_EQ(ended, c.ended) << c.name;
  }
}

}  // namespace
}  // namespace orvik
