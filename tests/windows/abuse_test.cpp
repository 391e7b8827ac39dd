// Careless and hostile calls of every export against the real Orvik.dll with real windows, frames and
// overlay, as one table whose rows each check a defined, harmless outcome.
#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "compositor_fixture.h"
#include "dead_id_calls.h"
#include "engine_host.h"
#include "float_bits.h"
#include "gtest_windows.h"
#include "lab_agent.h"
#include "process_census.h"
#include "settings_file.h"

namespace {

using fixture::PluginWindow;
using Microsoft::WRL::ComPtr;
using orvik::InputEvent;
using orvik::host::EngineHost;

constexpr size_t kMiB = 1 << 20;
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr uint32_t kShown = 0x40A060;  // the colour every row's texture shows

using float_bits::Bits;
using float_bits::FromBits;

// --- the engine, one texture and a bystander window that no row may disturb -------------------------

struct Lab {
  EngineHost host;
  ComPtr<ID3D11Texture2D> texture;
  PluginWindow bystander;
  bool ready = false;

  Lab() {
    // The real pointer waits in a corner, so that no window opens under it and gets moves of its own;
    // every close saves the settings file, into the folder beside the program.
    if (lab::AgentAvailable()) lab::Pointer("mousemove 1279 799");
    CreateDirectoryW(fixture::SettingsFolder().c_str(), nullptr);
    ready = host.Start();
    if (!ready || !host.Api().Complete()) return;
    texture = fixture::SolidTexture(host, kShown);
    fixture::ForgetSavedPlacement();
    bystander = fixture::OpenWindow(host.Api(), L"Orvik bystander", 320, 240, fixture::OpenUntil::SizeReported);
    const orvik::host::PluginApi& api = host.Api();
    api.setFrameTexture(bystander.id, texture.Get(), 0.1f, 0.2f, 0.9f, 0.8f);
    api.setStatusText(bystander.id, u"bystander");
    api.setLocoList(bystander.id, u"L1\nL2");
    api.setFollowPlayer(bystander.id, true);
    api.setMapSyncPlayer(bystander.id, true);
    api.setMapRotation(bystander.id, 12.0f);
    api.setMapZoom(bystander.id, 34.0f);
    host.RenderEvents(bystander.id, 2);
    ready = bystander.Valid();
  }
};

Lab& TheLab() {
  static Lab lab;
  return lab;
}
const orvik::host::PluginApi& Api() { return TheLab().host.Api(); }

// Everything of a window that the exports read back, as one comparable text.
std::string Fingerprint(int32_t id) {
  int32_t width = -7, height = -7, follow = -7, sync = -7;
  float rotation = -7, zoom = -7;
  Api().getWindowSize(id, &width, &height);
  Api().getPersistedState(id, &follow, &sync, &rotation, &zoom);
  char text[160];
  std::snprintf(text, sizeof text, "%dx%d follow %d sync %d rotation %08x zoom %08x switches", width, height, follow,
                sync, Bits(rotation), Bits(zoom));
  std::string print = text;
  for (int32_t which : dead_ids::kSwitches) print += Api().getWindowSwitch(id, which) ? " 1" : " 0";
  return print;
}

// Mouse records queued the way the system queues them: sent to the content window, which forwards
// them to the float window on the window's own thread.
void SendMoves(const PluginWindow& window, int count) {
  for (int i = 0; i < count; ++i) SendMessageW(window.content, WM_MOUSEMOVE, 0, MAKELPARAM(10 + i % 100, 20));
}

// A plugin window other than those given, or null.
HWND OtherFloatWindow(std::initializer_list<HWND> known) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, orvik::kFloatWindowClassName, nullptr)) != nullptr) {
    bool isKnown = false;
    for (HWND k : known) isKnown = isKnown || k == window;
    if (!isKnown) return window;
  }
  return nullptr;
}

int QueuedRecords(int32_t id) {
  InputEvent events[256];
  return Api().pollInputEvents(id, events, 256);
}

// A window of the row's own, destroyed by the row (or at the end of it).
struct RowWindow {
  PluginWindow window;
  explicit RowWindow(const wchar_t* caption, int width = 320, int height = 240) {
    fixture::ForgetSavedPlacement();
    window = fixture::OpenWindow(TheLab().host.Api(), caption, width, height, fixture::OpenUntil::SizeReported);
    if (window.id != 0) Api().setFrameTexture(window.id, TheLab().texture.Get(), 0, 0, 1, 1);
  }
  // Every row's window closes with the destroy call, whatever the row did to it.
  ~RowWindow() {
    if (window.id != 0) Api().destroyWindow(window.id);
    EXPECT_TRUE(window.frame == nullptr || !IsWindow(window.frame));
  }
  int32_t id() const { return window.id; }
};

