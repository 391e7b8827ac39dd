// Which graphics API the engine renders with, as far as it has said: one record for the process,
// kept by the engine hooks and by the frame that takes its device from the game's texture.
#pragma once

#include <cstdint>

namespace orvik {

enum class EngineApi : uint8_t {
  Untold,      // nothing said: frames run, and take the device from the game's texture
  NoneYet,     // the engine has no graphics API yet: frames stay inert
  Direct3D11,  // frames run on the engine's device (or the texture's)
  Other,       // frames stay inert, and the game's texture pointers are never touched
};

// The engine's word at load or at an initialize event: its renderer, or Untold when it has no
// graphics interface; `deviceBound` when a Direct3D 11 device came through its interfaces, which
// says Direct3D 11 where the engine said nothing. Written under the graphics lock, under which
// every frame reads it.
void RecordEngineApi(EngineApi said, bool deviceBound);
// The frame that bound the device of the game's texture: an engine that said nothing renders with
// Direct3D 11 after all.
void RecordTextureDevice();

EngineApi EngineApiNow();
// Whether a frame may call Direct3D 11 at all.
inline bool FramesMayDraw() {
  const EngineApi api = EngineApiNow();
  return api == EngineApi::Untold || api == EngineApi::Direct3D11;
}

}  // namespace orvik
