// The level's section of the run report.
#include "game/level_report.h"
#include "level_fixture.h"

namespace gametest {
namespace {

using LevelReport = LevelTest;

TEST_F(LevelReport, IsNullWhereNoLevelOrRiderRuns) {
    frame();
    // Comparing the whole dump also pins the order of the keys. Only the time scale has a value
    // without a level.
    EXPECT_EQ(levelReport(world).dump(),
              R"({"complete":null,"failed":null,"paused":null,"time_scale":1.0,"rider_seated":null,"race_time":null})");
}

TEST_F(LevelReport, FollowsTheLevelThroughACrashAndARevive) {
    loadLevel();
    EXPECT_EQ(levelReport(world).dump(),
              R"({"complete":false,"failed":false,"paused":false,"time_scale":1.0,"rider_seated":true,"race_time":0.0})");

    // 50 frames of 1/60 s are about 0.833 s, while 42 steps of 0.02 s make 0.84. Adding them up in
    // float gives the 0.83999… expected below.
    frames(50);  // 42 steps of the race clock
    rider().throwOff();
    manager().ShowRewardPanel();
    EXPECT_EQ(levelReport(world).dump(),
              R"({"complete":false,"failed":true,"paused":false,"time_scale":0.0,"rider_seated":false,"race_time":0.8399999737739563})");

    manager().ShowVideoAD_CallBack();
    EXPECT_EQ(levelReport(world)["rider_seated"], true);
    // The level can still be completed after a crash, because the revive cleared the failure
    // first.
    manager().LevelComplete();
    EXPECT_EQ(levelReport(world)["complete"], true);
}

TEST_F(LevelReport, APausedLevelSaysSo) {
    loadLevel();
    manager().Pause();
    EXPECT_EQ(levelReport(world)["paused"], true);
    EXPECT_EQ(levelReport(world)["time_scale"], 0.0);
}

}  // namespace
}  // namespace gametest
