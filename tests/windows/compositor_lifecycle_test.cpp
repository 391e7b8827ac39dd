// The plugin's binding to the engine's device over its life: load with or without a device, repeated
// and foreign device events, an engine drawing with another API, shutdown and the rebuild from the
// texture's device, unload, FreeLibrary and process exit; and its hold on the game's texture, which
// must outlive the game's own and never be another device's. The device's reference count tells what
// the plugin holds: it must come back to where it started, since the plugin never releases the device.
#include <atomic>

#include "compositor_fixture.h"
#include "debug_output.h"
#include "plugin/input_event.h"

namespace {

using namespace fixture;
using orvik::host::EngineOptions;

// Released objects may give their device reference back a little later (the driver frees them on
// its own thread): the count is awaited, not read once.
::testing::AssertionResult ReferencesReach(const EngineHost& host, ULONG expected) {
  return lab::WaitUntil(
      [&] {
        const ULONG now = host.DeviceReferences();
        return lab::Answer(now == expected) << "the device holds " << now << " references, expected " << expected;
      },
      3000);
}

::testing::AssertionResult PluginGone() {
  return lab::WaitUntil([] { return GetModuleHandleW(L"Orvik.dll") == nullptr; }, 3000);
}

// One engine with a fresh device and a freshly loaded library; unloads the library at the end so that
// the next case starts from a library that has bound nothing.
struct Engine {
  EngineHost host;
  ULONG startReferences = 0;
  explicit Engine(EngineOptions options = {}) : host(options) {
    EXPECT_TRUE(host.CreateDevice());
    startReferences = host.DeviceReferences();
    EXPECT_TRUE(host.LoadPlugin());
  }
  ~Engine() {
    host.FreePlugin();
    EXPECT_TRUE(PluginGone());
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

TEST(CompositorLifecycle, DeviceAtLoadThenTheInitializeEventAndForeignEventsOneSetOfObjectsAllReleasedAtShutdown) {
  Engine engine;
  engine.host.CallPluginLoad();
  EXPECT_TRUE(engine.host.DeviceEventsRegistered());
  const ULONG bound = engine.host.DeviceReferences();
  EXPECT_GT(bound, engine.startReferences);
  // The engine announces the device it already handed over: nothing is built twice.
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
  EXPECT_TRUE(ReferencesReach(engine.host, bound));
  for (int32_t foreign :
       {int32_t{kUnityGfxDeviceEventBeforeReset}, int32_t{kUnityGfxDeviceEventAfterReset}, 4, -1, 1000}) {
    engine.host.SendDeviceEvent(foreign);
    EXPECT_TRUE(ReferencesReach(engine.host, bound));
  }
  ForgetSavedPlacement();
  const PluginWindow window = OpenWindow(engine.host.Api(), L"lifecycle events", 480, 360, OpenUntil::SizeReported);
  EXPECT_TRUE(engine.Shows(window, 0x4080C0));
  // The window goes first (its chain with it), then the device.
  engine.host.Api().destroyWindow(window.id);
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  EXPECT_TRUE(ReferencesReach(engine.host, engine.startReferences));
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);  // twice is harmless
  EXPECT_TRUE(ReferencesReach(engine.host, engine.startReferences));
}

TEST(CompositorLifecycle, AfterAShutdownEventTheNextFrameBindsTheTexturesDeviceAgainAndRebuildsEverything) {
  Engine engine;
  engine.host.CallPluginLoad();
  ForgetSavedPlacement();
  const PluginWindow window = OpenWindow(engine.host.Api(), L"lifecycle rebuild", 480, 360, OpenUntil::SizeReported);
  EXPECT_TRUE(engine.Shows(window, 0xC08040));
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  // The window's chain was made in the binding that just ended: it is replaced, not presented.
  EXPECT_TRUE(engine.Shows(window, 0x40C080));
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
  EXPECT_TRUE(engine.Shows(window, 0x8040C0));
  // The device goes first; the window's chain survives it and goes with the window.
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  EXPECT_GT(engine.host.DeviceReferences(), engine.startReferences);
  engine.host.Api().destroyWindow(window.id);
  EXPECT_TRUE(ReferencesReach(engine.host, engine.startReferences));
}

TEST(CompositorLifecycle, TheEngineReplacesItsDeviceTheOldDevicesChainIsNotPresentedAgainAndTheOldDeviceIsLetGo) {
  Engine engine;
  engine.host.CallPluginLoad();
  ForgetSavedPlacement();
  const PluginWindow window = OpenWindow(engine.host.Api(), L"lifecycle new device", 480, 360, OpenUntil::SizeReported);
  EXPECT_TRUE(engine.Shows(window, 0xA0C040));
  ComPtr<ID3D11Device> old = engine.host.Device();  // a reference of the test's own

  // A texture of the old device that the game leaves set across the change: the window keeps it
  // alive (and with it the old device) but never draws it on the new one.
  ComPtr<ID3D11Texture2D> stale = SolidTexture(engine.host, 0x102030);
  engine.host.Api().setFrameTexture(window.id, stale.Get(), 0, 0, 1, 1);
  engine.host.RenderEvent(window.id);

  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  EXPECT_TRUE(engine.host.RecreateDevice());
  EXPECT_NE(engine.host.Device(), old.Get());
  const ULONG newStart = engine.host.DeviceReferences();
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
  EXPECT_GT(engine.host.DeviceReferences(), newStart);
  const DrawWork staleWork = RenderEventWork(engine.host, window.id);
  if (staleWork.counted) {
    EXPECT_EQ(staleWork.pixels, UINT64{0});
  }
  stale.Reset();
  EXPECT_GT(orvik::host::ReferenceCount(old.Get()), 1);
  EXPECT_TRUE(engine.Shows(window, 0x40A0C0));
  // Only this test's own reference is left on the old device: the plugin made the window a new chain.
  EXPECT_EQ(orvik::host::ReferenceCount(old.Get()), ULONG{1});

  engine.host.Api().destroyWindow(window.id);
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  EXPECT_TRUE(ReferencesReach(engine.host, newStart));
}

TEST(CompositorLifecycle, UnityPluginUnloadStopsDeviceEventsAndKeepsTheObjectsFreeLibraryThenReleasesThem) {
  Engine engine;
  engine.host.CallPluginLoad();
  ForgetSavedPlacement();
  const PluginWindow window = OpenWindow(engine.host.Api(), L"lifecycle unload", 480, 360, OpenUntil::SizeReported);
  EXPECT_TRUE(engine.Shows(window, 0x60A0E0));
  const ULONG beforeUnload = engine.host.DeviceReferences();
  engine.host.CallPluginUnload();
  EXPECT_FALSE(engine.host.DeviceEventsRegistered());
  EXPECT_EQ(engine.host.DeviceReferences(), beforeUnload);
  EXPECT_TRUE(engine.Shows(window, 0xE0A060));
  engine.host.Api().destroyWindow(window.id);
  EXPECT_GT(engine.host.DeviceReferences(), engine.startReferences);
  engine.host.FreePlugin();
  EXPECT_TRUE(PluginGone());
  EXPECT_TRUE(ReferencesReach(engine.host, engine.startReferences));
}

TEST(CompositorLifecycle, EnginesThatHandOverNoDeviceAtLoadTheFirstFrameWithATextureBindsTheTexturesDevice) {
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
    SCOPED_TRACE(c.name);
    Engine engine(c.options);
    if (c.callPluginLoad) engine.host.CallPluginLoad();
    EXPECT_EQ(engine.host.DeviceEventsRegistered(), c.eventsRegistered);
    engine.host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
    EXPECT_TRUE(ReferencesReach(engine.host, engine.startReferences));
    ForgetSavedPlacement();
    const PluginWindow window =
        OpenWindow(engine.host.Api(), L"lifecycle no device", 480, 360, OpenUntil::SizeReported);
    // A frame without a texture binds nothing.
    engine.host.RenderEvent(window.id);
    EXPECT_TRUE(ReferencesReach(engine.host, engine.startReferences));
    EXPECT_TRUE(engine.Shows(window, 0x20C0C0));
    EXPECT_GT(engine.host.DeviceReferences(), engine.startReferences);
    engine.host.Api().destroyWindow(window.id);
    engine.host.FreePlugin();
    EXPECT_TRUE(PluginGone());
    EXPECT_TRUE(ReferencesReach(engine.host, engine.startReferences));
  }
}

// Stands for the destruction of the texture it watches: the texture holds it as private data and
// gives that reference up only when it is destroyed.
class DestructionWitness final : public IUnknown {
 public:
  bool Watch(ID3D11Texture2D* texture) {
    return SUCCEEDED(texture->SetPrivateDataInterface(kWitnessGuid, this)) && references_.load() == 2;
  }
  bool Destroyed() const { return references_.load() == 1; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!IsEqualGUID(id, __uuidof(IUnknown))) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *object = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

