// Careless and hostile calls of the exports: ids that name no window, null pointers, extreme
// capacities, non-finite floats, huge texts and lists, a window destroyed twice or from two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dead_id_calls.h"
#include "float_bits.h"
#include "plugin/orvik_api.h"
#include "plugin/window_events.h"
#include "plugin/window_registry.h"
#include "test_support.h"

namespace orvik {
namespace {

// Runs each row of kCases as a test of its own against a freshly opened window. SetUp opens that
// window and keeps its record, the row's function gets the fixture and makes the odd calls, and
// TearDown destroys what was opened and requires that no window thread and no registry entry is
// left. A row judges the outcome from what the exports return, from the record itself, or by
// comparing Fingerprint before and after. The fixture lets go of its record before it destroys the
// window, since a held reference would keep the record alive.
constexpr std::size_t kMiB = 1 << 20;
// Serves below as an extreme poll capacity and window size too, not just as an id.
constexpr int32_t kMaxId = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();

using float_bits::Bits;
using float_bits::FromBits;

// Only x differs from one move to the next, so the tests use it as a label that tells the records
// apart and shows their order.
InputEvent Move(float x) { return {static_cast<int32_t>(InputEventKind::MouseMove), x, 0.5f, 0.0f}; }

// Stops at the first zero byte, so whatever follows the terminator in the fixed buffer takes no
// part in a comparison.
std::string Stored(const StatusText& text) { return std::string(text.data()); }

// Everything of a window that an export could change, as one comparable text.
std::string Fingerprint(int32_t id) {
  std::ostringstream out;
  // A start value of -7 stays in the text when an export writes nothing, which keeps an output
  // left alone distinct from one written as zero.
  int32_t width = -7, height = -7, follow = -7, sync = -7;
  float rotation = -7, zoom = -7;
  ORVIK_GetWindowSize(id, &width, &height);
  ORVIK_GetPersistedState(id, &follow, &sync, &rotation, &zoom);
  // Floats go in as their bits: 0.0 and -0.0 compare equal as numbers but give different texts
  // here.
  out << width << 'x' << height << " follow " << follow << " sync " << sync << " rotation " << Bits(rotation)
      << " zoom " << Bits(zoom) << " switches";
  for (int32_t which : dead_ids::kSwitches) out << ' ' << ORVIK_GetWindowSwitch(id, which);
  // For an id that names no record the text ends after the switches.
  if (WindowStatePtr state = Registry().Find(id)) {
    // The result of Lock() lasts only to the end of its statement, so the two lists are read one
    // after the other and neither stays locked during the polling below.
    const std::size_t locos = state->locoNames.Lock()->names.size();
    const std::size_t locations = state->locationNames.Lock()->names.size();
    // What the game would poll, put back as it was.
    InputEvent waiting[EventQueue::kCapacity];
    // The array has room for a full queue, so one poll empties it and pushing the records back in
    // turn restores their order. This relies on nothing else pushing in between, as such a record
    // would end up among the old ones.
    const int polled = PollEvents(*state, waiting, static_cast<int>(EventQueue::kCapacity));
    for (int i = 0; i < polled; ++i) PushEvent(*state, waiting[i]);
    out << " status '" << Stored(*state->statusText.Lock()) << "' queue " << polled;
    for (int i = 0; i < polled; ++i)
      out << ' ' << waiting[i].kind << ':' << Bits(waiting[i].x) << ',' << Bits(waiting[i].y) << ','
          << Bits(waiting[i].delta);
    out << " locos " << locos << " locations " << locations << " texture " << state->frameTexture.Peek() << " uv "
        << Bits(state->uvRect.u0.load()) << ',' << Bits(state->uvRect.v0.load()) << ',' << Bits(state->uvRect.u1.load())
        << ',' << Bits(state->uvRect.v1.load()) << " cartwell " << state->cartwellInstalled.load() << " open "
        << state->windowOpen.load();
  }
  return out.str();
}

// The exports as the library links them, under the names the shared tables call them by.
struct LinkedApi {
// Each entry of the export list becomes a member pointer initialised with the export's address.
// Its type comes from the declaration through decltype, so the list's result and parameters go
// unused here.
#define ORVIK_LINKED_EXPORT(name, member, result, parameters) decltype(&name) member = &name;
  ORVIK_GAME_EXPORTS(ORVIK_LINKED_EXPORT)
#undef ORVIK_LINKED_EXPORT
};
const LinkedApi kLinked;

// Floats a script may hand over; each must come back with the same bits wherever it is returned.
const uint32_t kOddFloatBits[] = {
    0x7FC00000u,  // quiet NaN
    0xFFC12345u,  // negative quiet NaN with a payload
    0x7F800001u,  // signalling NaN
    0x7F800000u,  // +inf
    0xFF800000u,  // -inf
    0x80000000u,  // -0.0
    0x00000001u,  // smallest subnormal
    0x7F7FFFFFu,  // largest finite
};

// Declared ahead because the two types need each other: a row's function takes the fixture, and
// the fixture's base is parameterised by the row.
class Abuse;
struct AbuseCase {
  const char* name;
  std::function<void(Abuse&)> run;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failing row
// would be shown as raw bytes.
void PrintTo(const AbuseCase& c, std::ostream* out) { *out << c.name; }

// The accessors are public because the rows are free lambdas, which cannot reach a fixture's
// protected members.
class Abuse : public ::testing::TestWithParam<AbuseCase> {
 public:
  int32_t id() const { return id_; }
  WindowState& state() const { return *state_; }
  const testing::GameFolder& folder() const { return folder_; }

