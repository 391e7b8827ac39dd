// Creating and destroying a window through the exports with the stand-in host.
#include <gtest/gtest.h>

#include "orvik_api.h"

TEST(Smoke, CreateAndDestroy) {
  int32_t id = ORVIK_CreateWindow(u"Map", 640, 480);
  EXPECT_GT(id, 0);
  ORVIK_DestroyWindow(id);
}
