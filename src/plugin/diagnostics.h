// Failures the plugin survives without telling its caller, written once per kind to the debugger's
// output, so that a call that fails on every frame leaves one line and not thousands.
#pragma once

namespace orvik {

// Every kind of failure that is reported; each is reported the first time only.
enum class FailureKind : int {
  // The compositor (src/render): made once per device binding, or per window and client size.
  BlitShader,         // compiling a blit shader
  BlitObjects,        // the blit's shaders, fixed states and constant buffer
  DxgiFactory,        // the factory behind the device, which makes the swap chains
  SwapChain,          // a content window's swap chain
  WindowAssociation,  // keeping DXGI's own Alt+Enter off the content window
  BackBuffer,         // the chain's back buffer and its render-target view
  // Each new texture from the game (and every frame for the constants and the present).
  TextureView,     // the view of the game's texture
  TextureResolve,  // the single-sampled copy of a multisampled game texture
  ForeignTexture,  // a game texture on another device than the engine's, which is not drawn
  UvConstants,     // writing the texture rectangle to its constant buffer
  Present,         // presenting the window's chain
  // A device's end, and each flip chain.
  DeviceRemoved,  // a present found the device removed or reset (the code: GetDeviceRemovedReason's)
  FrameLatency,   // the flip chain's own frame latency (the engine's device keeps its own)
  // The overlay (src/overlay).
  OverlayRenderer,  // the UI library's renderer and its device objects, the font texture among them
  OverlayLayer,     // a window's overlay layer (its texture, views, quads) and the layers' shaders and states
  FontsFolder,      // finding the system's fonts folder
  FontRead,         // reading a font file
  FontParse,        // a font file that holds no font the atlas could use
  // The settings file (src/plugin/settings.cpp and its file operations in src/window).
  ExecutablePath,      // the executable's path, which the settings file is found beside
  FileOpenForReading,  // any failure but "no such file", which is the first run's normal case
  FileOpenForWriting,
  FileWrite,
  FileFlush,    // flushing to the disk and closing
  FileReplace,  // putting the new file in the old one's place
  FileRemove,   // removing the new file after a failed replace
  // The event queue (src/plugin/event_queue.cpp).
  EventQueueFull,  // a record dropped: the game has not polled and no move was left to give up
  // The remote view's server (src/remote).
  RemoteServer,  // starting its thread or Winsock, or its wait on the sockets
  // The remote view's pictures (src/render/remote_capture.cpp, picture_encoder.cpp).
  RemoteTarget,    // the window's own target, drawn into while only viewers look
  RemoteReadBack,  // the staging textures and their map
  RemoteEncode,    // the JPEG encoder
  Count
};

// Writes "Orvik: <call> failed: 0x<code>" for the first failure of `kind` and nothing for any later
// one. `code` is what the call reports (an HRESULT, GetLastError's value, errno), 0 when it reports
// nothing. Safe from any thread; takes no lock and allocates nothing itself.
void ReportFailure(FailureKind kind, const char* call, long code);

// The platform's side: hands one finished line (ending in a newline) to the debugger's output. On
// Windows src/window provides it (OutputDebugStringW); native test builds link a stand-in that keeps
// the lines for the tests.
void WriteDebugLine(const char* line);

}  // namespace orvik
