// Unloading the plugin with its windows open: FreeLibrary returns, the windows keep working, the
// library goes (and gives the device back) once the last has closed, and it loads again elsewhere.
#include <windows.h>
#include <wrl/client.h>

#include <cstdio>
#include <string>

#include "compositor_fixture.h"
#include "engine_host.h"
#include "gtest_windows.h"
#include "lab_agent.h"
#include "process_census.h"

namespace {

using fixture::PluginWindow;
using Microsoft::WRL::ComPtr;
using orvik::host::EngineHost;

constexpr wchar_t kLibrary[] = L"Orvik.dll";

bool LibraryLoaded() { return GetModuleHandleW(kLibrary) != nullptr; }
// How long the last window's thread gets to let the library go; a check that it stays watches as long.
constexpr DWORD kLetGoMs = 5000;

// The float window answers a sent message: its thread is alive and its window procedure is mapped.
bool Answers(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
}

// Mouse input, a resize and a topmost switch: all of it runs the library's window procedures.
void Exercise(const PluginWindow& window) {
  for (int i = 0; i < 20; ++i) {
    PostMessageW(window.content, WM_MOUSEMOVE, 0, MAKELPARAM(10 + i, 10 + i));
    PostMessageW(window.content, i % 2 ? WM_LBUTTONUP : WM_LBUTTONDOWN, 0, MAKELPARAM(10 + i, 10 + i));
  }
  SetWindowPos(window.frame, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PostMessageW(window.frame, orvik::kSetTopmostMessage, 1, 0);
  PostMessageW(window.frame, orvik::kSetTopmostMessage, 0, 0);
}

struct ModuleImage {
  void* base = nullptr;
  SIZE_T size = 0;
};
ModuleImage ImageOf(HMODULE module) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(module) + dos->e_lfanew);
  return {module, nt->OptionalHeader.SizeOfImage};
}

// Where the last load of the library sat, for the reload to keep away from.
ModuleImage& LastImage() {
  static ModuleImage image;
  return image;
}

TEST(Unload, FreeLibraryWithWindowsOpenReturnsAtOnceTheLibraryGoesWhenTheLastWindowCloses) {
  EngineHost host;
  EXPECT_TRUE(host.CreateDevice());
  ComPtr<ID3D11Texture2D> texture = fixture::SolidTexture(host, 0x3080C0);  // holds a device reference
  const ULONG referencesWithoutPlugin = host.DeviceReferences();
  const int threadsWithoutPlugin = census::ThreadCount();
  EXPECT_TRUE(host.LoadPlugin(kLibrary));
  ASSERT_TRUE(host.Api().Complete());
  host.CallPluginLoad();
  LastImage() = ImageOf(host.Module());
  // One window the game destroys before it unloads, two it leaves open.
  fixture::ForgetSavedPlacement();
  PluginWindow destroyed =
      fixture::OpenWindow(host.Api(), L"Orvik unload destroyed", 320, 240, fixture::OpenUntil::SizeReported);
  PluginWindow first =
      fixture::OpenWindow(host.Api(), L"Orvik unload first", 320, 240, fixture::OpenUntil::SizeReported);
  PluginWindow second =
      fixture::OpenWindow(host.Api(), L"Orvik unload second", 320, 240, fixture::OpenUntil::SizeReported);
  EXPECT_TRUE(destroyed.Valid());
  EXPECT_TRUE(first.Valid());
  EXPECT_TRUE(second.Valid());
  for (const PluginWindow* window : {&destroyed, &first, &second}) {
    host.Api().setFrameTexture(window->id, texture.Get(), 0, 0, 1, 1);
    host.RenderEvents(window->id, 5);  // swap chains and the overlay exist now
  }
  EXPECT_TRUE(fixture::ShowsSolid(first, 0x3080C0));
  host.Api().destroyWindow(destroyed.id);
  EXPECT_GT(host.DeviceReferences(), referencesWithoutPlugin);

  // The engine stops its events and lets the library go, as it does when the game quits a scene.
  host.CallPluginUnload();
  const bool goneAtOnce = host.FreePlugin();
  EXPECT_FALSE(goneAtOnce);
  EXPECT_TRUE(LibraryLoaded());

  // The open windows go on working without the host's reference.
  for (const PluginWindow* window : {&first, &second}) {
    EXPECT_TRUE(IsWindow(window->frame));
    Exercise(*window);
    EXPECT_TRUE(Answers(window->frame));
  }
  lab::PumpMessages(200);
  EXPECT_TRUE(Answers(first.frame));
  EXPECT_TRUE(Answers(second.frame));

  // The player closes them; the second window's thread is the last to hold the library.
  PostMessageW(first.frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(first.frame); }, 3000));
  EXPECT_TRUE(lab::HoldsFor([] { return LibraryLoaded(); }, kLetGoMs));
  EXPECT_TRUE(Answers(second.frame));
  PostMessageW(second.frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(second.frame); }, 3000));
  EXPECT_TRUE(lab::WaitUntil([] { return !LibraryLoaded(); }, kLetGoMs));
  EXPECT_TRUE(lab::WaitUntil([&] { return census::ThreadCount() <= threadsWithoutPlugin; }, 5000));
  std::printf("  threads: %d without the plugin, %d after it went\n", threadsWithoutPlugin, census::ThreadCount());

  // Unloading released the shared objects and the overlay; closing released the swap chains.
  std::printf("  device references: %lu without the plugin, %lu after it went\n", referencesWithoutPlugin,
              host.DeviceReferences());
  EXPECT_EQ(host.DeviceReferences(), referencesWithoutPlugin);
  EXPECT_EQ(census::FloatWindowCount(), 0);
}

