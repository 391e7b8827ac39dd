// The record of the engine's graphics API, and what the windows' texture slots make of it
// (frame_texture.h): what the game's texture pointers are, and their references as COM's.
#include "render/graphics_api.h"

#include <unknwn.h>

#include <atomic>

#include "plugin/frame_texture.h"

namespace orvik {
namespace {

std::atomic<EngineApi> engineApi{EngineApi::Untold};

}  // namespace

void RecordEngineApi(EngineApi said, bool deviceBound) {
  if (said == EngineApi::Untold) {
    if (deviceBound) {
      said = EngineApi::Direct3D11;
    } else if (engineApi.load() != EngineApi::NoneYet) {
      // No word and no device: what was said before stands, but for "no API yet", which only the
      // graphics interface could say and which holds frames back.
      return;
    }
  }
  engineApi.store(said);
}

void RecordTextureDevice() {
  EngineApi untold = EngineApi::Untold;
  engineApi.compare_exchange_strong(untold, EngineApi::Direct3D11);
}

EngineApi EngineApiNow() { return engineApi.load(); }

TextureApi TextureApiNow() {
  switch (engineApi.load()) {
    case EngineApi::Direct3D11:
      return TextureApi::Direct3D11;
    case EngineApi::Other:
      return TextureApi::Other;
    default:
      return TextureApi::Unknown;  // untold, or no API yet: nothing said of what the textures will be
  }
}

// The pointer is an ID3D11Texture2D, whose first base is IUnknown.
void RetainTexture(void* texture) { static_cast<IUnknown*>(texture)->AddRef(); }
void ReleaseTexture(void* texture) { static_cast<IUnknown*>(texture)->Release(); }

}  // namespace orvik
