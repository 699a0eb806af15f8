#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math.h"

using namespace mt;

namespace {

// Two rotations are the same when they turn every axis alike (q and −q included).
void expectSameRotation(const Quat& a, const Quat& b, float degrees = 0.01f) {
    EXPECT_LT(angleBetween(a, b), degrees) << "a = (" << a.w << ", " << a.x << ", " << a.y << ", " << a.z
                                           << ") b = (" << b.w << ", " << b.x << ", " << b.y << ", " << b.z << ")";
}

void expectVec(const Vec3& got, const Vec3& want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

}  // namespace

TEST(Scalar, LerpClampsItsFactor) {
    EXPECT_FLOAT_EQ(lerp(2, 4, 0.5f), 3);
    EXPECT_FLOAT_EQ(lerp(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(lerp(2, 4, 7), 4);
    EXPECT_FLOAT_EQ(clamp(5, 0, 3), 3);
    EXPECT_FLOAT_EQ(clamp(-5, 0, 3), 0);
}

TEST(Scalar, MoveTowardsStopsOnTheTargetInsteadOfOvershooting) {
    struct Case {
        float a, b, d, want;
    } cases[] = {
        {0, 1, 5, 1},        // the step is longer than the distance
        {0, 1, 1, 1},        // exactly the distance
        {1, 0, 0.25f, 0.75f},
        {-3, -5, 0.5f, -3.5f},
        {4, 4, 0.1f, 4},
        {2, 10, 0, 2},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(moveTowards(c.a, c.b, c.d), c.want) << c.a << " -> " << c.b << " by " << c.d;

    expectVec(moveTowards(Vec3(0), Vec3(3, 4, 0), 10), Vec3(3, 4, 0));
    expectVec(moveTowards(Vec3(0), Vec3(3, 4, 0), 2.5f), Vec3(1.5f, 2, 0));
}

TEST(Scalar, RepeatWrapsNegativeValuesIntoZeroToLength) {
    struct Case {
        float t, len, want;
    } cases[] = {
        {-1, 360, 359}, {-360, 360, 0}, {-361, 360, 359}, {-0.25f, 1, 0.75f},
        {725, 360, 5},  {360, 360, 0},  {3, 2, 1},        {0, 5, 0},
    };
    for (const auto& c : cases) {
        float r = repeat(c.t, c.len);
        EXPECT_NEAR(r, c.want, 1e-4f) << "repeat(" << c.t << ", " << c.len << ")";
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, c.len);
    }
}

TEST(Angles, DeltaAngleIsTheSignedShorterWay) {
    struct Case {
        float a, b, want;
    } cases[] = {
        {10, 350, -20}, {350, 10, 20}, {0, 180, 180},   {0, -180, 180},
        {-170, 170, -20}, {0, 540, 180}, {720, 30, 30}, {45, 45, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(deltaAngle(c.a, c.b), c.want, 1e-4f) << c.a << " -> " << c.b;
}

TEST(Angles, LerpAngleGoesAcrossPlusMinus180) {
    struct Case {
        float a, b, t, want;
    } cases[] = {
        {170, -170, 0.5f, 180},   // through 180, not back through 0
        {-170, 170, 0.25f, -175},
        {10, 350, 0.5f, 0},
        {350, 10, 0.5f, 360},
        {0, 90, 2, 90},           // the factor is clamped
        {0, 90, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(lerpAngle(c.a, c.b, c.t), c.want, 1e-4f) << c.a << " -> " << c.b << " at " << c.t;
}

TEST(Angles, SmoothDampAngleSettlesWithoutOvershooting) {
    struct Case {
        float from, target, smooth, dt;
    } cases[] = {
        {0, 90, 0.3f, 1.0f / 60}, {350, 10, 0.3f, 1.0f / 60}, {10, 350, 0.5f, 0.02f},
        {-170, 170, 0.1f, 0.1f},  {0, 120, 0.05f, 0.5f},      // steps far longer than the smoothing time
        {90, 0, 1.0f, 1.0f / 30},
    };
    for (const auto& c : cases) {
        float cur = c.from, vel = 0;
        float goal = c.from + deltaAngle(c.from, c.target);
        float side = goal > c.from ? 1.0f : -1.0f;
        for (int i = 0; i < 2000; ++i) {
            cur = smoothDampAngle(cur, c.target, vel, c.smooth, c.dt);
            ASSERT_LE(side * (cur - goal), 1e-4f) << "overshot at step " << i << " from " << c.from;
        }
        EXPECT_NEAR(deltaAngle(cur, c.target), 0, 1e-2f) << "from " << c.from << " to " << c.target;
    }
}

TEST(Angles, SmoothDampAngleFollowsTheChaseCameraFormula) {
    // One step by hand: ω = 2 / smooth, x = ω dt, k = 1 / (1 + x + 0.48x² + 0.235x³).
    float c = 20, target = 50, v = 3, smooth = 0.4f, dt = 0.05f;
    float w = 2 / smooth, x = w * dt, k = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float e = c - target, tmp = (v + w * e) * dt;
    float wantV = (v - w * tmp) * k, want = target + (e + tmp) * k;
    float got = smoothDampAngle(c, target, v, smooth, dt);
    EXPECT_NEAR(got, want, 1e-4f);
    EXPECT_NEAR(v, wantV, 1e-4f);
}

TEST(Euler, RotationOrderIsZThenXThenY) {
    // Roll 90 then yaw 90: the right axis first turns to up, and yaw leaves up alone.
    Quat q = euler(0, 90, 90);
    expectVec(q * Vec3(1, 0, 0), Vec3(0, 1, 0));
    // Pitch 90 then yaw 90: forward first turns down, and stays down.
    expectVec(euler(90, 90, 0) * Vec3(0, 0, 1), Vec3(0, -1, 0));
    // Yaw turns forward towards the right; positive pitch looks down.
    expectVec(euler(0, 90, 0) * Vec3(0, 0, 1), Vec3(1, 0, 0));
    expectVec(euler(30, 0, 0) * Vec3(0, 0, 1), Vec3(0, -std::sin(30 * kDeg2Rad), std::cos(30 * kDeg2Rad)));
    expectSameRotation(euler(10, 20, 30), angleAxis(20, {0, 1, 0}) * angleAxis(10, {1, 0, 0}) * angleAxis(30, {0, 0, 1}));
}

TEST(Euler, AnglesReadBackInZeroTo360) {
    struct Case {
        Vec3 in, want;
    } cases[] = {
        {{0, 0, -30}, {0, 0, 330}},     // roll to the other side reads above 180
        {{0, 0, 200}, {0, 0, 200}},
        {{0, 0, 359.5f}, {0, 0, 359.5f}},
        {{-20, 0, 0}, {340, 0, 0}},
        {{15, -45, 100}, {15, 315, 100}},
        {{-60, 190, 270}, {300, 190, 270}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 0, 360}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Vec3 e = eulerAngles(euler(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            EXPECT_NEAR(deltaAngle(e[i], c.want[i]), 0, 2e-3f) << "axis " << i << " of (" << c.in.x << ", " << c.in.y
                                                               << ", " << c.in.z << ") read " << e[i];
        }
    }
}

TEST(Euler, RoundTripsEveryRollAndNearlyStraightUpOrDown) {
    // Every roll in 0 … 360 with a few pitches and yaws, up to a hair from looking straight up or down.
    for (float x : {-89.9f, -89.0f, -45.0f, 0.0f, 30.0f, 80.0f, 89.5f, 89.95f})
        for (float y : {0.0f, 135.0f, 300.0f})
            for (float z = 0; z < 360; z += 15) {
                Quat q = euler(x, y, z);
                Vec3 e = eulerAngles(q);
                expectSameRotation(euler(e), q, 0.005f);
            }
    // Looking straight up or down, roll and yaw share an axis: the rotation still survives.
    for (float x : {-90.0f, 90.0f})
        for (float z : {0.0f, 40.0f, 250.0f}) {
            Quat q = euler(x, 70, z);
            expectSameRotation(euler(eulerAngles(q)), q, 0.005f);
        }
}

TEST(Rotations, LookRotationPointsForwardAndKeepsUpUp) {
    expectSameRotation(lookRotation({1, 0, 0}), euler(0, 90, 0));
    expectSameRotation(lookRotation({0, 0, 5}), identityQuat());
    for (Vec3 dir : {Vec3(1, 2, 3), Vec3(-4, 0.5f, -1), Vec3(0, -1, 0.01f), Vec3(0, 1, 0), Vec3(0, -3, 0)}) {
        Quat q = lookRotation(dir);
        expectVec(q * Vec3(0, 0, 1), glm::normalize(dir));
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        Vec3 up = q * Vec3(0, 1, 0);
        EXPECT_NEAR(glm::dot(up, glm::normalize(dir)), 0, 1e-4f);
        // The up axis leans as close to world up as the forward axis allows.
        if (std::fabs(glm::normalize(dir).y) < 0.999f) {
            EXPECT_GT(up.y, 0.0f);
        }
    }
    // A custom up: looking along +z with up = +x is a roll of −90.
    expectVec(lookRotation({0, 0, 1}, {1, 0, 0}) * Vec3(0, 1, 0), Vec3(1, 0, 0));
    expectSameRotation(lookRotation({0, 0, 0}), identityQuat());
}

TEST(Rotations, NlerpIsNormalisedClampedAndTakesTheShorterArc) {
    Quat a = euler(0, 10, 0), b = euler(0, 70, 0);
    expectSameRotation(nlerp(a, b, 0), a);
    expectSameRotation(nlerp(a, b, 1), b);
    expectSameRotation(nlerp(a, b, 3), b);
    expectSameRotation(nlerp(a, b, -2), a);
    expectSameRotation(nlerp(a, b, 0.5f), euler(0, 40, 0), 0.2f);
    EXPECT_NEAR(glm::length(nlerp(a, b, 0.3f)), 1, 1e-5f);
    // −b is the same rotation: the halfway point must still be 40, not the long way round.
    expectSameRotation(nlerp(a, -b, 0.5f), euler(0, 40, 0), 0.2f);
    // From 170 to −170 the short way passes 180.
    expectSameRotation(nlerp(euler(0, 170, 0), euler(0, -170, 0), 0.5f), euler(0, 180, 0), 0.2f);
}
