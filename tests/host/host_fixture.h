// A world with in-memory preferences and a host that is either recording or absent.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/platform/host_backends.h"
#include "engine/platform/host_service.h"
#include "engine/platform/prefs_store.h"
#include "host/host_types.h"
#include "host/zr_reward_manager.h"
#include "tests/host/host_printers.h"

namespace mt::test {

class HostFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerHostTypes(); }

    void SetUp() override {
        world.log().setEcho(false);
        world.addService<PrefsStore>(world, "");
        // The pending reward is process-wide; a test that failed half-way must not hand it on.
        ZRRewardManager::rewardAction = nullptr;
    }

    // Call once per test: a host that records every call and succeeds, or none at all.
    RecordingHostBridge& withHost() {
        host = &world.addService<HostService>(std::make_unique<RecordingHostBridge>());
        return *host->bridgeAs<RecordingHostBridge>();
    }
    void withoutHost() { host = &world.addService<HostService>(std::make_unique<NoHostBridge>()); }

    // The calls made since the last take.
    std::vector<HostCall> takeCalls() {
        std::vector<HostCall> out;
        for (std::size_t i = taken_; i < host->calls().size(); ++i) out.push_back(host->calls()[i].call);
        taken_ = host->calls().size();
        return out;
    }
    std::vector<std::string> takeLog() {
        std::vector<std::string> out = world.log().lines();
        world.log().clear();
        return out;
    }
    void answer(HostCallback cb) { host->inbox().post(std::move(cb)); }
    void frame() { world.frame(1.0f / 60); }

    World world;
    CurrentWorld current{world};
    HostService* host = nullptr;

private:
    std::size_t taken_ = 0;
};

}  // namespace mt::test
