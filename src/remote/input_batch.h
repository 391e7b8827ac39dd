// The page's pointer actions as they come over /input: up to kMaxBatchEvents a request, each
// "kind_pointer_touch_button_x_y_notches" with '~' between them; kinds d(own), m(ove), u(p),
// c(ancel), w(heel). Only unreserved characters, so no decoding is needed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "plugin/remote_feed.h"

namespace orvik {

inline constexpr std::size_t kMaxBatchEvents = 64;

// The batch's actions for viewer `source`; false (and nothing added) when any part is malformed or
// the batch is over its cap. Numbers are checked by the window's side (finite, clamped) as well.
bool ParseInputBatch(std::string_view batch, uint32_t source, std::vector<RemotePointer>& out);

}  // namespace orvik
