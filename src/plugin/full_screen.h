// Full screen on the monitor a window stands on: the area it covers, and where it comes back to when
// it leaves, also after its monitor has gone meanwhile.
#pragma once

#include "plugin/placement.h"
#include "plugin/settings.h"

namespace orvik {

// What a window remembers of itself while it is full screen; only its own thread touches it.
struct FullScreenReturn {
  ScreenRect outer;      // its outer rectangle as it stood, maximised or not
  ScreenRect work;       // the work area of the monitor it stood on
  SavedPlacement saved;  // what a close saves meanwhile: its restored rectangle, maximised or not
};

// The whole monitor that the window overlaps most, or the nearest one when it overlaps none.
ScreenRect FullScreenArea(const ScreenRect& window, const MonitorLayout& monitors);

// Where the window's outer rectangle goes when it leaves full screen. While the monitor it stood on
// is still there, exactly where it stood. Otherwise a maximised window is maximised on the monitor
// it covers now, with the same overhang of its borders; a restored one goes where the placement rule
// would open it.
ScreenRect ReturnFromFullScreen(const FullScreenReturn& entry, const ScreenRect& coveredNow, const FrameMetrics& frame,
                                const MonitorLayout& monitors);

// The restored rectangle it keeps when it leaves: for a restored window where it goes back to; for a
// maximised one its restored rectangle from before, placed by the rule when its monitor has gone.
ScreenRect RestoredAfterFullScreen(const FullScreenReturn& entry, const ScreenRect& coveredNow,
                                   const FrameMetrics& frame, const MonitorLayout& monitors);

}  // namespace orvik
