// The plugin's binding to the engine's device over its life: load with or without a device, repeated
// and foreign device events, shutdown and the rebuild from the texture's device, unload, FreeLibrary
// and process exit. The device's reference count tells what the plugin holds: it must come back to
// where it started, since the plugin never releases the engine's device.
#include "compositor_fixture.h"

namespace {

using namespace fixture;
using orvik::host::EngineOptions;

// Released objects may give their device reference back a little later (the driver frees them on
// its own thread): the count is awaited, not read once.
bool ReferencesReach(const EngineHost& host, ULONG expected) {
  const bool reached = lab::WaitUntil([&] { return host.DeviceReferences() == expected; }, 3000);
  if (!reached) std::printf("  the device holds %lu references, expected %lu\n", host.DeviceReferences(), expected);
  return reached;
}

bool PluginGone() {
  return lab::WaitUntil([] { return GetModuleHandleW(L"Orvik.dll") == nullptr; }, 3000);
}

// One engine with a fresh device and a freshly loaded library; unloads the library at the end so that
// the next case starts from a library that has bound nothing.
struct Engine {
  EngineHost host;
  ULONG startReferences = 0;
  explicit Engine(EngineOptions options = {}) : host(options) {
    CHECK(host.CreateDevice());
    startReferences = host.DeviceReferences();
    CHECK(host.LoadPlugin());
  }
  ~Engine() {
    host.FreePlugin();
    CHECK(PluginGone());
  }
  // Shows a solid colour in the window and tells whether it reached the screen.
  bool Shows(const PluginWindow& window, uint32_t rgb) {
    ComPtr<ID3D11Texture2D> texture = SolidTexture(host, rgb);
    host.Api().setFrameTexture(window.id, texture.Get(), 0, 0, 1, 1);
    host.RenderEvent(window.id);
    const bool shown = ShowsSolid(window, rgb);
    host.Api().setFrameTexture(window.id, nullptr, 0, 0, 1, 1);
    return shown;
  }
};

TEST_CASE("device at load, then the initialize event and foreign events: one set of objects, all released at shutdown") {
  Engine engine;
  engine.host.CallPluginLoad();
  CHECK(engine.host.DeviceEventsRegistered());
  const ULONG bound = engine.host.DeviceReferences();
  CHECK(bound > engine.startReferences);
  // The engine announces the device it already handed over: nothing is built twice.
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
  CHECK(ReferencesReach(engine.host, bound));
  for (int32_t foreign : {int32_t{kUnityGfxDeviceEventBeforeReset}, int32_t{kUnityGfxDeviceEventAfterReset}, 4, -1, 1000}) {
    engine.host.SendDeviceEvent(foreign);
    CHECK(ReferencesReach(engine.host, bound));
  }
  const PluginWindow window = OpenWindow(engine.host, L"lifecycle events");
  CHECK(engine.Shows(window, 0x4080C0));
  // The window goes first (its chain with it), then the device.
  engine.host.Api().destroyWindow(window.id);
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  CHECK(ReferencesReach(engine.host, engine.startReferences));
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);  // twice is harmless
  CHECK(ReferencesReach(engine.host, engine.startReferences));
}

TEST_CASE("after a shutdown event the next frame binds the texture's device again and rebuilds everything") {
  Engine engine;
  engine.host.CallPluginLoad();
  const PluginWindow window = OpenWindow(engine.host, L"lifecycle rebuild");
  CHECK(engine.Shows(window, 0xC08040));
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  // The window's chain was made in the binding that just ended: it is replaced, not presented.
  CHECK(engine.Shows(window, 0x40C080));
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
  CHECK(engine.Shows(window, 0x8040C0));
  // The device goes first; the window's chain survives it and goes with the window.
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  CHECK(engine.host.DeviceReferences() > engine.startReferences);
  engine.host.Api().destroyWindow(window.id);
  CHECK(ReferencesReach(engine.host, engine.startReferences));
}

