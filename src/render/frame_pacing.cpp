// The system's side of the frame rule: the clock, whether anyone can see the window, the monitor's rate
// and the flip chain's latency object, for the render event and the game's question. Nothing here
// takes a lock that a frame holds: a render event that is not due returns without touching the
// graphics, the chain or the overlay.
#include "render/frame_pacing.h"

#include <windows.h>

#include <dwmapi.h>

#include <chrono>
#include <cstdlib>

#include "plugin/frame_rule.h"
#include "plugin/render_seam.h"

namespace orvik {
namespace {

// A display mode's rate is whole hertz (59 for 59.94); the compositor's is exact but says nothing
// about which monitor. The compositor's is taken where the two agree to the hertz, the mode's where
// only it says anything, and 60 where neither does.
int32_t MonitorMilliHz(HMONITOR monitor) {
  int32_t modeMilliHz = 0;
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1) {
      modeMilliHz = static_cast<int32_t>(mode.dmDisplayFrequency) * 1000;
    }
  }
  int32_t dwmMilliHz = 0;
  DWM_TIMING_INFO timing{};
  timing.cbSize = sizeof timing;
  if (SUCCEEDED(DwmGetCompositionTimingInfo(nullptr, &timing)) && timing.rateRefresh.uiDenominator != 0) {
    dwmMilliHz = static_cast<int32_t>(static_cast<uint64_t>(timing.rateRefresh.uiNumerator) * 1000 /
                                      timing.rateRefresh.uiDenominator);
  }
  if (modeMilliHz == 0) return dwmMilliHz >= 1000 ? dwmMilliHz : kFallbackRefreshMilliHz;
  return std::abs(dwmMilliHz - modeMilliHz) < 1000 ? dwmMilliHz : modeMilliHz;
}

// A monitor's rate is looked up again when the window is on another one, and now and then besides,
// since the player may change the display's mode.
constexpr int64_t kRateLookupAgeNs = 2000000000;

// True when someone could see the window: shown, not minimised, not cloaked (another virtual desktop),
// on a monitor. Keeps the window's display rate in step with the monitor it is on.
bool CanBeSeen(WindowState& state, int64_t now) {
  auto* frame = static_cast<HWND>(state.floatWindow.load());
  if (frame == nullptr || !IsWindowVisible(frame) || IsIconic(frame)) return false;
  DWORD cloaked = 0;
  if (SUCCEEDED(DwmGetWindowAttribute(frame, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked != 0) return false;
  HMONITOR monitor = MonitorFromWindow(frame, MONITOR_DEFAULTTONULL);
  if (monitor == nullptr) return false;
  DisplaySeen& display = state.display;
  if (display.monitor.exchange(monitor) != monitor || now - display.lookedUpAt.load() > kRateLookupAgeNs) {
    display.lookedUpAt.store(now);
    display.milliHz.store(MonitorMilliHz(monitor));
  }
  return true;
}

bool TakeSignal(void* waitable) { return WaitForSingleObject(static_cast<HANDLE>(waitable), 0) == WAIT_OBJECT_0; }

constexpr FramePlatform kSystem{&FrameClockNs, &CanBeSeen, &TakeSignal};

}  // namespace

int64_t FrameClockNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::optional<FrameTicket> TakeDueFrame(WindowState& state) { return TakeRenderFrame(state, kSystem); }

bool PassChainLatency(WindowState& state) { return PassLatencyGate(state.latencyGate, &TakeSignal); }

bool IsFrameDue(WindowState& state) { return AnswerFrameDue(state, kSystem); }

}  // namespace orvik
