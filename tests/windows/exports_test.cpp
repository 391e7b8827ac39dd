// Orvik.dll as the game loads it: every export found by name, and the calls that need no window.
#include <windows.h>

#include <cstring>

#include "gtest_windows.h"
#include "plugin/orvik_api.h"
#include "plugin_api.h"

namespace {

HMODULE Plugin() {
  // Loaded on the first call and kept until the program ends: the handle is never freed, so the
  // addresses taken from it stay valid in both cases.
  static HMODULE module = LoadLibraryW(L"Orvik.dll");
  return module;
}

TEST(Exports, TheDLLLoadsAndExportsEveryEntryPointByItsPlainName) {
  EXPECT_NE(Plugin(), nullptr);
  for (const char* name : orvik::host::kDllExportNames) {
    // The check below would show only a null pointer, so the name is printed first. Neither check
    // ends the loop, and one run lists all the missing names.
    if (GetProcAddress(Plugin(), name) == nullptr) std::printf("  missing export %s\n", name);
    EXPECT_NE(GetProcAddress(Plugin(), name), nullptr);
  }
}

TEST(Exports, CallsWithoutAWindowGiveTheDocumentedDefaults) {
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
  // A call through a null pointer would crash the program and lose the other cases, so the test
  // fails here and stops.
  if (!getSize || !getPersisted || !isOpen || !poll || !renderFunc || !destroy || !setZoom || !setFollow ||
      !setStatus || !setList || !setTexture) {
    EXPECT_TRUE(false);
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
    // Preset to -1, which is no default, so that each 0 read below proves the call wrote it.
    int32_t w = -1, h = -1, follow = -1, sync = -1;
    float rotation = -1, zoom = -1;
    getSize(id, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(isOpen(id));
    getPersisted(id, &follow, &sync, &rotation, &zoom);
    EXPECT_EQ(follow, 0);
    EXPECT_EQ(sync, 0);
    EXPECT_EQ(rotation, 0.0f);
    // Not the 3.0 handed to setZoom above: the setter left nothing behind for this id.
    EXPECT_EQ(zoom, 500.0f);
    orvik::InputEvent events[4];
    std::memset(events, 0xAB, sizeof events);
    EXPECT_EQ(poll(id, events, 4), 0);
    // Still the fill pattern: a poll that returns 0 leaves the first event untouched.
    EXPECT_EQ(events[0].kind, int32_t(0xABABABAB));
    // Every out pointer may be null; there is nothing to check but that the calls return.
    getSize(id, nullptr, nullptr);
    getPersisted(id, nullptr, nullptr, nullptr, nullptr);
  }
  OrvikRenderEventFunc render = renderFunc();
  EXPECT_NE(render, nullptr);
  EXPECT_EQ(render, renderFunc());
  render(42);  // no such window: nothing happens
}

}  // namespace