TEST_CASE("the engine replaces its device: the old device's chain is not presented again and the old device is let go") {
  Engine engine;
  engine.host.CallPluginLoad();
  const PluginWindow window = OpenWindow(engine.host, L"lifecycle new device");
  CHECK(engine.Shows(window, 0xA0C040));
  ID3D11Device* oldDevice = engine.host.Device();
  oldDevice->AddRef();
  ComPtr<ID3D11Device> old = ComPtr<ID3D11Device>::Adopt(oldDevice);

  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  CHECK(engine.host.RecreateDevice());
  CHECK(engine.host.Device() != old.Get());
  const ULONG newStart = engine.host.DeviceReferences();
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
  CHECK(engine.host.DeviceReferences() > newStart);
  CHECK(engine.Shows(window, 0x40A0C0));
  // Only this test's own reference is left on the old device: the plugin made the window a new chain.
  CHECK_EQ(orvik::host::ReferenceCount(old.Get()), ULONG{1});

  engine.host.Api().destroyWindow(window.id);
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  CHECK(ReferencesReach(engine.host, newStart));
}

TEST_CASE("UnityPluginUnload stops device events and keeps the objects; FreeLibrary then releases them") {
  Engine engine;
  engine.host.CallPluginLoad();
  const PluginWindow window = OpenWindow(engine.host, L"lifecycle unload");
  CHECK(engine.Shows(window, 0x60A0E0));
  const ULONG beforeUnload = engine.host.DeviceReferences();
  engine.host.CallPluginUnload();
  CHECK(!engine.host.DeviceEventsRegistered());
  CHECK_EQ(engine.host.DeviceReferences(), beforeUnload);
  CHECK(engine.Shows(window, 0xE0A060));
  engine.host.Api().destroyWindow(window.id);
  CHECK(engine.host.DeviceReferences() > engine.startReferences);
  engine.host.FreePlugin();
  CHECK(PluginGone());
  CHECK(ReferencesReach(engine.host, engine.startReferences));
}

TEST_CASE("engines that hand over no device at load: the first frame with a texture binds the texture's device") {
  const struct {
    const char* name;
    bool callPluginLoad;
    EngineOptions options;
    bool eventsRegistered;
  } cases[] = {
      {"no UnityPluginLoad at all", false, {}, false},
      {"no graphics interfaces", true, {false, false, true}, false},
      {"no Direct3D 11 interface", true, {true, false, true}, true},
      {"a null device", true, {true, true, false}, true},
  };
  for (const auto& c : cases) {
    std::printf("  case: %s\n", c.name);
    Engine engine(c.options);
    if (c.callPluginLoad) engine.host.CallPluginLoad();
    CHECK_EQ(engine.host.DeviceEventsRegistered(), c.eventsRegistered);
    engine.host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
    CHECK(ReferencesReach(engine.host, engine.startReferences));
    const PluginWindow window = OpenWindow(engine.host, L"lifecycle no device");
    // A frame without a texture binds nothing.
    engine.host.RenderEvent(window.id);
    CHECK(ReferencesReach(engine.host, engine.startReferences));
    CHECK(engine.Shows(window, 0x20C0C0));
    CHECK(engine.host.DeviceReferences() > engine.startReferences);
    engine.host.Api().destroyWindow(window.id);
    engine.host.FreePlugin();
    CHECK(PluginGone());
    CHECK(ReferencesReach(engine.host, engine.startReferences));
  }
}

// Runs the stand-in game program beside this test and returns its exit code.
DWORD RunEngineProgram(const std::wstring& arguments) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring program(path);
  program = program.substr(0, program.find_last_of(L'\\') + 1) + L"orvik_engine.exe";
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 0xFFFFFFFFu;
  }
  CloseHandle(process.hThread);
  DWORD code = 0xFFFFFFFEu;
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return code;
}

TEST_CASE("a game that quits with the plugin bound and its window open exits cleanly, as does one that tears down") {
  ForgetSavedPlacement();
  CHECK_EQ(RunEngineProgram(L"--frames 30 --exit-bound"), DWORD{0});
  ForgetSavedPlacement();
  CHECK_EQ(RunEngineProgram(L"--frames 30"), DWORD{0});
}

}  // namespace

CHECK_MAIN()
