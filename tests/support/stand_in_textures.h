// Controls of the stand-in texture references that native test builds link: what the engine is said
// to draw with, and how many references the plugin holds to each pointer, without touching it.
#pragma once

#include "plugin/frame_texture.h"

namespace orvik::standin {

// What TextureApiNow reports from now on (initially Unknown, as for a library no engine has told).
void SetTextureApi(TextureApi api);
// References the plugin holds to `texture`: its RetainTexture calls less its ReleaseTexture calls.
int TextureReferences(const void* texture);
// Every RetainTexture and ReleaseTexture call so far, for any pointer.
int TextureCalls();
// A release of a pointer that held no reference, which on Windows would free a texture that is not
// the plugin's to free.
int UnbalancedReleases();
// Forgets every count and sets the API back to Unknown.
void ResetTextures();

}  // namespace orvik::standin
