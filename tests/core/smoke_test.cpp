#include <gtest/gtest.h>

#include "engine/core/core.h"

using namespace mt;

TEST(CoreSmoke, WorldRunsAFrame) {
    World w;
    w.log().setEcho(false);
    auto* o = w.createObject("a");
    EXPECT_EQ(w.find("a"), o);
    w.frame(1.0f / 60);
    EXPECT_EQ(w.time().frameCount, 1);
}
