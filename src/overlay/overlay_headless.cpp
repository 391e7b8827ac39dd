// The headless overlay backend of native builds: the font atlas is built in memory and frames are
// laid out and tessellated, but nothing is drawn.
#include <string>

#include "overlay_backend.h"
#include "overlay_headless.h"

namespace orvik::overlay_backend {
namespace {

// Set and read on the thread that runs InitOverlay (the test's own).
struct FontPaths {
  std::string ui;
  std::string symbol;
};

FontPaths& Paths() {
  static FontPaths paths;
  return paths;
}

const char* OrNull(const std::string& path) { return path.empty() ? nullptr : path.c_str(); }

}  // namespace

void SetFontPaths(const char* uiFontPath, const char* symbolFontPath) {
  Paths().ui = uiFontPath ? uiFontPath : "";
  Paths().symbol = symbolFontPath ? symbolFontPath : "";
}

const char* UiFontPath() { return OrNull(Paths().ui); }
const char* SymbolFontPath() { return OrNull(Paths().symbol); }

void InitRenderer(ID3D11Device*, ID3D11DeviceContext*) {}
void NewRendererFrame() {}
void RenderDrawData(ImDrawData*) {}
void ShutdownRenderer() {}

}  // namespace orvik::overlay_backend
