// Orvik.dll as the game loads it: every export found by name, and the calls that need no window.
#include <windows.h>

#include <cstring>

#include "check.h"
#include "orvik_api.h"
#include "plugin_api.h"

namespace {

HMODULE Plugin() {
  static HMODULE module = LoadLibraryW(L"Orvik.dll");
  return module;
}

TEST_CASE("the DLL loads and exports every entry point by its plain name") {
  CHECK(Plugin() != nullptr);
  for (const char* name : orvik::host::kDllExportNames) {
    if (GetProcAddress(Plugin(), name) == nullptr) std::printf("  missing export %s\n", name);
    CHECK(GetProcAddress(Plugin(), name) != nullptr);
  }
}

TEST_CASE("calls without a window give the documented defaults") {
  const orvik::host::PluginApi api(Plugin());
  auto getSize = api.getWindowSize;
  auto getPersisted = api.getPersistedState;
  auto isOpen = api.isWindowOpen;
  auto poll = api.pollInputEvents;
  auto renderFunc = api.getRenderEventFunc;
  auto destroy = api.destroyWindow;
  auto setZoom = api.setMapZoom;
  auto setFollow = api.setFollowPlayer;
  auto setStatus = api.setStatusText;
  auto setList = api.setLocationList;
  auto setTexture = api.setFrameTexture;
  if (!getSize || !getPersisted || !isOpen || !poll || !renderFunc || !destroy || !setZoom || !setFollow ||
      !setStatus || !setList || !setTexture) {
    CHECK(false);
    return;
  }
  for (int32_t id : {0, -1, 7, INT32_MAX}) {
    // The setters first: they make no window, so the reads after them still give the defaults.
    setZoom(id, 3.0f);
    setFollow(id, true);
    setStatus(id, u"text");
    setList(id, u"A\nB");
    setTexture(id, nullptr, 0, 0, 1, 1);
    destroy(id);
    int32_t w = -1, h = -1, follow = -1, sync = -1;
    float rotation = -1, zoom = -1;
    getSize(id, &w, &h);
    CHECK_EQ(w, 0);
    CHECK_EQ(h, 0);
    CHECK(!isOpen(id));
    getPersisted(id, &follow, &sync, &rotation, &zoom);
    CHECK_EQ(follow, 0);
    CHECK_EQ(sync, 0);
    CHECK_EQ(rotation, 0.0f);
    CHECK_EQ(zoom, 500.0f);
    orvik::InputEvent events[4];
    std::memset(events, 0xAB, sizeof events);
    CHECK_EQ(poll(id, events, 4), 0);
    CHECK_EQ(events[0].kind, int32_t(0xABABABAB));
    getSize(id, nullptr, nullptr);
    getPersisted(id, nullptr, nullptr, nullptr, nullptr);
  }
  OrvikRenderEventFunc render = renderFunc();
  CHECK(render != nullptr);
  CHECK(render == renderFunc());
  render(42);  // no such window: nothing happens
}

}  // namespace

CHECK_MAIN()
