// What the plugin core needs from the renderer: the render event function. On Windows src/render
// provides it; native builds link a stand-in that composes nothing.
#pragma once

namespace orvik {

struct WindowState;

// Composes one frame of the window registered under `eventId`, on the engine's render thread.
void RenderEvent(int eventId);

}  // namespace orvik