 private:
  static constexpr GUID kWitnessGuid = {0x6f1c2b7e, 0x3d4a, 0x4e59, {0x9b, 0x21, 0x5a, 0x0c, 0x7d, 0x13, 0x88, 0x42}};
  std::atomic<ULONG> references_{1};  // its own, which it never gives up
};

// The references a texture has once the game lets go of its own, which must be the last it holds:
// what the plugin holds.
ULONG ReleaseGamesReference(ComPtr<ID3D11Texture2D>& texture) {
  ID3D11Texture2D* raw = texture.Get();
  raw->AddRef();
  texture.Reset();
  return raw->Release();
}

TEST(CompositorLifecycle, TheGamesTextureIsHeldFromTheHandOverTheGameMayLetGoOfItWhileItIsSetFramesGoOn) {
  const struct {
    const char* name;
    int32_t rendererAtLoad;
    bool referencedAtHandOver;
  } cases[] = {
      {"the engine says Direct3D 11 at load: one reference from the hand-over", kUnityGfxRendererD3D11, true},
      // Until then the pointer may be any API's object and is not touched; the first frame takes it.
      {"the engine says its API at its initialize event: held from the first frame", kUnityGfxRendererNull, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineOptions options;
    options.renderer = c.rendererAtLoad;
    DestructionWitness witness;  // outlives the texture
    Engine engine(options);
    engine.host.CallPluginLoad();
    ForgetSavedPlacement();
    const PluginWindow window =
        OpenWindow(engine.host.Api(), L"lifecycle held texture", 480, 360, OpenUntil::SizeReported);
    ComPtr<ID3D11Texture2D> texture = SolidTexture(engine.host, 0x50A0D0);
    ASSERT_TRUE(witness.Watch(texture.Get()));
    EXPECT_EQ(orvik::host::ReferenceCount(texture.Get()), ULONG{1});
    engine.host.Api().setFrameTexture(window.id, texture.Get(), 0, 0, 1, 1);
    if (c.referencedAtHandOver) {
      EXPECT_EQ(orvik::host::ReferenceCount(texture.Get()), ULONG{2});
      // Before any frame: the window's reference is the only one left.
      EXPECT_EQ(ReleaseGamesReference(texture), ULONG{1});
    } else {
      EXPECT_EQ(orvik::host::ReferenceCount(texture.Get()), ULONG{1});
      engine.host.SetRenderer(kUnityGfxRendererD3D11);
      engine.host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
      engine.host.RenderEvent(window.id);
      EXPECT_TRUE(ShowsSolid(window, 0x50A0D0));
      EXPECT_TRUE(ReleaseGamesReference(texture) >= ULONG{1});
    }
    // Frames go on reading the texture the game has let go of.
    EXPECT_TRUE(PaintOver(window, 0xFF00FF));
    engine.host.RenderEvents(window.id, 3);
    EXPECT_TRUE(ShowsSolid(window, 0x50A0D0));
    EXPECT_FALSE(witness.Destroyed());
    // Another texture takes its place: the old one's reference and view go, and with them the texture.
    ComPtr<ID3D11Texture2D> next = SolidTexture(engine.host, 0xD0A050);
    engine.host.Api().setFrameTexture(window.id, next.Get(), 0, 0, 1, 1);
    engine.host.RenderEvent(window.id);
    EXPECT_TRUE(ShowsSolid(window, 0xD0A050));
    EXPECT_TRUE(lab::WaitUntil([&] { return witness.Destroyed(); }, 3000));
    engine.host.Api().setFrameTexture(window.id, nullptr, 0, 0, 1, 1);
    engine.host.Api().destroyWindow(window.id);
  }
}

// An engine with no graphics interface says nothing of its API and sends no device events: a device
// found through the Direct3D 11 interface, or else the device of the game's first texture, which the
// first frame binds, says Direct3D 11, and from then on every texture is held from its hand-over.
TEST(CompositorLifecycle, AnEngineWithoutAGraphicsInterfaceDrawsOnTheDeviceItFindsTexturesAreHeldFromThenOn) {
  const struct {
    const char* name;
    bool offerD3D11;
    bool firstHeldAtHandOver;
  } cases[] = {
      {"the device through the Direct3D 11 interface: held from the first hand-over", true, true},
      {"no device: the first frame binds the texture's, held from the next hand-over", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineOptions options;
    options.offerGraphics = false;
    options.offerD3D11 = c.offerD3D11;
    Engine engine(options);
    engine.host.CallPluginLoad();
    EXPECT_FALSE(engine.host.DeviceEventsRegistered());
    ForgetSavedPlacement();
    const PluginWindow window =
        OpenWindow(engine.host.Api(), L"lifecycle no graphics interface", 480, 360, OpenUntil::SizeReported);
    ComPtr<ID3D11Texture2D> first = SolidTexture(engine.host, 0x60A030);
    engine.host.Api().setFrameTexture(window.id, first.Get(), 0, 0, 1, 1);
    EXPECT_EQ(orvik::host::ReferenceCount(first.Get()), c.firstHeldAtHandOver ? ULONG{2} : ULONG{1});
    engine.host.RenderEvent(window.id);
    EXPECT_TRUE(ShowsSolid(window, 0x60A030));
    ComPtr<ID3D11Texture2D> next = SolidTexture(engine.host, 0x3060A0);
    engine.host.Api().setFrameTexture(window.id, next.Get(), 0, 0, 1, 1);
    EXPECT_EQ(orvik::host::ReferenceCount(next.Get()), ULONG{2});
    engine.host.RenderEvent(window.id);
    EXPECT_TRUE(ShowsSolid(window, 0x3060A0));
    engine.host.Api().setFrameTexture(window.id, nullptr, 0, 0, 1, 1);
    engine.host.Api().destroyWindow(window.id);
  }
}

TEST(CompositorLifecycle, ATextureOfAnotherDeviceThanTheEnginesNothingDrawnOneDiagnosticsLineForEverySuchTexture) {
  debug_output::CaughtDebugOutput caught;
  Engine engine;
  engine.host.CallPluginLoad();
  ForgetSavedPlacement();
  const PluginWindow window =
      OpenWindow(engine.host.Api(), L"lifecycle foreign texture", 480, 360, OpenUntil::SizeReported);
  EXPECT_TRUE(engine.Shows(window, 0x4080C0));
  textures::OwnDevice other;
  ASSERT_TRUE(other.Create());
  other.Fill(0xC04080);
  ComPtr<ID3D11Texture2D> second = textures::Solid(other.device.Get(), 0x80C040);
  for (ID3D11Texture2D* foreign : {other.texture.Get(), second.Get()}) {
    engine.host.Api().setFrameTexture(window.id, foreign, 0, 0, 1, 1);
    const DrawWork work = RenderEventWork(engine.host, window.id);
    if (work.counted) {
      EXPECT_TRUE(work.vertices == 0 && work.pixels == 0);
    }
    engine.host.RenderEvents(window.id, 10);
    EXPECT_TRUE(KeepsShowing(window, 0x4080C0));
  }
  debug_output::PrintLines();
  EXPECT_EQ(debug_output::Count("Orvik: GetDevice (the texture is not on the engine's device) failed: 0x80070057\n"),
            size_t{1});
  // The window is not stuck: the engine's own texture shows again.
  EXPECT_TRUE(engine.Shows(window, 0x40C080));
  engine.host.Api().destroyWindow(window.id);
}

// What the game hands over as its native texture under another graphics API: not a Direct3D 11
// object at all. Every method counts its call and answers as an empty object would.
class RecordingTexture final : public ID3D11Texture2D {
 public:
  int Calls() const { return calls_.load(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    ++calls_;
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++calls_, 1; }
  ULONG STDMETHODCALLTYPE Release() override { return ++calls_, 1; }
  void STDMETHODCALLTYPE GetDevice(ID3D11Device** device) override {
    ++calls_;
    *device = nullptr;
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return ++calls_, E_FAIL; }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { return ++calls_, E_FAIL; }
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override { return ++calls_, E_FAIL; }
  void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* dimension) override {
    ++calls_;
    *dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
  }
  void STDMETHODCALLTYPE SetEvictionPriority(UINT) override { ++calls_; }
  UINT STDMETHODCALLTYPE GetEvictionPriority() override { return ++calls_, 0u; }
  void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE2D_DESC* desc) override {
    ++calls_;
    *desc = D3D11_TEXTURE2D_DESC{};
  }

 private:
  std::atomic<int> calls_{0};
};

// A mouse move posted to the content window comes out of the window's queue.
::testing::AssertionResult MouseMoveArrives(const EngineHost& host, const PluginWindow& window) {
  PostMessageW(window.content, WM_MOUSEMOVE, 0, MAKELPARAM(40, 30));
  return lab::WaitUntil(
      [&] {
        orvik::InputEvent events[16];
        const int32_t count = host.Api().pollInputEvents(window.id, events, 16);
        for (int32_t i = 0; i < count; ++i) {
          if (events[i].kind == static_cast<int32_t>(orvik::InputEventKind::MouseMove)) return true;
        }
        return false;
      },
      3000);
}

TEST(CompositorLifecycle, AnEngineDrawingWithAnotherAPIWindowsAndEventsWorkNothingIsBoundNoTextureIsTouched) {
  constexpr int kFrames = 20;
  const struct {
    const char* name;
    int32_t renderer;
    bool touchesTexture;
  } cases[] = {
      // The twin that shows the texture records: a Direct3D 11 engine that hands over no device
      // makes the frame ask the texture for its own.
      {"Direct3D 11 without a device: the frame asks the texture", kUnityGfxRendererD3D11, true},
      {"Direct3D 12", kUnityGfxRendererD3D12, false},
      {"Vulkan", kUnityGfxRendererVulkan, false},
      {"OpenGL core", kUnityGfxRendererOpenGLCore, false},
      {"no graphics API", kUnityGfxRendererNull, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineOptions options;
    options.renderer = c.renderer;
    options.handOutDevice = !c.touchesTexture;
    // Made before the engine, so that it outlives every reference the library may still hold when the
    // library goes: a COM object is not freed while referenced, and this one ignores its count.
    RecordingTexture texture;
    Engine engine(options);
    engine.host.CallPluginLoad();
    EXPECT_TRUE(engine.host.DeviceEventsRegistered());
    EXPECT_TRUE(ReferencesReach(engine.host, engine.startReferences));
    ForgetSavedPlacement();
    const PluginWindow window = OpenWindow(engine.host.Api(), L"lifecycle renderer", 480, 360, OpenUntil::SizeReported);
    EXPECT_TRUE(window.Valid());
    engine.host.Api().setFrameTexture(window.id, &texture, 0, 0, 1, 1);
    engine.host.RenderEvents(window.id, kFrames);
    // The engine announces its device again: under another API that binds nothing either.
    engine.host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
    engine.host.RenderEvents(window.id, kFrames);
    if (c.touchesTexture) {
      EXPECT_GE(texture.Calls(), 2 * kFrames);
    } else {
      EXPECT_EQ(texture.Calls(), 0);
      EXPECT_TRUE(ReferencesReach(engine.host, engine.startReferences));
    }
    EXPECT_TRUE(MouseMoveArrives(engine.host, window));
    engine.host.Api().setFrameTexture(window.id, nullptr, 0, 0, 1, 1);
    engine.host.Api().destroyWindow(window.id);
  }
}

TEST(CompositorLifecycle, AnEngineThatReportsItsAPIOnlyOnceItsDeviceExistsTheInitializeEventBindsIt) {
  EngineOptions options;
  options.renderer = kUnityGfxRendererNull;
  Engine engine(options);
  engine.host.CallPluginLoad();
  EXPECT_TRUE(ReferencesReach(engine.host, engine.startReferences));
  ForgetSavedPlacement();
  const PluginWindow window =
      OpenWindow(engine.host.Api(), L"lifecycle late renderer", 480, 360, OpenUntil::SizeReported);
  engine.host.SetRenderer(kUnityGfxRendererD3D11);
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
  EXPECT_GT(engine.host.DeviceReferences(), engine.startReferences);
  EXPECT_TRUE(engine.Shows(window, 0x30C060));
  // And the other way: an initialize event under another API lets the device go.
  engine.host.Api().destroyWindow(window.id);
  engine.host.SetRenderer(kUnityGfxRendererVulkan);
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
  EXPECT_TRUE(ReferencesReach(engine.host, engine.startReferences));
}

TEST(CompositorLifecycle, UnityPluginLoadWithoutAnInterfaceTableKeepsTheTableStoredAtLoad) {
  Engine engine;
  engine.host.CallPluginLoad();
  const ULONG bound = engine.host.DeviceReferences();
  EXPECT_GT(bound, engine.startReferences);
  engine.host.Api().pluginLoad(nullptr);
  EXPECT_TRUE(engine.host.DeviceEventsRegistered());
  EXPECT_TRUE(ReferencesReach(engine.host, bound));
  // The initialize event finds the engine's device through the stored table.
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  EXPECT_TRUE(ReferencesReach(engine.host, engine.startReferences));
  engine.host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
  EXPECT_TRUE(ReferencesReach(engine.host, bound));
}

// Runs the stand-in game program beside this test and returns its exit code.
DWORD RunEngineProgram(const std::wstring& arguments) {
  const std::wstring program = ExecutableFolder() + L"orvik_engine.exe";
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

TEST(CompositorLifecycle, AGameThatQuitsWithThePluginBoundAndItsWindowOpenExitsCleanlyAsDoesOneThatTearsDown) {
  ForgetSavedPlacement();
  EXPECT_EQ(RunEngineProgram(L"--frames 30 --exit-bound"), DWORD{0});
  ForgetSavedPlacement();
  EXPECT_EQ(RunEngineProgram(L"--frames 30"), DWORD{0});
}

}  // namespace
