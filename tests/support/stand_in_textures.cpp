// The stand-in for the renderer's texture references: counts per pointer instead of AddRef and
// Release, so that native tests see every reference the window's texture slot takes and gives up;
// and the renderer's per-window view of the texture, which native builds never make.
#include "stand_in_textures.h"

#include <atomic>
#include <map>

#include "plugin/window_state.h"

namespace orvik {
namespace {

struct TextureCounts {
  std::map<const void*, int> references;
  int calls = 0;
  int unbalanced = 0;
};

Guarded<TextureCounts>& Counts() {
  static Guarded<TextureCounts> counts;
  return counts;
}

std::atomic<TextureApi>& Api() {
  static std::atomic<TextureApi> api{TextureApi::Unknown};
  return api;
}

}  // namespace

// Native builds draw nothing: a window's view of the texture is never made, only owned.
struct FrameSource {};
void FrameSourceDeleter::operator()(FrameSource* source) const noexcept { delete source; }

TextureApi TextureApiNow() { return Api().load(); }

void RetainTexture(void* texture) {
  auto counts = Counts().Lock();
  ++counts->calls;
  ++counts->references[texture];
}

void ReleaseTexture(void* texture) {
  auto counts = Counts().Lock();
  ++counts->calls;
  int& references = counts->references[texture];
  if (references <= 0) {
    ++counts->unbalanced;
  } else {
    --references;
  }
}

namespace standin {

void SetTextureApi(TextureApi api) { Api().store(api); }

int TextureReferences(const void* texture) {
  auto counts = Counts().Lock();
  auto found = counts->references.find(texture);
  return found == counts->references.end() ? 0 : found->second;
}

int TextureCalls() { return Counts().Lock()->calls; }

int UnbalancedReleases() { return Counts().Lock()->unbalanced; }

void ResetTextures() {
  *Counts().Lock() = TextureCounts{};
  Api().store(TextureApi::Unknown);
}

}  // namespace standin
}  // namespace orvik