  // Another window, destroyed at the end of the case if the case leaves it open.
  int32_t Open(const char16_t* title = u"Another", int32_t width = 640, int32_t height = 480) {
    const int32_t id = ORVIK_CreateWindow(title, width, height);
    // An id of 0 means that no window was opened, so there is nothing to destroy later.
    if (id != 0) opened_.push_back(id);
    return id;
  }

 protected:
  void SetUp() override {
    id_ = Open(u"Abuse");
    // A fatal failure here keeps the row from running, so no row has to check the fixture's own
    // id.
    ASSERT_NE(id_, 0);
    state_ = Registry().Find(id_);
  }
  void TearDown() override {
    // Must come before the destroy calls: this shared reference would otherwise keep the record
    // alive past its window.
    state_.reset();
    // The list still holds the ids that a row destroyed itself, so this loop depends on a repeated
    // destroy doing nothing.
    for (int32_t id : opened_) ORVIK_DestroyWindow(id);
    EXPECT_EQ(standin::RunningWindowThreads(), 0);
    EXPECT_EQ(Registry().Count(), 0u);
  }

 private:
  // Built before SetUp opens a window and removed after TearDown has destroyed the last one, so it
  // is there for as long as the row's windows are.
  testing::GameFolder folder_;
  int32_t id_ = 0;
  WindowStatePtr state_;
  std::vector<int32_t> opened_;
};

const AbuseCase kCases[] = {
    {"IdsThatNameNoWindowChangeNothingAndReadDefaults",
     [](Abuse& t) {
       // The row's window stands by with values of its own that no call below may reach.
       static int texture;
       // The values set from here on are non-empty or non-zero, so a stray write or a reset to
       // defaults would show in the fingerprint.
       ORVIK_SetStatusText(t.id(), u"bystander");
       ORVIK_SetLocoList(t.id(), u"L1\nL2");
       ORVIK_SetLocationList(t.id(), u"P1");
       // The address of a plain int serves as the texture, and the four coordinates differ so that
       // swapped ones would show as well.
       ORVIK_SetFrameTexture(t.id(), &texture, 0.1f, 0.2f, 0.3f, 0.4f);
       ORVIK_SetFollowPlayer(t.id(), true);
       ORVIK_SetMapSyncPlayer(t.id(), true);
       ORVIK_SetCartwellInstalled(t.id(), true);
       ORVIK_SetMapRotation(t.id(), 12.0f);
       ORVIK_SetMapZoom(t.id(), 34.0f);
       PushEvent(t.state(), Move(0.5f));
       const std::string before = Fingerprint(t.id());

       // Opened only to be destroyed at once, which gives the list of dead ids one that did name a
       // window.
       const int32_t destroyed = t.Open(u"Gone");
       ORVIK_DestroyWindow(destroyed);
       static int marker;
       const std::vector<dead_ids::ExportCall> calls =
           dead_ids::EveryExport(kLinked, &marker, [](int32_t id) { ORVIK_GetRenderEventFunc()(id); });
       for (int32_t id : dead_ids::IdsNamingNoWindow(destroyed)) {
         for (const dead_ids::ExportCall& call : calls) {
           // Names the export and the id in any failure reported while the call runs; a bare line
           // number would be the same for all of them.
           SCOPED_TRACE(std::string(call.name) + " with id " + std::to_string(id));
           call.call(id);
         }
       }
       EXPECT_EQ(Fingerprint(t.id()), before);
     }},

    {"NullTextsChangeNothingAndANullCaptionStillOpens",
     [](Abuse& t) {
       // The three texts are set first so that a null taken for an empty text would change the
       // fingerprint.
       ORVIK_SetStatusText(t.id(), u"kept");
       ORVIK_SetLocoList(t.id(), u"a\nb");
       ORVIK_SetLocationList(t.id(), u"c");
       const std::string before = Fingerprint(t.id());
       ORVIK_SetStatusText(t.id(), nullptr);
       ORVIK_SetLocoList(t.id(), nullptr);
       ORVIK_SetLocationList(t.id(), nullptr);
       EXPECT_EQ(Fingerprint(t.id()), before);
       // Unlike the setters, which ignore a null text, creating a window accepts a null caption
       // and returns a usable id.
       const int32_t untitled = t.Open(nullptr);
       EXPECT_NE(untitled, 0);
       ORVIK_DestroyWindow(untitled);
     }},

    {"NullOutPointersAreSkippedAndTheOthersWritten",
     [](Abuse& t) {
       // Following is switched on and map sync is left alone, so the expected 1 and 0 below tell
       // the two outputs apart.
       ORVIK_SetFollowPlayer(t.id(), true);
       ORVIK_SetMapRotation(t.id(), 90.0f);
       ORVIK_SetMapZoom(t.id(), 250.0f);
       // Each of the four bits decides whether one output gets a real pointer. Mask 5, for
       // example, passes follow and rotation, which become 1 and 90, while sync and zoom stay at
       // -7.
       for (int mask = 0; mask < 16; ++mask) {
         int32_t follow = -7, sync = -7;
         float rotation = -7, zoom = -7;
         ORVIK_GetPersistedState(t.id(), (mask & 1) ? &follow : nullptr, (mask & 2) ? &sync : nullptr,
                                 (mask & 4) ? &rotation : nullptr, (mask & 8) ? &zoom : nullptr);
         EXPECT_EQ(follow, (mask & 1) ? 1 : -7) << mask;
         EXPECT_EQ(sync, (mask & 2) ? 0 : -7) << mask;
         EXPECT_EQ(rotation, (mask & 4) ? 90.0f : -7.0f) << mask;
         EXPECT_EQ(zoom, (mask & 8) ? 250.0f : -7.0f) << mask;
       }
       // The same with two bits: mask 2 passes only the height, so the width stays at -7 and the
       // height becomes 480.
       for (int mask = 0; mask < 4; ++mask) {
         int32_t width = -7, height = -7;
         ORVIK_GetWindowSize(t.id(), (mask & 1) ? &width : nullptr, (mask & 2) ? &height : nullptr);
         EXPECT_EQ(width, (mask & 1) ? 640 : -7) << mask;
         EXPECT_EQ(height, (mask & 2) ? 480 : -7) << mask;
       }
       // Null outputs together with an id that names no window: neither check may rely on the
       // other having come first.
       for (int32_t id : {0, -1}) {
         ORVIK_GetWindowSize(id, nullptr, nullptr);
         ORVIK_GetPersistedState(id, nullptr, nullptr, nullptr, nullptr);
         EXPECT_EQ(ORVIK_PollInputEvents(id, nullptr, 16), 0);
       }
     }},

    {"PollsThatCannotTakeAnythingLeaveTheQueueAlone",
     [](Abuse& t) {
       for (float x : {0.1f, 0.2f, 0.3f}) PushEvent(t.state(), Move(x));
       InputEvent events[8];
       struct {
         InputEvent* events;
         int32_t capacity;
       } polls[] = {{nullptr, 8}, {nullptr, kMaxId}, {events, 0}, {events, -1}, {events, kMinInt}};
       for (const auto& poll : polls) {
         // Fills the array with a pattern before each poll, so that a record written despite the
         // returned 0 would show in the kind checked below.
         std::memset(events, 0xAB, sizeof events);
         EXPECT_EQ(ORVIK_PollInputEvents(t.id(), poll.events, poll.capacity), 0) << poll.capacity;
         EXPECT_EQ(events[0].kind, static_cast<int32_t>(0xABABABAB));
       }
       // All three are still there, in their order.
       ASSERT_EQ(ORVIK_PollInputEvents(t.id(), events, 8), 3);
       // Exact comparison is right here, as the queue hands back the very float that was pushed,
       // with no arithmetic in between.
       EXPECT_EQ(events[0].x, 0.1f);
       EXPECT_EQ(events[1].x, 0.2f);
       EXPECT_EQ(events[2].x, 0.3f);
     }},

    {"AHugeCapacityTakesWhatTheQueueHolds",
     [](Abuse& t) {
       // Room for a full queue is enough although the calls claim far more, because a poll writes
       // no more records than are waiting.
       std::vector<InputEvent> events(EventQueue::kCapacity);
       EXPECT_EQ(ORVIK_PollInputEvents(t.id(), events.data(), kMaxId), 0);  // empty queue
       // Pushes 261 moves, numbered 0 to 260. The first 256 fill the queue, and 256 to 260 each
       // replace the newest, so 0 to 254 remain, followed by 260.
       for (std::size_t i = 0; i < EventQueue::kCapacity + 5; ++i) PushEvent(t.state(), Move(float(i)));
       ASSERT_EQ(ORVIK_PollInputEvents(t.id(), events.data(), kMaxId), 256);
       // The moves beyond the limit each took the newest one's place.
       for (int i = 0; i < 255; ++i) EXPECT_EQ(events[i].x, float(i));
       EXPECT_EQ(events[255].x, float(EventQueue::kCapacity + 4));
       // The same with the overlay's mouse among them: it never queues, the commands come through.
       for (int i = 0; i < 128; ++i) {
         testing::RouteOverlaysPress(t.state());
         // A command carries its value in y, which is why the order is checked there and not in x.
         PushCommand(t.state(), OverlayCommand::JumpToLocation, float(i));
       }
       ASSERT_EQ(ORVIK_PollInputEvents(t.id(), events.data(), kMaxId), 128);
       for (int i = 0; i < 128; ++i) EXPECT_EQ(events[i].y, float(i));
       EXPECT_EQ(ORVIK_PollInputEvents(t.id(), events.data(), kMaxId), 0);
     }},

    {"OddFloatsComeBackBitForBitAndNonFiniteRotationAndZoomAreIgnored",
     [](Abuse& t) {
       static int texture;
       // Rotation and zoom keep the last finite value, the initial one before any.
       uint32_t rotationBits = Bits(kInitialSettings.mapRotation), zoomBits = Bits(kInitialSettings.mapZoom);
       // The first five patterns are not finite, so the initial rotation and zoom must survive
       // five rounds before -0.0 replaces them.
       for (uint32_t bits : kOddFloatBits) {
         SCOPED_TRACE(::testing::Message() << std::hex << bits);
         const float value = FromBits(bits);
         ORVIK_SetMapRotation(t.id(), value);
         ORVIK_SetMapZoom(t.id(), value);
         if (std::isfinite(value)) rotationBits = zoomBits = bits;
         float rotation = 0, zoom = 0;
         ORVIK_GetPersistedState(t.id(), nullptr, nullptr, &rotation, &zoom);
         // Compared as bits, since -0.0 equals 0.0 as a number and would pass unnoticed.
         EXPECT_EQ(Bits(rotation), rotationBits);
         EXPECT_EQ(Bits(zoom), zoomBits);

         // Texture coordinates, unlike rotation and zoom, are stored without a check for finite
         // values, so the NaNs and infinities must arrive here too.
         ORVIK_SetFrameTexture(t.id(), &texture, value, value, value, value);
         EXPECT_EQ(Bits(t.state().uvRect.u0.load()), bits);
         EXPECT_EQ(Bits(t.state().uvRect.v1.load()), bits);

         PushEvent(t.state(), {static_cast<int32_t>(InputEventKind::Wheel), value, value, value});
         PushCommand(t.state(), OverlayCommand::SetRotation, value);
         InputEvent events[2];
         // Taking both records empties the queue, so the next round starts with its own two.
         ASSERT_EQ(ORVIK_PollInputEvents(t.id(), events, 2), 2);
         EXPECT_EQ(Bits(events[0].x), bits);
         EXPECT_EQ(Bits(events[0].delta), bits);
         EXPECT_EQ(Bits(events[1].y), bits);
       }
     }},

    {"NonFiniteSettingsAreNeverSavedNorHandedBack",
     [](Abuse& t) {
       t.folder().MakeSettingsFolder();
       ORVIK_SetMapRotation(t.id(), 45.5f);
       ORVIK_SetMapRotation(t.id(), NAN);
       // No finite zoom was set before this, so the initial 500 is what must be saved, while the
       // rotation keeps the 45.5 set before the NaN.
       ORVIK_SetMapZoom(t.id(), -INFINITY);
       ORVIK_SetFollowPlayer(t.id(), true);
       ORVIK_DestroyWindow(t.id());
       const std::string saved = t.folder().ReadSettings();
       // The line breaks on both sides make this match two whole neighbouring lines, with two
       // decimals for the rotation and one for the zoom.
       EXPECT_NE(saved.find("\r\nmapRotation=45.50\r\nmapZoom=500.0\r\n"), std::string::npos) << saved;

       const int32_t again = t.Open();
       ASSERT_NE(again, 0);
       // Starts at 0, so the 1 expected below can only have come from the saved settings.
       int32_t follow = 0;
       float rotation = 0, zoom = 0;
       ORVIK_GetPersistedState(again, &follow, nullptr, &rotation, &zoom);
       EXPECT_EQ(follow, 1);
       EXPECT_EQ(rotation, 45.5f);
       EXPECT_EQ(zoom, 500.0f);
       ORVIK_DestroyWindow(again);

       // A file whose placement is nonsense throughout: the window still opens at its requested size.
       t.folder().WriteSettings(
           "windowX=nan\r\nwindowY=inf\r\nwindowWidth=-inf\r\nwindowHeight=1e300\r\nalwaysOnTop=nan\r\n"
           "mapRotation=-nan\r\nmapZoom=0x1p128\r\n");
       // A size other than Open's default of 640 by 480, so the check below recognises the
       // requested one.
       const int32_t odd = t.Open(u"Odd", 320, 200);
       ASSERT_NE(odd, 0);
       int32_t width = 0, height = 0;
       ORVIK_GetWindowSize(odd, &width, &height);
       EXPECT_EQ(width, 320);
       EXPECT_EQ(height, 200);
       ORVIK_GetPersistedState(odd, nullptr, nullptr, &rotation, &zoom);
       EXPECT_EQ(rotation, kInitialSettings.mapRotation);
       // The file's 0x1p128 is 2 to the power of 128, finite as a double but just too large for a
       // float, so it is refused like the plain infinities.
       EXPECT_EQ(zoom, kInitialSettings.mapZoom);
       ORVIK_DestroyWindow(odd);
     }},

    {"MegabyteStatusTextsAreCutToWholeCharactersWithin255Bytes",
     [](Abuse& t) {
       const struct {
         // Holds a surrogate pair and its terminator; a character of one unit leaves the rest
         // zero.
         char16_t unit[3];  // one character, repeated to 1 MiB of units
         std::string stored;
       } cases[] = {
           {u"x", std::string(255, 'x')},
           {u"\u2014",
            [] {
              std::string s;
              // Three bytes each: 85 of them fill the 255 bytes exactly.
              for (int i = 0; i < 85; ++i) s += "\xE2\x80\x94";
              return s;
            }()},
           {u"\U0001F682",
            [] {
              std::string s;
              // Four bytes each: 63 make 252, and a 64th would need 256, so three bytes stay
              // unused rather than hold part of a character.
              for (int i = 0; i < 63; ++i) s += "\xF0\x9F\x9A\x82";
              return s;
            }()},
           {{char16_t(0xDC00)},
            [] {
              std::string s;
              // A low surrogate on its own is no character, so each becomes U+FFFD, which takes
              // three bytes and fits 85 times.
              for (int i = 0; i < 85; ++i) s += "\xEF\xBF\xBD";
              return s;
            }()},
       };
       for (const auto& c : cases) {
         const std::u16string character(c.unit);
         std::u16string text;
         while (text.size() + character.size() <= kMiB) text += character;
         ORVIK_SetStatusText(t.id(), text.c_str());
         // Copies the text so that the lock is released before the checks run.
         const StatusText stored = *t.state().statusText.Lock();
         EXPECT_EQ(Stored(stored), c.stored);
         EXPECT_EQ(stored.back(), '\0');
       }
     }},

    {"HugeListsKeepEveryNameOrAreCutInsideTheirEntry",
     [](Abuse& t) {
       std::u16string names;
       // Every name ends in a newline, the last one too, and the count below shows that the final
       // newline adds no empty entry.
       for (int i = 0; i < 100000; ++i) names += testing::Widen("Loco " + std::to_string(i) + "\n");
       ORVIK_SetLocoList(t.id(), names.c_str());
       // Empty lines count as names: 100000 newlines give 100000 empty entries, which keeps the
       // positions of a list intact.
       ORVIK_SetLocationList(t.id(), std::u16string(100000, u'\n').c_str());
       {
         // Both locks end with this block, before the next SetLocoList has to replace the list
         // that one of them guards.
         auto locos = t.state().locoNames.Lock();
         ASSERT_EQ(locos->names.size(), 100000u);
         EXPECT_STREQ(locos->names[0].data(), "Loco 0");
         EXPECT_STREQ(locos->names[99999].data(), "Loco 99999");
         auto locations = t.state().locationNames.Lock();
         ASSERT_EQ(locations->names.size(), 100000u);
         for (const NameEntry& entry : locations->names) ASSERT_EQ(entry[0], '\0');
       }
       ORVIK_SetLocoList(t.id(), std::u16string(kMiB, u'n').c_str());
       auto locos = t.state().locoNames.Lock();
       ASSERT_EQ(locos->names.size(), 1u);
       // With no newline the whole text is one entry, cut to 127 bytes so that a terminator still
       // fits.
       EXPECT_EQ(std::string(locos->names[0].data()), std::string(127, 'n'));
     }},

    {"AMegabyteCaptionAndOddSizesStillOpenAWindow",
     [](Abuse& t) {
       const std::u16string caption(kMiB, u'c');
       for (int32_t size : {0, -1, kMaxId}) {
         const int32_t id = t.Open(caption.c_str(), size, size);
         ASSERT_NE(id, 0) << size;
         // 7 is none of the sizes tried, so an output that was not written fails the check.
         int32_t width = 7, height = 7;
         ORVIK_GetWindowSize(id, &width, &height);
         EXPECT_EQ(width, size);
         EXPECT_EQ(height, size);
         ORVIK_DestroyWindow(id);
       }
     }},

    {"DestroyingTwiceDoesNothingTheSecondTime",
     [](Abuse& t) {
       const int running = standin::RunningWindowThreads();
       const int32_t id = t.Open();
       // A weak reference does not keep the record alive; it expires once the last owner has let
       // go, which is what the check after the destroy looks for.
       std::weak_ptr<WindowState> record = Registry().Find(id);
       ORVIK_DestroyWindow(id);
       EXPECT_TRUE(record.expired());
       ORVIK_DestroyWindow(id);
       EXPECT_EQ(Registry().Find(id), nullptr);
       EXPECT_EQ(standin::RunningWindowThreads(), running);
       EXPECT_NE(Registry().Find(t.id()), nullptr);  // and no other window went with it
     }},

    {"TwoThreadsDestroyingOneWindowBothReturnAndFreeItOnce",
     [](Abuse& t) {
       const int running = standin::RunningWindowThreads();
       // Repeated because the overlap of the two calls depends on scheduling, and a single round
       // could miss it.
       for (int round = 0; round < 25; ++round) {
         const int32_t id = t.Open();
         ASSERT_NE(id, 0);
         std::weak_ptr<WindowState> record = Registry().Find(id);
         std::atomic<int> ready{0};
         auto destroy = [&] {
           // Each thread counts itself in and spins until both have, so that the two destroy calls
           // begin as close together as possible.
           ready.fetch_add(1);
           while (ready.load() < 2) std::this_thread::yield();
           ORVIK_DestroyWindow(id);
         };
         std::thread first(destroy), second(destroy);
         first.join();
         second.join();
         // Checked after both joins, so it does not matter which of the two threads let go of the
         // record last.
         EXPECT_TRUE(record.expired()) << round;
         EXPECT_EQ(Registry().Find(id), nullptr);
         EXPECT_EQ(standin::RunningWindowThreads(), running) << round;
       }
     }},
};

TEST_P(Abuse, HasADefinedHarmlessOutcome) { GetParam().run(*this); }

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Exports, Abuse, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AbuseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvik
