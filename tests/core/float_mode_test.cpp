// Subnormal floats are flushed to zero on every thread that simulates: here, the test program's
// main thread (as in the game's `main`) and a worker that asks for it.
#include <gtest/gtest.h>

#include <future>

#include "engine/core/float_mode.h"

namespace mt {
namespace {

TEST(FloatMode, TheTestProgramAndAWorkerThatAsksFlushSubnormalsToZero) {
    EXPECT_TRUE(denormalsFlushed());
    auto worker = std::async(std::launch::async, [] {
        flushDenormals();
        return denormalsFlushed();
    });
    EXPECT_TRUE(worker.get());
}

}  // namespace
}  // namespace mt
