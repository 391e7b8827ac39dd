// What the plugin core and the window host need from the renderer. On Windows src/render provides
// it; native builds link a stand-in that composes nothing.
#pragma once

namespace orvik {

struct WindowState;

// Composes one frame of the window registered under `eventId`, on the engine's render thread.
void RenderEvent(int eventId);

// True when a render event for this window issued now would be composed. Any thread may ask.
bool IsFrameDue(WindowState& state);

// Releases the window's swap chain and back-buffer view and marks its content window gone, so that
// no later frame builds a chain for the stale handle. Returns false, releasing nothing, while a frame
// of this window holds them; the window thread then retries, serving its sent messages meanwhile.
bool TryReleaseSwapChain(WindowState& state);

}  // namespace orvik
