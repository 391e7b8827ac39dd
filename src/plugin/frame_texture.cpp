// Holding the game's texture for a window: one reference of the slot's own, taken at the hand-over
// under Direct3D 11 or at the render thread's first look before the engine has said, never otherwise.
#include "plugin/frame_texture.h"

namespace orvik {

FrameTextureSlot::~FrameTextureSlot() {
  auto held = held_.Lock();
  if (held->referenced) ReleaseTexture(held->texture);
}

bool FrameTextureSlot::EnsureReferenced(Held& held) {
  if (held.referenced) return true;
  // A pointer handed over under another API stays untouched even if the engine later says
  // Direct3D 11: it was never a Direct3D 11 object.
  if (held.handedOverUnder == TextureApi::Other || TextureApiNow() == TextureApi::Other) return false;
  RetainTexture(held.texture);
  held.referenced = true;
  return true;
}

void FrameTextureSlot::HandOver(void* texture) {
  const TextureApi api = TextureApiNow();
  void* released = nullptr;
  {
    auto held = held_.Lock();
    if (held->closed) return;
    if (texture == held->texture) {
      // The same texture again: an unreferenced one is referenced now if the API has become known.
      if (texture != nullptr && !held->referenced) {
        held->handedOverUnder = api;
        if (api == TextureApi::Direct3D11) EnsureReferenced(*held);
      }
      return;
    }
    if (held->referenced) released = held->texture;
    held->texture = texture;
    held->referenced = false;
    held->handedOverUnder = api;
    if (texture != nullptr && api == TextureApi::Direct3D11) EnsureReferenced(*held);
  }
  // Outside the lock: the last reference may destroy the texture.
  if (released != nullptr) ReleaseTexture(released);
}

void* FrameTextureSlot::TakeForFrame(void* shown) {
  auto held = held_.Lock();
  if (held->texture == nullptr || !EnsureReferenced(*held)) return nullptr;
  if (held->texture == shown) return shown;
  RetainTexture(held->texture);
  return held->texture;
}

void FrameTextureSlot::Close() {
  void* released = nullptr;
  {
    auto held = held_.Lock();
    held->closed = true;
    if (held->referenced) released = held->texture;
    held->texture = nullptr;
    held->referenced = false;
  }
  if (released != nullptr) ReleaseTexture(released);
}

void* FrameTextureSlot::Peek() { return held_.Lock()->texture; }

}  // namespace orvik
