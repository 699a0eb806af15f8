// Level 1 played through: the recorded ride finishes it in time, an obstacle taken at speed throws
// the rider off and fails the level three seconds later, the lake fails it, and so does the clock.
#include "level_game.h"

#include "bike/bike_camera.h"
#include "engine/ui/text.h"
#include "game/timer.h"

namespace leveltest {
namespace {

constexpr const char* kCompletePanel = "/GameManager/LevelCanvas/LevelCompletePanel";
constexpr const char* kFailedPanel = "/GameManager/LevelCanvas/LevelFailedPanel";
constexpr const char* kRewardPanel = "/GameManager/LevelCanvas/RewardPanel";

class LevelRide : public LevelGame {
protected:
    Timer& clock() { return *object("/GameManager").getComponent<Timer>(); }
    bool riderThrownOff() { return rider().player->parent() == nullptr; }
};

TEST_F(LevelRide, TheRecordedRideFinishesWithTimeToSpare) {
    start("level1");
    ASSERT_TRUE(runUntil([&] { return manager().isLevelComplete; }, 60)) << "the ride ends at z " << bike().transform().position().z;
    const float limit = clock().gameTime;
    EXPECT_EQ(limit, course().timeLimit);
    EXPECT_GE(clock().RemainingTime, 0.1f * limit) << "finished after " << clock().elapsed << " s";

    frames(120);  // frozen: nothing moves on, nothing more is sent
    EXPECT_TRUE(shown(kCompletePanel));
    EXPECT_FALSE(shown("/GameplayCanvas"));
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(hostCalls("GameOver"), 1);
    EXPECT_EQ(pref("level2"), 1);
    EXPECT_EQ(pref("ControlMode"), 2);  // the ride chose the handle controls
    EXPECT_FALSE(manager().isLevelFailed);
    EXPECT_TRUE(riderSeated());
}

// The left-hand crate of the slalom, in the bike's way when it rides at x = −1.7.
constexpr float kCrateZ = 143.5f;

TEST_F(LevelRide, ACrateTakenAtSpeedThrowsTheRiderOffAndFailsTheLevelThreeSecondsLater) {
    start();
    startRiding();
    placeBike(kCrateZ - 34, -1.7f);
    seconds(1);
    double thrownAt = -1;
    float speedAtCrash = 0;
    ASSERT_TRUE(rideAt(40, [&] { return riderThrownOff(); }, 15)) << "the bike stopped at z " << bike().transform().position().z;
    thrownAt = world().time().time;
    speedAtCrash = bike().speed;
    EXPECT_GT(speedAtCrash, 12);
    EXPECT_FALSE(manager().isLevelFailed);
    hold("up", false);

    // The camera stays with the thrown rider all the way to the failed panel, not for the one
    // frame the bike's crash flag is up.
    frames(30);
    {
        mt::CurrentWorld current(world());
        const mt::BikeCamera& camera = *mt::BikeCamera::instance;
        ASSERT_TRUE(camera.BikerMan);
        const mt::Transform& view = camera.transform();
        const mt::Vec3 towards = glm::normalize(camera.BikerMan->position() - view.position());
        EXPECT_GT(glm::dot(view.forward(), towards), 0.99f);
    }

    ASSERT_TRUE(runUntil([&] { return manager().isLevelFailed; }, 5));
    // Three seconds of the steps' game time, seen from the frames on either side.
    EXPECT_NEAR(world().time().time - thrownAt, 3.0, 2 * kFrame + 0.02);
    frames(60);
    EXPECT_TRUE(shown(kFailedPanel));
    EXPECT_FALSE(shown(kRewardPanel));
    EXPECT_FALSE(shown("/GameplayCanvas"));
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(hostCalls("GameOver"), 1);
    EXPECT_FALSE(pref("level2").has_value());
    EXPECT_FALSE(riderSeated());
}

TEST_F(LevelRide, TheSameCrateAtWalkingPaceOnlyStopsTheBike) {
    start();
    startRiding();
    placeBike(kCrateZ - 6, -1.7f);
    seconds(1);
    rideAt(10, [] { return false; }, 8);
    EXPECT_LT(bike().transform().position().z, kCrateZ);  // it stands at the crate
    EXPECT_TRUE(riderSeated());
    EXPECT_FALSE(manager().isLevelFailed);
    EXPECT_EQ(hostCalls("GameOver"), 0);
}

TEST_F(LevelRide, RidingIntoTheLakeFailsTheLevelAtOnce) {
    start();
    startRiding();
    hold("up", true);
    seconds(1);
    hold("right", true);
    ASSERT_TRUE(runUntil([&] { return manager().isLevelFailed; }, 10));
    // The lake's trigger reaches catchHeight over the water: the bike is caught by its body there.
    EXPECT_LT(bike().transform().position().y, course().water.level + course().water.catchHeight + 1);
    EXPECT_EQ(logCount("Level Failed"), 1);
    frames(30);
    EXPECT_TRUE(shown(kFailedPanel));
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(hostCalls("GameOver"), 1);
}

// The wheels are ray casts and touch nothing: a bike standing on the water by its wheels alone is
// caught by its body, which is inside the lake's trigger.
TEST_F(LevelRide, ABikeWhoseWheelsAloneTouchTheWaterFailsTheLevel) {
    start();
    startRiding();
    const float surface = course().water.level;
    mt::Transform& t = bike().transform();
    t.setPosition({8, surface + 0.98f, 60});  // beside the road, the wheels just on the surface
    frames(3);
    EXPECT_TRUE(manager().isLevelFailed);
    EXPECT_GT(t.position().y, surface + 0.5f);  // still standing over it, not sunk into it
    EXPECT_EQ(logCount("Level Failed"), 1);
}

TEST_F(LevelRide, TheLevelFailsWhenTheClockRunsOut) {
    start();
    mt::Text& minutes = *object("/GameplayCanvas/Clock/Minutes").getComponent<mt::Text>();
    mt::Text& secondsText = *object("/GameplayCanvas/Clock/Seconds").getComponent<mt::Text>();
    startRiding();  // and then waits at the start
    const float limit = clock().gameTime;
    ASSERT_GT(limit, 0);
    ASSERT_TRUE(runUntil([&] { return manager().isLevelFailed; }, limit + 5));
    EXPECT_NEAR(world().time().time, limit, 2 * kFrame);
    frames(30);
    EXPECT_EQ(minutes.text, "00");
    EXPECT_EQ(secondsText.text, "00");
    EXPECT_TRUE(shown(kFailedPanel));
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(hostCalls("GameOver"), 1);
}

// Past every bank and wall, a bike below the world fails the level once, with one log line; the
// panel calls it a fall, not a crash, and a revive puts the bike back on the course, upright,
// with the rider seated; from there it can fall (and fail) again.
TEST_F(LevelRide, ABikeThatFallsOffTheWorldFailsAndARevivePutsItBackOnTheCourse) {
    const std::string title = std::string(kFailedPanel) + "/Card/Title";
    for (const bool rodeFirst : {true, false}) {
        SCOPED_TRACE(rodeFirst ? "after riding" : "from the start");
        start();
        startRiding();
        const mt::Vec3 startAt = bike().transform().position();
        if (rodeFirst) {
            ASSERT_TRUE(rideAt(8, [&] { return bike().transform().position().z > startAt.z + 25; }, 20));
        }
        const mt::Vec3 leftAt = bike().transform().position();
        {
            mt::CurrentWorld current(world());
            bike().transform().setPosition({500, -80, leftAt.z});
        }
        hold("up", false);
        ASSERT_TRUE(runUntil([&] { return manager().isLevelFailed; }, 2));
        frames(60);
        EXPECT_EQ(logCount("The bike fell off the world: level failed"), 1);
        EXPECT_EQ(hostCalls("GameOver"), 1);
        EXPECT_EQ(object(title).getComponent<mt::Text>()->text, "坠落");
        EXPECT_TRUE(shown(std::string(kFailedPanel) + "/Card/ReviveButton"));

        answer("ShowVideoAD_CallBack");
        frames(90);
        EXPECT_FALSE(manager().isLevelFailed);
        EXPECT_TRUE(riderSeated());
        const mt::Vec3 at = bike().transform().position();
        EXPECT_GT(at.y, startAt.y - 1.5f);
        EXPECT_LT(at.y, startAt.y + 1.5f);
        EXPECT_LT(std::fabs(at.x), course().width * 0.5f);
        // The last place it rode on the ground (a couple of metres short), or the start.
        EXPECT_NEAR(at.z, rodeFirst ? leftAt.z - 2 : startAt.z, 4);
        EXPECT_GT(bike().transform().up().y, 0.9f) << "upright";

        {
            mt::CurrentWorld current(world());
            bike().transform().setPosition({500, -80, at.z});
        }
        ASSERT_TRUE(runUntil([&] { return manager().isLevelFailed; }, 2)) << "a second fall fails again";
        EXPECT_EQ(logCount("The bike fell off the world: level failed"), 2);
    }
}

}  // namespace
}  // namespace leveltest
