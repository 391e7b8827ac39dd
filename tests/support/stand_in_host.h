// Controls of the stand-in window host that native test builds link instead of the real one.
// It behaves as the window thread promises the creator, without any window system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/placement.h"
#include "plugin/window_host.h"

namespace orvik {
struct WindowState;
}  // namespace orvik

namespace orvik::standin {

// The stand-in's screen, which its windows are placed on: one monitor at the origin with a taskbar
// along its bottom, and the frame of a window on it.
inline constexpr MonitorAreas kMonitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
inline constexpr FrameMetrics kFrame{8, 23};

enum class CreationOutcome {
  Created,      // the window opens and reports in time
  Fails,        // the window thread reports that the float window was not created
  ReportsLate,  // the window thread reports only after `lateByMs`
};

// Applies to every creation from now on (default: Created, 0 ms).
void SetCreationOutcome(CreationOutcome outcome, uint32_t lateByMs = 0);
// Makes the next class registrations fail until switched back.
void SetClassRegistrationFails(bool fails);
// Replaces the executable's path that the settings file is found beside (empty: the real one).
void SetExecutablePath(const std::u16string& path);
// A step of writing a file that the stand-in makes fail, for every file from now on: the open for
// writing, the writing itself (a few bytes reach the file, then an error), or the replacing rename.
enum class FileFault { None, OpenForWriting, Write, Replace };
void SetFileFault(FileFault fault);
// The next `count` replaces are refused as when another process reads the target at that moment
// (0: none); a refusal is not a failure the save gives up on at once.
void RefuseReplaces(int count);
// Closes a window as its user would; false when the id has no open stand-in window.
bool CloseByUser(int32_t id);
// Number of stand-in window threads still running.
int RunningWindowThreads();
// The switches asked of windows (RequestWindowSwitch) since the last call, in order; the stand-in
// only records them.
struct SwitchRequest {
  NativeWindow frame = nullptr;
  WindowSwitch which = WindowSwitch::AlwaysOnTop;
};
std::vector<SwitchRequest> TakeSwitchRequests();
// Makes the window's frame-due answers follow a schedule, as the plugin's pacing would: of each
// `asked` questions `shown` are answered true, spread evenly (60 of 144 is a game at 144 frames a
// second that asks every frame beside a 60 Hz window), and never while the window is closed or has no
// size. `asked` 0 takes the schedule away: then a frame is due whenever it could be seen.
void SetDueSchedule(const WindowState* state, int shown, int asked);
// Takes every schedule away (records freed since may share an address with new ones).
void ClearDueSchedules();
// The opacities asked of windows (RequestOpacity) since the last call, in order.
std::vector<int32_t> TakeOpacityRequests();

}  // namespace orvik::standin
