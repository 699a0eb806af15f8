// The finish, the forbidden ground and the race clock end the level through its controller.
#include <cmath>

#include "game/destination_point.h"
#include "game/timer.h"
#include "level_fixture.h"

namespace gametest {

class Triggers : public LevelTest {
protected:
    void SetUp() override {
        loadLevel();
        manager().ActiveGameplay();
    }
    // A small ball dropped from above onto (or into) the level object at x.
    mt::GameObject* drop(float x, const std::string& tag) {
        mt::GameObject* o = world.createObject("Ball");
        o->setTag(tag);
        o->transform().setPosition({x, 2, 0});
        o->addComponent<mt::SphereCollider>()->radius = 0.25f;
        o->addComponent<mt::Rigidbody>();
        return o;
    }
    // Frames until the condition holds; false if it never does within `limit` frames.
    template <class F>
    bool runUntil(F done, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
};

TEST_F(Triggers, ThePlayerEnteringTheFinishCompletesTheLevel) {
    auto& finish = *level("Finish").getComponent<destinationPoint>();
    drop(10, "Untagged");
    frames(60);
    EXPECT_FALSE(manager().isLevelComplete);

    drop(10, "Player");
    ASSERT_TRUE(runUntil([&] { return manager().isLevelComplete; }));
    EXPECT_TRUE(finish.isTriggered);
    EXPECT_TRUE(shown("Canvas/CompletePanel"));
    EXPECT_EQ(hostCalls("GameOver"), 1);
    EXPECT_EQ(prefs->getInt("level4"), 1);

    // Time runs again: the ball falls out, and any collider leaving clears the mark.
    mt::Time::setTimeScale(1);
    EXPECT_TRUE(runUntil([&] { return !finish.isTriggered; }));
    EXPECT_EQ(hostCalls("GameOver"), 1);
}

TEST_F(Triggers, ThePlayerInForbiddenWaterFailsTheLevelAtOnce) {
    drop(20, "Untagged");
    frames(60);
    EXPECT_FALSE(manager().isLevelFailed);
    EXPECT_FALSE(world.log().contains("Level Failed"));

    drop(20, "Player");
    ASSERT_TRUE(runUntil([&] { return world.log().contains("Level Failed"); }));
    EXPECT_TRUE(manager().isLevelFailed);  // in the same step's events
    EXPECT_TRUE(shown("Canvas/FailedPanel"));
    EXPECT_EQ(hostCalls("GameOver"), 1);
    EXPECT_EQ(world.log().count("Level Failed"), 1);
}

TEST_F(Triggers, ThePlayerTouchingAForbiddenSolidFailsOneGameSecondLater) {
    drop(29.4f, "Untagged");
    frames(60);
    EXPECT_EQ(world.pendingCalls(), 0u);

    drop(30.6f, "Player");
    ASSERT_TRUE(runUntil([&] { return world.pendingCalls() > 0; }));
    const double touched = world.time().time;
    EXPECT_FALSE(manager().isLevelFailed);

    // A pause in between holds the call back: it counts game seconds.
    mt::Time::setTimeScale(0);
    frames(120);
    EXPECT_FALSE(manager().isLevelFailed);
    mt::Time::setTimeScale(1);

    ASSERT_TRUE(runUntil([&] { return manager().isLevelFailed; }));
    const double failedAt = world.time().time;
    EXPECT_GE(failedAt - touched, 1.0 - 1e-4);
    EXPECT_LT(failedAt - touched, 1.0 + 2.0 / 60);
    EXPECT_FALSE(world.log().contains("Level Failed"));  // that line is the trigger's
    // The ball rests on the rock: no more contacts begin, and the level failed once.
    frames(120);
    EXPECT_EQ(hostCalls("GameOver"), 1);
}

TEST(RaceClock, ShowsAtLeastTwoDigits) {
    const struct {
        int n;
        const char* shown;
    } cases[] = {{0, "00"}, {5, "05"}, {12, "12"}, {59, "59"}, {123, "123"}};
    for (const auto& c : cases) EXPECT_EQ(Timer::twoDigits(c.n), c.shown) << c.n;
}

class RaceClockInLevel : public LevelTest {
protected:
    Timer& clock() const { return *level("Canvas/Clock").getComponent<Timer>(); }
    std::string display() const {
        return level("Canvas/Clock/Mins").getComponent<mt::Text>()->text + ":" +
               level("Canvas/Clock/Secs").getComponent<mt::Text>()->text;
    }
};

TEST_F(RaceClockInLevel, CountsDownFromTheLimitAndFailsTheFirstFrameItIsUp) {
    loadLevel();  // the limit is 95 s
    EXPECT_EQ(display(), "01:35");
    bool sawUnderAMinute = false;
    while (!manager().isLevelFailed) {
        ASSERT_LT(clock().elapsed, 96.0f);
        EXPECT_GT(clock().RemainingTime, 0.0f);  // not up yet, so not failed
        if (!sawUnderAMinute && clock().RemainingTime < 60) {
            sawUnderAMinute = true;
            EXPECT_EQ(display(), "00:59");
        }
        frame();
    }
    EXPECT_GE(clock().elapsed, 95.0f);
    EXPECT_EQ(clock().RemainingTime, 0.0f);
    EXPECT_EQ(display(), "00:00");
    EXPECT_TRUE(shown("Canvas/FailedPanel"));

    // It keeps trying every frame; the level fails once.
    mt::Time::setTimeScale(1);
    frames(10);
    EXPECT_EQ(hostCalls("GameOver"), 1);
}

TEST_F(RaceClockInLevel, WithNoLimitTheLevelFailsOnItsFirstFrame) {
    ASSERT_TRUE(scenes->loadNow("level3"));
    level("Canvas/Clock").getComponent<Timer>()->gameTime = 0;
    frame();
    EXPECT_TRUE(manager().isLevelFailed);
    EXPECT_EQ(display(), "00:00");
}

TEST_F(RaceClockInLevel, StandsStillWhileTimeIsFrozen) {
    loadLevel();
    frames(90);
    manager().Pause();
    const std::string before = display();
    const float elapsed = clock().elapsed;
    frames(600);
    EXPECT_EQ(display(), before);
    EXPECT_EQ(clock().elapsed, elapsed);
    EXPECT_FALSE(manager().isLevelFailed);
}

TEST_F(RaceClockInLevel, AnExpiredClockFailsEvenWhileTheLevelWaits) {
    loadLevel();
    manager().completedButWaiting = true;
    clock().gameTime = 1;
    frames(70);
    EXPECT_FALSE(manager().completedButWaiting);
    EXPECT_TRUE(manager().isLevelFailed);
}

}  // namespace gametest
