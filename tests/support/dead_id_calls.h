// Ids that name no window and every export that takes an id, called with one as a careless script would,
// with what each must then hand back: one table for the native and the Windows abuse tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

#include "float_bits.h"
#include "plugin/orvik_api.h"
#include "plugin/window_switch_list.h"

namespace dead_ids {

// The ids to try: the extremes, one of a window that was destroyed and one that was never handed out.
inline std::vector<int32_t> IdsNamingNoWindow(int32_t destroyed) {
  return {0, -1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), destroyed, destroyed + 1000};
}

// Every switch the game can set by id: the menu's and "shown".
#define DEAD_IDS_SWITCH_ID(name, command, label, field) command,
inline constexpr int32_t kSwitches[] = {ORVIK_WINDOW_SWITCHES(DEAD_IDS_SWITCH_ID) orvik::kShownSwitchId};
#undef DEAD_IDS_SWITCH_ID

struct ExportCall {
  const char* name;
  std::function<void(int32_t id)> call;
};

// The calls through `api` (the exports' pointers under their member names, orvik_exports.h), checking
// the outputs each writes for an id that names no window. `texture` is what the frame call is handed,
// `renderEvent` issues the render event for an id as the engine does. The setters set follow, sync and
// Cartwell off, rotation 1, zoom 2 and every switch but "shown" on: a bystander window that holds other
// values shows any that land.
template <class Api>
std::vector<ExportCall> EveryExport(const Api& api, void* texture, std::function<void(int32_t)> renderEvent) {
  using orvik::InputEvent;
  return {
      {"ORVIK_GetWindowSize",
       [&api](int32_t id) {
         int32_t width = -7, height = -7;
         api.getWindowSize(id, &width, &height);
         EXPECT_EQ(width, 0);
         EXPECT_EQ(height, 0);
       }},
      {"ORVIK_IsWindowOpen", [&api](int32_t id) { EXPECT_FALSE(api.isWindowOpen(id)); }},
      {"ORVIK_IsFrameDue", [&api](int32_t id) { EXPECT_FALSE(api.isFrameDue(id)); }},
      {"ORVIK_GetPersistedState",
       [&api](int32_t id) {
         int32_t follow = -7, sync = -7;
         float rotation = -7, zoom = -7;
         api.getPersistedState(id, &follow, &sync, &rotation, &zoom);
         EXPECT_EQ(follow, 0);
         EXPECT_EQ(sync, 0);
         EXPECT_EQ(float_bits::Bits(rotation), float_bits::Bits(0.0f));
         EXPECT_EQ(zoom, 500.0f);
       }},
      {"ORVIK_PollInputEvents",
       [&api](int32_t id) {
         InputEvent events[4];
         std::memset(events, 0xAB, sizeof events);
         EXPECT_EQ(api.pollInputEvents(id, events, 4), 0);
         for (const InputEvent& event : events) EXPECT_EQ(event.kind, static_cast<int32_t>(0xABABABABu));
       }},
      {"render event", std::move(renderEvent)},
      {"ORVIK_SetFrameTexture",
       [&api, texture](int32_t id) { api.setFrameTexture(id, texture, NAN, INFINITY, -INFINITY, 2.0f); }},
      {"ORVIK_SetStatusText", [&api](int32_t id) { api.setStatusText(id, u"not yours"); }},
      {"ORVIK_SetLocoList", [&api](int32_t id) { api.setLocoList(id, u"a\nb\nc"); }},
      {"ORVIK_SetLocationList", [&api](int32_t id) { api.setLocationList(id, u"a\nb\nc"); }},
      {"ORVIK_SetFollowPlayer", [&api](int32_t id) { api.setFollowPlayer(id, false); }},
      {"ORVIK_SetMapSyncPlayer", [&api](int32_t id) { api.setMapSyncPlayer(id, false); }},
      {"ORVIK_SetCartwellInstalled", [&api](int32_t id) { api.setCartwellInstalled(id, false); }},
      {"ORVIK_SetMapRotation", [&api](int32_t id) { api.setMapRotation(id, 1.0f); }},
      {"ORVIK_SetMapZoom", [&api](int32_t id) { api.setMapZoom(id, 2.0f); }},
      {"ORVIK_SetWindowSwitch",
       [&api](int32_t id) {
         for (int32_t which : kSwitches) api.setWindowSwitch(id, which, which != orvik::kShownSwitchId);
       }},
      {"ORVIK_GetWindowSwitch",
       [&api](int32_t id) {
         for (int32_t which : kSwitches) EXPECT_FALSE(api.getWindowSwitch(id, which)) << which;
       }},
      {"ORVIK_GetRemoteViewUrl",
       [&api](int32_t id) {
         char16_t url[8];
         std::fill(std::begin(url), std::end(url), u'x');
         EXPECT_EQ(api.getRemoteViewUrl(id, url, 8), 0);
         EXPECT_EQ(url[0], u'x');
       }},
      {"ORVIK_DestroyWindow", [&api](int32_t id) { api.destroyWindow(id); }},
  };
}

}  // namespace dead_ids