// The window still runs: its thread answers, and a frame with sane values shows the texture.
bool StillShows(const PluginWindow& window) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window.frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result)) return false;
  SetWindowPos(window.frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Api().setFrameTexture(window.id, TheLab().texture.Get(), 0, 0, 1, 1);
  TheLab().host.RenderEvents(window.id, 3);
  return fixture::ShowsSolid(window, kShown);
}

// The shared table of calls with an id that names no window, through the loaded library.
std::vector<dead_ids::ExportCall> EveryExport() {
  return dead_ids::EveryExport(Api(), TheLab().texture.Get(), [](int32_t id) { TheLab().host.RenderEvents(id, 2); });
}

// The floats a script may hand over; each must come back with the same bits where it is read back.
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

// Calls through a signature whose bool is a full 32-bit word, as a script that marshals a BOOL does.
using WordBoolSetter = void(ORVIK_CALL*)(int32_t id, int32_t value);
WordBoolSetter AsWordSetter(decltype(Api().setFollowPlayer) setter) {
  return reinterpret_cast<WordBoolSetter>(reinterpret_cast<void*>(setter));
}

struct Row {
  const char* name;
  std::function<void()> run;
};
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const Row kRows[] = {
    {"ids 0, -1, 2147483647, -2147483648, retired and never handed out: every export does nothing",
     [] {
       const std::string before = Fingerprint(TheLab().bystander.id);
       int32_t retired = 0;
       {
         RowWindow gone(L"Orvik abuse retired");
         retired = gone.id();
         EXPECT_NE(retired, 0);
       }
       const std::vector<dead_ids::ExportCall> calls = EveryExport();
       for (int32_t id : dead_ids::IdsNamingNoWindow(retired)) {
         for (const dead_ids::ExportCall& call : calls) {
           SCOPED_TRACE(std::string(call.name) + " with id " + std::to_string(id));
           call.call(id);
         }
       }
       EXPECT_EQ(Fingerprint(TheLab().bystander.id), before);
       EXPECT_EQ(QueuedRecords(TheLab().bystander.id), 0);
       EXPECT_TRUE(StillShows(TheLab().bystander));
     }},

    {"a window its user closed: size 0 x 0, queued records still readable, frames and setters harmless",
     [] {
       RowWindow row(L"Orvik abuse closed");
       QueuedRecords(row.id());
       SendMoves(row.window, 3);
       PostMessageW(row.window.frame, WM_CLOSE, 0, 0);
       EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(row.window.frame); }, 3000));
       int32_t width = -1, height = -1;
       Api().getWindowSize(row.id(), &width, &height);
       EXPECT_EQ(width, 0);
       EXPECT_EQ(height, 0);
       for (const dead_ids::ExportCall& call : EveryExport()) {
         if (std::strcmp(call.name, "ORVIK_SetFrameTexture") == 0 || std::strcmp(call.name, "render event") == 0 ||
             std::strncmp(call.name, "ORVIK_Set", 9) == 0) {
           call.call(row.id());
         }
       }
       Api().setFrameTexture(row.id(), TheLab().texture.Get(), 0, 0, 1, 1);
       TheLab().host.RenderEvents(row.id(), 3);  // no chain may be built for the destroyed content window
       float zoom = 0;
       Api().getPersistedState(row.id(), nullptr, nullptr, nullptr, &zoom);
       EXPECT_EQ(zoom, 2.0f);
       EXPECT_EQ(QueuedRecords(row.id()), 3);
       EXPECT_TRUE(StillShows(TheLab().bystander));
     }},

    // What the texts keep across a null is read back by the binding's tests, which can see them.
    {"null texts leave the window drawing; a null caption still opens a window",
     [] {
       RowWindow row(L"Orvik abuse nulls");
       Api().setStatusText(row.id(), nullptr);
       Api().setLocoList(row.id(), nullptr);
       Api().setLocationList(row.id(), nullptr);
       TheLab().host.RenderEvents(row.id(), 2);
       EXPECT_TRUE(StillShows(row.window));
       const int32_t untitled = Api().createWindow(nullptr, 200, 150);
       EXPECT_NE(untitled, 0);
       TheLab().host.RenderEvents(untitled, 2);
       Api().destroyWindow(untitled);
       EXPECT_EQ(census::FloatWindowCount(), 2);  // the bystander and the row's
     }},

    {"null out-pointers are skipped and the others written",
     [] {
       RowWindow row(L"Orvik abuse out-pointers");
       Api().setFollowPlayer(row.id(), true);
       Api().setMapRotation(row.id(), 90.0f);
       Api().setMapZoom(row.id(), 250.0f);
       for (int mask = 0; mask < 16; ++mask) {
         int32_t follow = -7, sync = -7;
         float rotation = -7, zoom = -7;
         Api().getPersistedState(row.id(), (mask & 1) ? &follow : nullptr, (mask & 2) ? &sync : nullptr,
                                 (mask & 4) ? &rotation : nullptr, (mask & 8) ? &zoom : nullptr);
         EXPECT_EQ(follow, (mask & 1) ? 1 : -7);
         EXPECT_EQ(sync, (mask & 2) ? 0 : -7);
         EXPECT_EQ(rotation, (mask & 4) ? 90.0f : -7.0f);
         EXPECT_EQ(zoom, (mask & 8) ? 250.0f : -7.0f);
       }
       const SIZE client = fixture::ReportedSize(TheLab().host, row.window);
       for (int mask = 0; mask < 4; ++mask) {
         int32_t width = -7, height = -7;
         Api().getWindowSize(row.id(), (mask & 1) ? &width : nullptr, (mask & 2) ? &height : nullptr);
         EXPECT_EQ(width, (mask & 1) ? client.cx : -7);
         EXPECT_EQ(height, (mask & 2) ? client.cy : -7);
       }
       for (int32_t id : {row.id(), 0, -1}) {
         Api().getWindowSize(id, nullptr, nullptr);
         Api().getPersistedState(id, nullptr, nullptr, nullptr, nullptr);
       }
     }},

    {"capacities 0, -1, -2147483648 and a null array take nothing; 2147483647 takes what is queued",
     [] {
       RowWindow row(L"Orvik abuse capacities");
       QueuedRecords(row.id());
       SendMoves(row.window, 3);
       InputEvent events[8];
       const struct {
         InputEvent* events;
         int32_t capacity;
       } polls[] = {{nullptr, 8}, {nullptr, kMaxInt}, {events, 0}, {events, -1}, {events, kMinInt}};
       for (const auto& poll : polls) {
         std::memset(events, 0xAB, sizeof events);
         EXPECT_EQ(Api().pollInputEvents(row.id(), poll.events, poll.capacity), 0);
         EXPECT_EQ(events[0].kind, static_cast<int32_t>(0xABABABABu));
       }
       // The queue holds at most 256 records, so an array of 256 is big enough for any capacity; the
       // record behind it must stay untouched.
       std::vector<InputEvent> big(257);
       std::memset(&big[256], 0xCD, sizeof(InputEvent));
       EXPECT_EQ(Api().pollInputEvents(row.id(), big.data(), kMaxInt), 3);
       SendMoves(row.window, 300);
       EXPECT_EQ(Api().pollInputEvents(row.id(), big.data(), kMaxInt), 256);
       EXPECT_EQ(big[256].kind, static_cast<int32_t>(0xCDCDCDCDu));
       EXPECT_EQ(Api().pollInputEvents(row.id(), big.data(), kMaxInt), 0);
     }},

    {"odd floats: finite ones come back bit for bit, non-finite rotation and zoom are ignored, frames do no harm",
     [] {
       RowWindow row(L"Orvik abuse floats");
       // Rotation and zoom keep the last finite value, the initial one before any.
       uint32_t rotationBits = Bits(0.0f), zoomBits = Bits(500.0f);
       for (uint32_t bits : kOddFloatBits) {
         const float value = FromBits(bits);
         Api().setMapRotation(row.id(), value);
         Api().setMapZoom(row.id(), value);
         if (std::isfinite(value)) rotationBits = zoomBits = bits;
         float rotation = 0, zoom = 0;
         Api().getPersistedState(row.id(), nullptr, nullptr, &rotation, &zoom);
         EXPECT_EQ(Bits(rotation), rotationBits);
         EXPECT_EQ(Bits(zoom), zoomBits);
         // The compass draws with the rotation, the blit samples with the rectangle.
         Api().setFrameTexture(row.id(), TheLab().texture.Get(), value, value, value, value);
         TheLab().host.RenderEvents(row.id(), 2);
         Api().setFrameTexture(row.id(), TheLab().texture.Get(), 0, value, 1, -value);
         TheLab().host.RenderEvents(row.id(), 2);
       }
       Api().setMapRotation(row.id(), 0.0f);
       EXPECT_TRUE(StillShows(row.window));
     }},

    {"non-finite map settings are never saved nor read back by the next window",
     [] {
       int32_t id = 0;
       {
         RowWindow row(L"Orvik abuse saved floats");
         id = row.id();
         Api().setMapRotation(id, 45.5f);
         Api().setMapRotation(id, NAN);
         Api().setMapZoom(id, -INFINITY);
       }
       const std::string saved = fixture::ReadSettings(2);  // the bystander holds the first slot
       const auto line = [&](const char* key) {
         const size_t at = saved.find(key);
         return at == std::string::npos ? std::string("(none)") : saved.substr(at, saved.find('\r', at) - at);
       };
       EXPECT_EQ(line("mapRotation="), "mapRotation=45.50");
       EXPECT_EQ(line("mapZoom="), "mapZoom=500.0");
       // A row window starts from no file; this one must read it.
       const int32_t again = Api().createWindow(u"Orvik abuse saved floats again", 320, 240);
       EXPECT_NE(again, 0);
       float rotation = 0, zoom = 0;
       Api().getPersistedState(again, nullptr, nullptr, &rotation, &zoom);
       EXPECT_EQ(rotation, 45.5f);
       EXPECT_EQ(zoom, 500.0f);
       Api().destroyWindow(again);
     }},

    // Where the texts are cut is read back by the binding's tests.
    {"1 MiB status line, names and list: the window still shows and closes",
     [] {
       RowWindow row(L"Orvik abuse megabyte texts");
       const std::u16string huge(kMiB, u'm');
       Api().setStatusText(row.id(), huge.c_str());
       Api().setLocoList(row.id(), huge.c_str());
       Api().setLocationList(row.id(), (huge + u"\n" + huge).c_str());
       TheLab().host.RenderEvents(row.id(), 3);
       EXPECT_TRUE(StillShows(row.window));
     }},

    {"a 1 MiB caption: a window that shows, or one that reads as closed at once; either way it goes cleanly",
     [] {
       // Wine's CreateWindowExW gives such a caption a handle that names no window (the window is
       // made and torn down inside the call); the plugin then holds a window that has already closed.
       const std::u16string huge(kMiB, u'm');
       const int32_t id = Api().createWindow(huge.c_str(), 320, 240);
       EXPECT_NE(id, 0);
       lab::PumpMessages(200);
       HWND frame = OtherFloatWindow({TheLab().bystander.frame});
       int32_t width = -1, height = -1;
       Api().getWindowSize(id, &width, &height);
       std::printf("    float window %s, caption of %d characters, reads %d x %d\n", frame ? "shown" : "gone",
                   frame ? GetWindowTextLengthW(frame) : 0, width, height);
       if (frame != nullptr) {
         PluginWindow window{id, frame, nullptr};
         lab::WaitUntil([&] { return (window.content = orvik::host::ContentWindowOf(frame)) != nullptr; }, 3000);
         EXPECT_TRUE(window.Valid() && StillShows(window));
       } else {
         EXPECT_EQ(width, 0);
         EXPECT_EQ(height, 0);
         Api().setFrameTexture(id, TheLab().texture.Get(), 0, 0, 1, 1);
         TheLab().host.RenderEvents(id, 3);
       }
       Api().destroyWindow(id);
       EXPECT_EQ(OtherFloatWindow({TheLab().bystander.frame}), nullptr);
       RowWindow after(L"Orvik abuse after the caption");
       EXPECT_TRUE(after.window.Valid());
     }},

    {"lists of 100,000 names and 100,000 empty names are taken and drawn without harm",
     [] {
       RowWindow row(L"Orvik abuse lists");
       std::u16string names;
       for (int i = 0; i < 100000; ++i) {
         const std::string name = "Loco " + std::to_string(i) + "\n";
         names.append(name.begin(), name.end());
       }
       const DWORD start = GetTickCount();
       Api().setLocoList(row.id(), names.c_str());
       Api().setLocationList(row.id(), std::u16string(100000, u'\n').c_str());
       std::printf("    both lists set in %lu ms\n", GetTickCount() - start);
       Api().setCartwellInstalled(row.id(), true);
       TheLab().host.RenderEvents(row.id(), 3);
       EXPECT_TRUE(StillShows(row.window));
     }},

    {"sizes 0, -1, 2147483647 and -2147483648: a window opens (or 0 comes back) and closes",
     [] {
       for (int32_t size : {0, -1, kMaxInt, kMinInt}) {
         fixture::ForgetSavedPlacement();  // else the last window's saved size is taken instead
         const int32_t id = Api().createWindow(u"Orvik abuse size", size, size);
         const HWND frame = orvik::host::FindFloatWindow(L"Orvik abuse size");
         EXPECT_TRUE(id == 0 || frame != nullptr);
         lab::WaitUntil([&] { return orvik::host::ContentWindowOf(frame) != nullptr; }, 2000);
         Api().setFrameTexture(id, TheLab().texture.Get(), 0, 0, 1, 1);
         TheLab().host.RenderEvents(id, 3);  // a chain of whatever size the system gave, or none
         int32_t width = -7, height = -7;
         Api().getWindowSize(id, &width, &height);
         std::printf("    %d x %d: id %d, reads %d x %d\n", size, size, id, width, height);
         Api().destroyWindow(id);
         EXPECT_EQ(FindWindowW(orvik::kFloatWindowClassName, L"Orvik abuse size"), nullptr);
       }
       RowWindow after(L"Orvik abuse after sizes");
       EXPECT_NE(after.id(), 0);
     }},

    {"bools passed as 32-bit words: only the lowest byte counts, and reads give 0 or 1",
     [] {
       RowWindow row(L"Orvik abuse bools");
       const WordBoolSetter follow = AsWordSetter(Api().setFollowPlayer);
       const WordBoolSetter sync = AsWordSetter(Api().setMapSyncPlayer);
       const struct {
         int32_t word;
         int32_t reads;
       } cases[] = {{0x100, 0}, {0x101, 1}, {static_cast<int32_t>(0xFFFFFF00u), 0}, {1, 1}, {2, 1}, {0xFF, 1},
                    {-1, 1},    {0, 0}};
       for (const auto& c : cases) {
         follow(row.id(), c.word);
         sync(row.id(), c.word);
         int32_t followRead = -7, syncRead = -7;
         Api().getPersistedState(row.id(), &followRead, &syncRead, nullptr, nullptr);
         if (followRead != c.reads || syncRead != c.reads) std::printf("    word %#x\n", static_cast<unsigned>(c.word));
         EXPECT_EQ(followRead, c.reads);
         EXPECT_EQ(syncRead, c.reads);
       }
       AsWordSetter(Api().setCartwellInstalled)(row.id(), 0x2);
       TheLab().host.RenderEvents(row.id(), 2);
       EXPECT_TRUE(StillShows(row.window));
     }},

    {"ORVIK_DestroyWindow twice: the second call does nothing",
     [] {
       const int threads = census::ThreadCount();
       RowWindow row(L"Orvik abuse twice");
       Api().destroyWindow(row.id());
       EXPECT_FALSE(IsWindow(row.window.frame));
       Api().destroyWindow(row.id());
       EXPECT_TRUE(lab::WaitUntil([&] { return census::ThreadCount() <= threads; }, 3000));
       EXPECT_NE(Fingerprint(TheLab().bystander.id), Fingerprint(0));  // the bystander is still there
     }},

    {"ORVIK_DestroyWindow from two threads at once, under frames and calls from a third: each window goes once",
     [] {
       const int threads = census::ThreadCount();
       for (int round = 0; round < 20; ++round) {
         RowWindow row(L"Orvik abuse race");
         const int32_t id = row.id();
         std::atomic<int> ready{0};
         std::atomic<bool> done{false};
         auto destroy = [&] {
           ready.fetch_add(1);
           while (ready.load() < 3) std::this_thread::yield();
           Api().destroyWindow(id);
         };
         auto meddle = [&] {
           ready.fetch_add(1);
           InputEvent events[16];
           while (!done.load()) {
             Api().setStatusText(id, u"meddling");
             Api().setLocoList(id, u"a\nb");
             Api().pollInputEvents(id, events, 16);
             int32_t w = 0, h = 0;
             Api().getWindowSize(id, &w, &h);
           }
         };
         TheLab().host.Render().StartLoop([&] { TheLab().host.Api().getRenderEventFunc()(id); });
         std::thread meddler(meddle), first(destroy), second(destroy);
         first.join();
         second.join();
         done.store(true);
         meddler.join();
         TheLab().host.Render().StopLoop();
         EXPECT_FALSE(IsWindow(row.window.frame));
         EXPECT_EQ(FindWindowW(orvik::kFloatWindowClassName, L"Orvik abuse race"), nullptr);
       }
       EXPECT_TRUE(lab::WaitUntil([&] { return census::ThreadCount() <= threads; }, 3000));
       EXPECT_TRUE(StillShows(TheLab().bystander));
     }},
};

class Abuse : public ::testing::TestWithParam<Row> {};

TEST_P(Abuse, Row) {
  SCOPED_TRACE(GetParam().name);
  ASSERT_TRUE(TheLab().ready);
  GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Table, Abuse, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return wintest::CaseName(info.param.name); });

}  // namespace