TEST(Unload, TheLibraryLoadsAgainAtAnotherAddressAndItsWindowsWork) {
  EXPECT_FALSE(LibraryLoaded());
  EngineHost host;
  EXPECT_TRUE(host.CreateDevice());
  ComPtr<ID3D11Texture2D> texture = fixture::SolidTexture(host, 0xC06020);
  const ULONG referencesWithoutPlugin = host.DeviceReferences();
  // Keeps the last load's addresses taken, so that the loader must place the library elsewhere and
  // any window class left behind by that load would name a procedure that is not mapped any more.
  void* reserved = nullptr;
  if (LastImage().base != nullptr) {
    reserved = VirtualAlloc(LastImage().base, LastImage().size, MEM_RESERVE, PAGE_NOACCESS);
  }
  EXPECT_TRUE(host.LoadPlugin(kLibrary));
  ASSERT_TRUE(host.Api().Complete());
  std::printf("  first load at %p, now at %p%s\n", LastImage().base, static_cast<void*>(host.Module()),
              reserved != nullptr ? " (first load's range held)" : "");
  if (reserved != nullptr) {
    EXPECT_TRUE(static_cast<void*>(host.Module()) != LastImage().base);
  }
  host.CallPluginLoad();

  fixture::ForgetSavedPlacement();
  PluginWindow window = fixture::OpenWindow(host.Api(), L"Orvik reloaded", 320, 240, fixture::OpenUntil::SizeReported);
  EXPECT_TRUE(window.Valid());
  if (window.Valid()) {
    host.Api().setFrameTexture(window.id, texture.Get(), 0, 0, 1, 1);
    host.RenderEvents(window.id, 5);
    EXPECT_TRUE(fixture::ShowsSolid(window, 0xC06020));
    Exercise(window);
    EXPECT_TRUE(Answers(window.frame));
    host.Api().destroyWindow(window.id);
  }
  EXPECT_FALSE(IsWindow(window.frame));
  host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  host.CallPluginUnload();
  host.FreePlugin();
  EXPECT_TRUE(lab::WaitUntil([] { return !LibraryLoaded(); }, 3000));
  EXPECT_EQ(host.DeviceReferences(), referencesWithoutPlugin);
  if (reserved != nullptr) VirtualFree(reserved, 0, MEM_RELEASE);
}

}  // namespace
