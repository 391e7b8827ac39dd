// Size of a float window: resizing keeps the content window and the size read back in step,
// minimising reads 0 x 0, restoring the size again; while the user drags or sizes the window
// (WM_ENTERSIZEMOVE to WM_EXITSIZEMOVE) no frame is composed; closing gives back what frames made.
#include <d3d11.h>
#include <windows.h>

#include "engine_host.h"
#include "gtest_windows.h"
#include "test_textures.h"
#include "window_host_fixture.h"

using namespace fixture;

namespace {

OpenedWindow& Window() {
  static OpenedWindow window = [] {
    ClearSettings();
    OpenedWindow w = OpenWindow(Orvik(), L"Orvik size", 640, 480, OpenUntil::Shown);
    if (w.frame != nullptr) SetWindowPos(w.frame, HWND_TOPMOST, 40, 30, 0, 0, SWP_NOSIZE);
    return w;
  }();
  return window;
}

Size ContentSize(HWND content) {
  RECT rect{};
  GetWindowRect(content, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The content window, the client area and ORVIK_GetWindowSize agree on `expected`.
void CheckInStep(const OpenedWindow& w, Size expected) {
  EXPECT_TRUE(lab::WaitUntil([&] { return WindowSize(w.id) == expected; }, 2000));
  const Size read = WindowSize(w.id), content = ContentSize(w.content), client = ClientSize(w.frame);
  EXPECT_EQ(read.width, expected.width);
  EXPECT_EQ(read.height, expected.height);
  EXPECT_EQ(content.width, client.width);
  EXPECT_EQ(content.height, client.height);
  EXPECT_EQ(client.width, expected.width);
  EXPECT_EQ(client.height, expected.height);
}

TEST(WindowSize, ResizingKeepsTheContentWindowAndTheSizeReadBackInStepWithTheClientArea) {
  OpenedWindow& w = Window();
  ASSERT_NE(w.content, nullptr);
  const Size sizes[] = {{800, 600}, {320, 200}, {1000, 700}, {333, 257}, {640, 480}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
    EXPECT_TRUE(SetClientSize(w.frame, size.width, size.height));
    CheckInStep(w, size);
  }
}

TEST(WindowSize, MinimisingReads0X0AndStaysOpenRestoringAndMaximisingReadTheClientSize) {
  OpenedWindow& w = Window();
  ASSERT_NE(w.content, nullptr);
  EXPECT_TRUE(SetClientSize(w.frame, 500, 400));
  CheckInStep(w, {500, 400});
  ShowWindow(w.frame, SW_MINIMIZE);
  EXPECT_TRUE(lab::WaitUntil([&] { return WindowSize(w.id) == Size{0, 0}; }, 2000));
  EXPECT_EQ(WindowSize(w.id).width, 0);
  EXPECT_EQ(WindowSize(w.id).height, 0);
  EXPECT_NE(IsIconic(w.frame), FALSE);
  EXPECT_TRUE(Orvik().isWindowOpen(w.id));  // minimised is not closed
  ShowWindow(w.frame, SW_RESTORE);
  CheckInStep(w, {500, 400});
  ShowWindow(w.frame, SW_MAXIMIZE);
  EXPECT_TRUE(lab::WaitUntil([&] { return IsZoomed(w.frame) != FALSE; }, 2000));
  const Size maximised = ClientSize(w.frame);
  EXPECT_GT(maximised.width, 500);
  CheckInStep(w, maximised);
  ShowWindow(w.frame, SW_RESTORE);
  CheckInStep(w, {500, 400});
}

TEST(WindowSize, AResizeBetweenWMENTERSIZEMOVEAndWMEXITSIZEMOVEKeepsTheContentWindowInStep) {
  OpenedWindow& w = Window();
  ASSERT_NE(w.content, nullptr);
  EXPECT_EQ(SendMessageW(w.frame, WM_ENTERSIZEMOVE, 0, 0), LRESULT{0});
  EXPECT_TRUE(SetClientSize(w.frame, 420, 310));
  CheckInStep(w, {420, 310});
  EXPECT_EQ(SendMessageW(w.frame, WM_EXITSIZEMOVE, 0, 0), LRESULT{0});
  CheckInStep(w, {420, 310});
}

// --- frames on a device of the test's own: the plugin takes it from the texture ------------------------

// The program's one frame source: the plugin binds to its device at the first frame and keeps it.
textures::OwnDevice& Painter() {
  static textures::OwnDevice painter = [] {
    textures::OwnDevice p;
    p.Create();
    return p;
  }();
  return painter;
}

// The colour at the centre of the window's client area on the X screen; 0xFFFFFFFF when unreadable.
uint32_t CentreColour(HWND frame) {
  const POINT origin = lab::ClientOrigin(frame);
  const Size client = ClientSize(frame);
  lab::Image image;
  if (!lab::Screenshot(origin.x + client.width / 2 - 2, origin.y + client.height / 2 - 2, 4, 4, image)) {
    return 0xFFFFFFFFu;
  }
  return image.At(2, 2);
}

bool CentreShows(const OpenedWindow& w, uint32_t expected) {
  return lab::ColourNear(CentreColour(w.frame), expected, 24);
}

TEST(WindowSize, NoFrameIsComposedWhileTheWindowIsDraggedOrSized) {
  OpenedWindow& w = Window();
  ASSERT_NE(w.content, nullptr);
  if (!lab::AgentAvailable()) {
    GTEST_SKIP() << "no lab agent: the screen cannot be read";
  }
  textures::OwnDevice& painter = Painter();
  ASSERT_TRUE(painter.texture);
  OrvikRenderEventFunc render = Orvik().getRenderEventFunc();
  EXPECT_TRUE(SetClientSize(w.frame, 320, 240));
  Orvik().setFrameTexture(w.id, painter.texture.Get(), 0, 0, 1, 1);

  painter.Fill(0xFF0000);
  render(w.id);
  EXPECT_TRUE(lab::WaitUntil([&] { return CentreShows(w, 0xFF0000); }, lab::kReachesScreenMs));

  SendMessageW(w.frame, WM_ENTERSIZEMOVE, 0, 0);
  painter.Fill(0x00FF00);
  render(w.id);
  // A skipped frame leaves the old picture on the screen, for as long as a shown one takes to arrive.
  EXPECT_TRUE(lab::HoldsFor([&] { return CentreShows(w, 0xFF0000); }, lab::kReachesScreenMs));

  SendMessageW(w.frame, WM_EXITSIZEMOVE, 0, 0);
  render(w.id);
  EXPECT_TRUE(lab::WaitUntil([&] { return CentreShows(w, 0x00FF00); }, lab::kReachesScreenMs));
  Orvik().setFrameTexture(w.id, nullptr, 0, 0, 1, 1);
}

TEST(WindowSize, ClosingAWindowReleasesItsSwapChainAndAllElseItsFramesMadeAndEndsItsThread) {
  textures::OwnDevice& painter = Painter();
  ASSERT_TRUE(painter.texture);
  OrvikRenderEventFunc render = Orvik().getRenderEventFunc();
  // The plugin binds to the painter's device at its first frame (the kept window's, should no case
  // have drawn yet) and keeps its shared objects there. The closing window is one of its own, so that
  // what is seen to go is that window's alone.
  Orvik().setFrameTexture(Window().id, painter.texture.Get(), 0, 0, 1, 1);
  render(Window().id);
  OpenedWindow opened = OpenWindow(Orvik(), L"Orvik size closing", 300, 200, OpenUntil::Shown);
  ASSERT_NE(opened.frame, nullptr);
  ID3D11Device* device = painter.device.Get();
  const ULONG beforeFrames = orvik::host::ReferenceCount(device);
  Orvik().setFrameTexture(opened.id, painter.texture.Get(), 0, 0, 1, 1);
  render(opened.id);
  render(opened.id);
  const ULONG withChain = orvik::host::ReferenceCount(device);
  // The count sees the window's swap chain: it holds the device.
  EXPECT_GT(withChain, beforeFrames);

  const int threadsBefore = ThreadCount();
  Orvik().destroyWindow(opened.id);
  EXPECT_FALSE(IsWindow(opened.frame));
  EXPECT_TRUE(lab::WaitUntil([&] { return orvik::host::ReferenceCount(device) == beforeFrames; }, 3000));
  std::printf("  device references: %lu before the frames, %lu with them, %lu after the close\n", beforeFrames,
              withChain, orvik::host::ReferenceCount(device));
  EXPECT_TRUE(lab::WaitUntil([&] { return ThreadCount() < threadsBefore; }, 3000));
  render(opened.id);  // the id is gone: nothing happens
  EXPECT_EQ(orvik::host::ReferenceCount(device), beforeFrames);

  // The program's kept window goes the same way.
  Orvik().destroyWindow(Window().id);
  EXPECT_TRUE(FloatWindows().empty());
}

}  // namespace
