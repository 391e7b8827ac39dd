// The game's texture as a window holds it: handed over on the game's thread, taken by the render
// thread, with one reference of the window's own from the hand-over on while the engine draws with
// Direct3D 11, so that a texture the game lets go of while it is set stays alive until it is replaced.
#pragma once

#include <cstdint>

#include "plugin/guarded.h"

namespace orvik {

// What the native texture pointers the game hands over are, as far as the engine has told.
enum class TextureApi : uint8_t {
  Unknown,     // not told (yet): a pointer handed over now is referenced at the render thread's first look
  Direct3D11,  // reference-counted Direct3D 11 textures: referenced at the hand-over
  Other,       // another API's objects or handles: never touched
};

// The renderer's side: src/render on Windows, a counting stand-in in native builds. TextureApiNow
// may be called on any thread; RetainTexture and ReleaseTexture add and give up one reference of a
// Direct3D 11 texture (the pointer's IUnknown).
TextureApi TextureApiNow();
void RetainTexture(void* texture);
void ReleaseTexture(void* texture);

// The texture of one window. Its lock is taken alone by the game's and the window's threads, and
// after the graphics lock by the render thread; no reference is given up while it is held.
class FrameTextureSlot {
 public:
  FrameTextureSlot() = default;
  ~FrameTextureSlot();
  FrameTextureSlot(const FrameTextureSlot&) = delete;
  FrameTextureSlot& operator=(const FrameTextureSlot&) = delete;

  // Game thread: `texture` (null for none) replaces the one held, whose reference goes. Under
  // Direct3D 11 the new one is referenced here; handing the same pointer over again changes nothing.
  // After Close nothing is held any more.
  void HandOver(void* texture);

  // Render thread: the texture to draw now. `shown` is the one the caller kept from an earlier
  // frame (with a reference of its own): while it is still the one handed over, it comes back as it
  // is. Any other texture comes with one new reference that the caller owns. Null when there is
  // none, or when the pointer is another API's object, which is never touched.
  void* TakeForFrame(void* shown);

  // The window has closed: its reference goes, and later hand-overs are ignored.
  void Close();

  // The pointer last handed over (the read-back of tests and the frame's first check); null after Close.
  void* Peek();

 private:
  struct Held {
    void* texture = nullptr;
    bool referenced = false;                           // the slot holds one reference to `texture`
    TextureApi handedOverUnder = TextureApi::Unknown;  // what the engine had said at the hand-over
    bool closed = false;
  };
  // Takes the slot's own reference when the texture was handed over before the API was known and
  // is not another API's; false when the pointer must not be touched.
  static bool EnsureReferenced(Held& held);

  Guarded<Held> held_;
};

}  // namespace orvik
