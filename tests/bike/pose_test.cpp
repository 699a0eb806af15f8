// The per-frame pose: lean into a curve, the wheelie, the handlebar and the upright hold.
#include "bike_world.h"

namespace mt::biketest {
namespace {

class Pose : public ProvingGround {
protected:
    // Frames of pose work alone, on the state the test set (the bike's own step stays out).
    void pose(int frames) {
        for (int i = 0; i < frames; ++i) bike->poseBody();
    }
    float dt() const { return world.time().deltaTime; }
};

TEST_F(Pose, LeanFollowsSteeringScaledBySpeed) {
    frames(1);  // a frame duration to pose with
    struct Case {
        float steer, speed, lean;
    } cases[] = {{1, 50, -22.5f}, {1, 100, -45}, {1, 150, -45}, {-1, 50, 22.5f}, {1, 0, 0}, {0.5f, 80, -18}};
    for (const Case& c : cases) {
        bike->steer = c.steer;
        bike->speed = c.speed;
        bike->steer2 = 0;
        bike->MotorRotation = 0;
        pose(600);
        EXPECT_NEAR(bike->steer2, -c.steer * 30, 1e-3f);
        EXPECT_NEAR(bike->MotorRotation, c.lean, 1e-2f) << c.steer << " at " << c.speed;
    }
    // One frame of it: the smoothing rates.
    bike->steer = 1;
    bike->speed = 100;
    bike->steer2 = 0;
    bike->MotorRotation = 0;
    pose(1);
    EXPECT_NEAR(bike->steer2, -30 * 10 * dt(), 1e-4f);
    EXPECT_NEAR(bike->MotorRotation, bike->steer2 * 1.5f * 5 * dt(), 1e-4f);
}

TEST_F(Pose, TheMainBodyShowsLeanAndWheelieFromTheHeldRoll) {
    frames(1);
    bike->steer = 1;
    bike->speed = 100;
    pose(600);
    const Vec3 e = bike->bikeSetting.MainBody->localEulerAngles();
    EXPECT_NEAR(deltaAngle(0, e.z), -45, 0.1f);
    EXPECT_NEAR(deltaAngle(0, e.x), 0, 1e-3f);
    EXPECT_EQ(bike->deltaRotation1, bike->bikeSetting.MainBody->localRotation());

    bike->Wheelie = 20;
    bike->steer = 0;
    bike->MotorRotation = 0;
    bike->steer2 = 0;
    bike->shifting = false;
    pose(1);
    const float w = bike->Wheelie;
    EXPECT_NEAR(deltaAngle(0, bike->bikeSetting.MainBody->localEulerAngles().x), -w, 1e-2f);  // the front rises
}

TEST_F(Pose, HandlebarTurnsWithTheFrontWheel) {
    frames(1);
    const Quat rest = bike->SteerRotation;
    wheel(0).steerAngle = 20;
    pose(1);
    EXPECT_LT(angleBetween(bike->bikeSetting.bikeSteer->localRotation(), rest * euler(0, 20, 0)), 1e-3f);
    // Without a handlebar the rest of the pose goes on.
    bike->bikeSetting.bikeSteer = nullptr;
    bike->steer = 1;
    bike->speed = 60;
    pose(10);
    EXPECT_LT(bike->MotorRotation, 0);
}

TEST_F(Pose, WheelieRisesWithTheBoostAndSinksWithoutIt) {
    frames(1);
    ASSERT_NEAR(dt(), 1.0f / 60, 1e-6f);
    bike->speed = 60;
    bike->shifting = true;
    pose(30);  // half a second at speed 60: 25 degrees per second
    EXPECT_NEAR(bike->Wheelie, 12.5f, 0.01f);
    bike->shifting = false;
    pose(9);  // 78 degrees per second
    EXPECT_NEAR(bike->Wheelie, 12.5f - 9 * 78 * dt(), 0.01f);
    pose(1);
    EXPECT_EQ(bike->Wheelie, 0);  // gone within about 0.16 s

    // The limit applies from the next frame, so one increment may pass it.
    bike->shifting = true;
    bike->Wheelie = 39.9f;
    pose(1);
    EXPECT_NEAR(bike->Wheelie, 39.9f + 30 * dt() / (60.0f / 50), 1e-4f);
    pose(1);
    EXPECT_NEAR(bike->Wheelie, 40 + 30 * dt() / (60.0f / 50), 1e-4f);
}

TEST_F(Pose, RollIsHeldUprightOrUpsideDown) {
    struct Case {
        float roll, held, flip;
    } cases[] = {{80, 0, 0}, {100, 180, 180}, {-80, 0, 0}, {260, 180, 180}, {280, 0, 0}, {10, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        moveBikeTo({-20, 30, 200});
        idle(0.05f);  // the hold asked for by the last case's pose is carried out first
        bike->transform().setRotation(euler(0, 35, c.roll));
        bike->crash = false;
        frames(3);  // pose, then the physics step that carries out the turn
        EXPECT_EQ(bike->flipRotate, c.flip);
        EXPECT_NEAR(deltaAngle(bike->transform().eulerAngles().z, c.held), 0, 0.5f);
        // The turn is about the bike's own forward axis: its heading is kept.
        const Vec3 fwd = bike->transform().forward();
        EXPECT_NEAR(std::atan2(fwd.x, fwd.z) * kRad2Deg, 35, 0.5f);
    }
}

TEST_F(Pose, ACrashedBikeRestsItsBodyAndIsNotHeld) {
    moveBikeTo({-20, 30, 200});
    bike->transform().setRotation(euler(0, 0, 60));
    bike->Wheelie = 15;
    bike->crash = true;
    frames(3);
    EXPECT_EQ(bike->Wheelie, 0);
    EXPECT_EQ(bike->bikeSetting.MainBody->localRotation(), identityQuat());
    EXPECT_NEAR(bike->transform().eulerAngles().z, 60, 0.5f);  // no hold while crashed
    bike->shifting = true;
    bike->speed = 60;
    bike->poseBody();
    EXPECT_EQ(bike->Wheelie, 0);
}

}  // namespace
}  // namespace mt::biketest
