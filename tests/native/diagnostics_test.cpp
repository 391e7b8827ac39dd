// The diagnostics path: each kind of failure is written once, as "Orvik: <call> failed: 0x<code>",
// however often and from however many threads it is reported; the font reader reports through it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "debug_lines.h"
#include "overlay/font_file.h"
#include "plugin/diagnostics.h"

namespace orvik {
namespace {

// An HRESULT as the Windows headers hold it: a negative 32-bit long.
constexpr long Hr(uint32_t bits) { return static_cast<int32_t>(bits); }

// One row holds the arguments of a report and the whole line expected from it. The code is written
// as eight hexadecimal digits, so 10022 becomes 0x00002726.
struct Report {
  FailureKind kind;
  const char* call;
  // Negative for an HRESULT. Where long has 64 bits the line must still show only the low 32, as
  // in 0x80004005.
  long code;
  const char* line;  // what the first report of the kind writes
};

// Every kind but the font reader's two, which the real reader reports first.
const Report kReports[] = {
    {FailureKind::BlitShader, "D3DCompile", Hr(0x80004005), "Orvik: D3DCompile failed: 0x80004005\n"},
    {FailureKind::BlitObjects, "CreateSamplerState", Hr(0x80070057), "Orvik: CreateSamplerState failed: 0x80070057\n"},
    {FailureKind::DxgiFactory, "GetAdapter", Hr(0x887A0005), "Orvik: GetAdapter failed: 0x887A0005\n"},
    {FailureKind::SwapChain, "CreateSwapChain", Hr(0x887A0001), "Orvik: CreateSwapChain failed: 0x887A0001\n"},
    {FailureKind::WindowAssociation, "MakeWindowAssociation", Hr(0x887A0001),
     "Orvik: MakeWindowAssociation failed: 0x887A0001\n"},
    {FailureKind::BackBuffer, "GetBuffer", Hr(0x8007000E), "Orvik: GetBuffer failed: 0x8007000E\n"},
    {FailureKind::TextureView, "CreateShaderResourceView", Hr(0x80070057),
     "Orvik: CreateShaderResourceView failed: 0x80070057\n"},
    {FailureKind::TextureResolve, "CheckFormatSupport(MULTISAMPLE_RESOLVE)", Hr(0x887A0004),
     "Orvik: CheckFormatSupport(MULTISAMPLE_RESOLVE) failed: 0x887A0004\n"},
    {FailureKind::ForeignTexture, "GetDevice (the texture is not on the engine's device)", Hr(0x80070057),
     "Orvik: GetDevice (the texture is not on the engine's device) failed: 0x80070057\n"},
    {FailureKind::UvConstants, "Map", Hr(0x887A0005), "Orvik: Map failed: 0x887A0005\n"},
    {FailureKind::Present, "Present", Hr(0x887A0006), "Orvik: Present failed: 0x887A0006\n"},
    {FailureKind::DeviceRemoved, "Present (device removed)", Hr(0x887A0020),
     "Orvik: Present (device removed) failed: 0x887A0020\n"},
    {FailureKind::FrameLatency, "SetMaximumFrameLatency", Hr(0x80004001),
     "Orvik: SetMaximumFrameLatency failed: 0x80004001\n"},
    {FailureKind::OverlayRenderer, "ImGui_ImplDX11_CreateDeviceObjects", 0,
     "Orvik: ImGui_ImplDX11_CreateDeviceObjects failed: 0x00000000\n"},
    {FailureKind::OverlayLayer, "CreateTexture2D", Hr(0x8007000E), "Orvik: CreateTexture2D failed: 0x8007000E\n"},
    {FailureKind::FontsFolder, "GetSystemWindowsDirectoryW", 122,
     "Orvik: GetSystemWindowsDirectoryW failed: 0x0000007A\n"},
    {FailureKind::ExecutablePath, "GetModuleFileNameW", 122, "Orvik: GetModuleFileNameW failed: 0x0000007A\n"},
    {FailureKind::FileOpenForReading, "_wfopen_s", 13, "Orvik: _wfopen_s failed: 0x0000000D\n"},
    {FailureKind::FileOpenForWriting, "_wfopen_s", 2, "Orvik: _wfopen_s failed: 0x00000002\n"},
    {FailureKind::FileWrite, "fwrite", 28, "Orvik: fwrite failed: 0x0000001C\n"},
    {FailureKind::FileFlush, "_commit", 9, "Orvik: _commit failed: 0x00000009\n"},
    {FailureKind::FileReplace, "MoveFileExW", 5, "Orvik: MoveFileExW failed: 0x00000005\n"},
    {FailureKind::FileRemove, "DeleteFileW", 32, "Orvik: DeleteFileW failed: 0x00000020\n"},
    {FailureKind::EventQueueFull, "PushEvent", 256, "Orvik: PushEvent failed: 0x00000100\n"},
    {FailureKind::RemoteServer, "WSAPoll", 10022, "Orvik: WSAPoll failed: 0x00002726\n"},
    {FailureKind::RemoteTarget, "CreateTexture2D", Hr(0x8007000E), "Orvik: CreateTexture2D failed: 0x8007000E\n"},
    {FailureKind::RemoteReadBack, "Map", Hr(0x887A0005), "Orvik: Map failed: 0x887A0005\n"},
    {FailureKind::RemoteEncode, "IWICBitmapFrameEncode::WritePixels", Hr(0x88982F04),
     "Orvik: IWICBitmapFrameEncode::WritePixels failed: 0x88982F04\n"},
};

// Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
// statement, so the file is complete before the font reader opens it.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// One test, as the kinds' flags last for the process: the font reader's real failures while their
// kinds are fresh, then every other kind from four threads at once, each reporting every kind twice
// (the second time with another call and code, as the next frame's failure would).
TEST(Diagnostics, EachKindIsWrittenOnceWithItsFirstCallAndCode) {
  // Starts with the two font kinds, which the table leaves out. Being a set, it counts a kind
  // listed twice only once, so a doubled row cannot hide a missing one.
  std::set<FailureKind> covered{FailureKind::FontRead, FailureKind::FontParse};
  for (const Report& report : kReports) covered.insert(report.kind);
  ASSERT_EQ(covered.size(), static_cast<size_t>(FailureKind::Count)) << "the table misses a kind";

  // Must be a writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/orvik-diagnostics.XXXXXX";
  const std::string folder = mkdtemp(pattern);
  WriteFile(folder + "/not-a-font.ttf", std::string(200, 'x'));
  // Four bytes that a TrueType file may begin with, and then nothing: the signature alone must not
  // get it accepted.
  WriteFile(folder + "/too-short.ttf", "true");
  // Four loads fail but only two lines result, as the second failure of a kind is silent even for
  // another file.
  EXPECT_FALSE(FontFile::Load(folder + "/missing.ttf"));
  EXPECT_FALSE(FontFile::Load(folder + "/also-missing.ttf"));
  EXPECT_FALSE(FontFile::Load(folder + "/not-a-font.ttf"));
  EXPECT_FALSE(FontFile::Load(folder + "/too-short.ttf"));
  const std::vector<std::string> fontLines{"Orvik: ImFileLoadToMemory failed: 0x00000002\n",
                                           "Orvik: stbtt_InitFont failed: 0x00000000\n"};
  // Compares everything written so far, so nothing in the process may have reported a failure
  // before this test.
  EXPECT_EQ(standin::DebugLines(), fontLines);
  // The files go first, since rmdir removes only an empty folder.
  std::remove((folder + "/not-a-font.ttf").c_str());
  std::remove((folder + "/too-short.ttf").c_str());
  rmdir(folder.c_str());

  // Each thread counts this down and spins until it reaches zero, so that all four begin reporting
  // together.
  std::atomic<int> waiting{4};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&waiting] {
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      // The threads compete for the first report of each kind. They pass the same call and code,
      // so the expected line does not depend on which one wins.
      for (const Report& report : kReports) ReportFailure(report.kind, report.call, report.code);
      // By now this thread has reported every kind in the table once, so none of these may write;
      // a single "Orvik: Later failed: 0x00000001" would break the comparison at the end.
      for (const Report& report : kReports) ReportFailure(report.kind, "Later", 1);
      // The font reader used up these two kinds before the threads began, so a direct report of
      // them must stay silent too.
      ReportFailure(FailureKind::FontRead, "Later", 1);
      ReportFailure(FailureKind::FontParse, "Later", 1);
    });
  }
  // The joins come before the lines are read, so that no report is still under way, and before the
  // counter the threads refer to goes away.
  for (std::thread& thread : threads) thread.join();

  std::vector<std::string> lines = standin::DebugLines();
  // Has to stop the test when lines are missing, because the comparison and the erase below would
  // run past the end.
  ASSERT_GE(lines.size(), fontLines.size());
  EXPECT_TRUE(std::equal(fontLines.begin(), fontLines.end(), lines.begin()));
  // Leaves only the lines the threads wrote.
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(fontLines.size()));
  std::vector<std::string> expected;
  for (const Report& report : kReports) expected.emplace_back(report.line);
  // The threads interleave, so the order is not fixed and both lists are sorted. Sorting keeps
  // repeats, which matters: two kinds share the Map line with 0x887A0005 and two the
  // CreateTexture2D line, so each must appear exactly twice.
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace orvik
