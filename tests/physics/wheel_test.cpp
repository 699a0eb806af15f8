#include <cmath>

#include "tests/physics/physics_fixture.h"

namespace mt::test {
namespace {

TEST(WheelFrictionCurve, RisesToTheExtremumEasesToTheAsymptoteAndStaysFlat) {
    const WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 2.0f};
    struct Case {
        float slip;
        float expected;
    } cases[] = {
        {0, 0},       {0.2f, 2 * 0.75f},  // parabola 2u − u² at u = ½, times the stiffness
        {0.4f, 2},    {-0.4f, 2},         // |slip|
        {0.6f, 1.5f},  // half way to the asymptote: smoothstep ½
        {0.8f, 1},    {5, 1},
    };
    for (auto& k : cases) EXPECT_NEAR(c.evaluate(k.slip), k.expected, 1e-5f) << k.slip;
    EXPECT_GT(c.evaluate(0.001f), 0.009f);  // grip from the very first slip
    EXPECT_FLOAT_EQ(c.peak(), 2);
    const WheelFrictionCurve rising{0.2f, 0.5f, 1.0f, 1.5f, 1.0f};  // an asymptote above the extremum
    EXPECT_FLOAT_EQ(rising.peak(), 1.5f);
    EXPECT_FLOAT_EQ(rising.evaluate(3), 1.5f);
}

// A body on a front and a rear wheel with its roll frozen, tuned like the game's bike.
class WheelRig : public PhysicsTest {
protected:
    void build(Vec3 pos = {0, 0.5f, 0}, float heading = 0) {
        bike = world.createObject("bike");
        bike->transform().setPosition(pos);
        bike->transform().setRotation(euler(0, heading, 0));
        body = bike->addComponent<Rigidbody>();
        body->mass = 450;
        body->constraints = RigidbodyConstraints::FreezeRotationZ;
        body->sleepThreshold = 0;
        auto* shell = bike->addComponent<BoxCollider>();
        shell->center = {0, 0.1f, 0};
        shell->size = {0.4f, 0.6f, 1.6f};
        front = wheel("front", 0.7f);
        rear = wheel("rear", -0.7f);
        body->centerOfMass = {0, 0.1f, 0};
    }
    WheelCollider* wheel(const char* name, float z) {
        GameObject* o = world.createObject(name, &bike->transform());
        o->transform().setLocalPosition({0, 0, z});
        auto* w = o->addComponent<WheelCollider>();
        w->radius = 0.3f;
        w->mass = 1000;
        w->suspensionDistance = 0.2f;
        w->suspensionSpring.spring = 35000;
        w->suspensionSpring.damper = 4000;
        return w;
    }
    void brakes(float torque) { front->brakeTorque = rear->brakeTorque = torque; }
    float speed() const { return glm::length(body->velocity()); }

    GameObject* bike = nullptr;
    Rigidbody* body = nullptr;
    WheelCollider* front = nullptr;
    WheelCollider* rear = nullptr;
};

TEST_F(WheelRig, StandsStillWithTheBrakesOn) {
    struct Case {
        const char* what;
        float slope;      // degrees, uphill towards +z
        float stiffness;  // of both tyres
    } cases[] = {
        {"flat ground", 0, 1},
        {"flat ground, very stiff tyres", 0, 50},
        {"a 5 degree slope", 5, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto* o : world.roots()) world.destroyImmediate(o);
        GameObject* g = ground();
        g->transform().setRotation(euler(-c.slope, 0, 0));
        build({0, 0.5f, 0}, 0);
        bike->transform().setRotation(euler(-c.slope, 0, 0));
        front->forwardFriction.stiffness = front->sidewaysFriction.stiffness = c.stiffness;
        rear->forwardFriction.stiffness = rear->sidewaysFriction.stiffness = c.stiffness;
        brakes(3000);
        seconds(1);
        EXPECT_LT(speed(), 0.02f) << "settled within 1 s";
        const Vec3 settled = bike->transform().position();
        float worst = 0;
        for (int i = 0; i < 500; ++i) {
            steps(1);
            worst = std::max(worst, speed());
        }
        EXPECT_LT(glm::length(bike->transform().position() - settled), 0.05f) << "drift in 10 s";
        EXPECT_LT(worst, 0.02f) << "no jitter";
        EXPECT_TRUE(front->isGrounded());
        EXPECT_TRUE(rear->isGrounded());
        EXPECT_NEAR(front->rpm(), 0, 1e-3f);
        // Sitting on its springs, the body's own box stays off the ground.
        EXPECT_GT(bike->transform().position().y, 0.3f);
    }
}

TEST_F(WheelRig, SuspensionCarriesTheLoadAndPosesTheWheels) {
    ground();
    build();
    brakes(3000);
    seconds(2);
    WheelHit fh, rh;
    ASSERT_TRUE(front->getGroundHit(fh));
    ASSERT_TRUE(rear->getGroundHit(rh));
    EXPECT_NEAR(fh.force + rh.force, 450 * 9.81f, 25.0f);
    EXPECT_NEAR(front->sprungMass() + rear->sprungMass(), 450, 5);
    EXPECT_GT(fh.normal.y, 0.999f);
    EXPECT_EQ(fh.collider->gameObject().name(), "Ground");
    Vec3 pos;
    Quat rot;
    front->getWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, 0.3f, 0.01f);  // the wheel stands on the ground
    EXPECT_NEAR(pos.z, 0.7f, 0.01f);

    // Lifted into the air the wheels hang fully extended below their mounts.
    bike->transform().setPosition({0, 5, 0});
    steps(1);
    EXPECT_FALSE(front->isGrounded());
    EXPECT_FALSE(front->getGroundHit(fh));
    front->getWorldPose(pos, rot);
    const Vec3 mount = front->transform().position();
    EXPECT_NEAR(pos.y, mount.y - 0.2f, 1e-3f);
}

TEST_F(WheelRig, MotorTorqueDrivesItForwardAndTheWheelsRollWithTheGround) {
    ground(500);
    build({0, 0.5f, 0}, 90);  // heading east, +x
    seconds(1);
    rear->motorTorque = 600;
    float last = 0;
    for (int i = 0; i < 6; ++i) {
        seconds(0.5f);
        const float v = body->velocity().x;
        EXPECT_GT(v, last) << "still gaining speed after " << (i + 1) * 0.5f << " s";
        last = v;
    }
    EXPECT_GT(last, 1.5f);
    EXPECT_LT(std::fabs(body->velocity().z), 0.05f);
    const float rolling = last / 0.3f * 60 / (2 * kPi);
    EXPECT_NEAR(front->rpm(), rolling, rolling * 0.05f);
    EXPECT_GT(rear->rpm(), rolling * 0.95f);
    WheelHit hit;
    ASSERT_TRUE(rear->getGroundHit(hit));
    // Driving: below its grip limit the tyre holds the road, so the wheel turns no slower than it
    // (within rounding).
    EXPECT_GT(hit.forwardSlip, -1e-4f);
    EXPECT_LT(hit.forwardSlip, 0.4f);
    EXPECT_NEAR(hit.forwardDir.x, 1, 1e-3f);
    EXPECT_NEAR(hit.sidewaysDir.z, -1, 1e-3f);  // the tyre's right, heading east
}

TEST_F(WheelRig, BrakesBringItToAStopAndHoldIt) {
    struct Case {
        const char* what;
        float groundFriction;  // 0: no material on the ground
        float minDistance, maxDistance;
    } cases[] = {
        {"plain ground", 0, 3, 12},
        {"slippery ground", 0.3f, 12, 40},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto* o : world.roots()) world.destroyImmediate(o);
        GameObject* g = ground(500);
        build();
        seconds(1);
        rear->motorTorque = 800;
        for (int i = 0; i < 2000 && body->velocity().z < 8; ++i) steps(1);
        ASSERT_GE(body->velocity().z, 8.0f);
        rear->motorTorque = 0;
        EXPECT_NEAR(front->rpm(), body->velocity().z / 0.3f * 60 / (2 * kPi), 10);
        if (c.groundFriction > 0) {  // the road turns to ice under it
            g->getComponent<Collider>()->sharedMaterial.name = "ice";
            g->getComponent<Collider>()->sharedMaterial.dynamicFriction = c.groundFriction;
        }
        const float from = bike->transform().position().z;
        brakes(8000);
        float t = 0;
        while (speed() > 0.05f && t < 30) {
            steps(1);
            t += 0.02f;
        }
        const float distance = bike->transform().position().z - from;
        EXPECT_GT(distance, c.minDistance);
        EXPECT_LT(distance, c.maxDistance);
        seconds(2);
        EXPECT_LT(speed(), 0.02f);
        EXPECT_EQ(front->rpm(), 0.0f);  // held still, never turned backwards
        EXPECT_EQ(rear->rpm(), 0.0f);
    }
}

TEST_F(WheelRig, SlidingSidewaysReadsAsSidewaysSlipInMetresPerSecond) {
    ground();
    build();
    brakes(3000);
    seconds(1);
    body->setVelocity({2, 0, 0});  // a hard slide to the bike's right
    steps(1);
    WheelHit fh, rh;
    ASSERT_TRUE(front->getGroundHit(fh));
    ASSERT_TRUE(rear->getGroundHit(rh));
    EXPECT_NEAR(fh.sidewaysSlip, 2, 0.15f);
    EXPECT_NEAR(rh.sidewaysSlip, 2, 0.15f);
    EXPECT_NEAR(fh.forwardSlip, 0, 0.05f);
    seconds(1.5f);
    EXPECT_LT(speed(), 0.02f);  // the tyres have caught it
    ASSERT_TRUE(rear->getGroundHit(rh));
    EXPECT_LT(std::fabs(rh.sidewaysSlip), 0.02f);
}

TEST_F(WheelRig, SteeringTurnsItToTheRightForAPositiveAngle) {
    ground(500);
    build();
    seconds(1);
    body->setVelocity({0, 0, 6});
    seconds(0.5f);
    front->steerAngle = 15;
    rear->motorTorque = 300;
    seconds(1);
    const float yaw = deltaAngle(0, bike->transform().eulerAngles().y);
    EXPECT_GT(yaw, 10);
    EXPECT_LT(yaw, 120);
    EXPECT_GT(body->velocity().x, 0.5f);
    // Roll is frozen about the body's own forward axis; pitching while it yaws still tilts the
    // frame a little, which a rider's roll hold straightens.
    EXPECT_LT(std::fabs(deltaAngle(0, bike->transform().eulerAngles().z)), 2.0f);
    Vec3 pos;
    Quat rot;
    front->getWorldPose(pos, rot);
    EXPECT_NEAR(angleBetween(rightOf(rot), rightOf(bike->transform().rotation())), 15, 0.5f);
}

TEST_F(WheelRig, ADisabledWheelNeitherCastsNorPushes) {
    ground();
    build();
    rear->motorTorque = 0;
    brakes(3000);
    seconds(1);
    const float level = bike->transform().position().y;
    front->setEnabled(false);
    seconds(1);
    WheelHit hit;
    EXPECT_FALSE(front->isGrounded());
    EXPECT_FALSE(front->getGroundHit(hit));
    EXPECT_EQ(front->rpm(), 0.0f);
    EXPECT_EQ(front->sprungMass(), 0.0f);
    // Its end of the body drops onto the body's own box.
    const float pitch = deltaAngle(0, bike->transform().eulerAngles().x);
    EXPECT_GT(pitch, 3.0f);
    EXPECT_TRUE(rear->isGrounded());

    front->setEnabled(true);
    seconds(2);
    EXPECT_TRUE(front->getGroundHit(hit));
    EXPECT_NEAR(bike->transform().position().y, level, 0.01f);
}

TEST_F(WheelRig, TheBrakeStopsASpinningWheelButNeverTurnsItBack) {
    physics->setGravity({0, 0, 0});
    build({0, 5, 0});
    rear->motorTorque = 2000;
    seconds(1);
    const float spinning = rear->rpm();
    EXPECT_NEAR(spinning, 2000 / (0.5f * 1000 * 0.09f) * 60 / (2 * kPi), spinning * 0.02f);
    rear->motorTorque = 0;
    rear->brakeTorque = 500;
    float last = spinning;
    for (int i = 0; i < 200; ++i) {
        steps(1);
        ASSERT_LE(rear->rpm(), last);
        ASSERT_GE(rear->rpm(), 0.0f);
        last = rear->rpm();
    }
    EXPECT_EQ(rear->rpm(), 0.0f);
}

TEST_F(WheelRig, TheBrakeHoldsAStandingWheelAgainstASmallerMotorTorqueEitherWay) {
    for (float motor : {-7000.0f, 7000.0f}) {
        SCOPED_TRACE(motor);
        for (auto* o : world.roots()) world.destroyImmediate(o);
        ground();
        build();
        brakes(8000);
        seconds(1);
        const Vec3 from = bike->transform().position();
        // The motor's torque builds up against the brake the way the game's engine builds it.
        for (int i = 0; i < 200; ++i) {
            rear->motorTorque = 0.9f * rear->motorTorque + 0.1f * motor;
            steps(1);
            ASSERT_EQ(rear->rpm(), 0.0f) << "step " << i;  // no creeping, either way
        }
        EXPECT_LT(glm::length(bike->transform().position() - from), 0.01f);
        // A motor stronger than the brake turns the wheel, its own way.
        rear->motorTorque = 2 * motor;
        steps(5);
        EXPECT_GT(rear->rpm() * motor, 0.0f);
    }
}

TEST_F(WheelRig, AHeavyBodyRestsOnItsBumpStopsAndLandsWithoutBouncing) {
    ground();
    build({0, 0.5f, 0});
    body->mass = 2500;  // five times what the springs carry at full compression
    brakes(3000);
    seconds(2);
    const float rest = bike->transform().position().y;
    EXPECT_TRUE(front->isGrounded() && rear->isGrounded());
    EXPECT_GT(front->transform().position().y, 0.5f * front->radius);  // on the stop, well above the ground
    EXPECT_LT(body->velocity().y * body->velocity().y, 1e-4f);
    // Dropped from 1.5 m, it lands at 5.4 m/s.
    bike->transform().setPosition({0, rest + 1.5f, 0});
    body->setVelocity(Vec3(0));
    float lowestMount = 10, rebound = -10;
    bool landed = false, bottomed = false;
    for (int i = 0; i < 150; ++i) {
        steps(1);
        lowestMount = std::min({lowestMount, front->transform().position().y, rear->transform().position().y});
        if (front->isGrounded()) landed = true;
        if (landed && body->velocity().y >= 0) bottomed = true;  // the landing's deepest point
        if (bottomed) rebound = std::max(rebound, bike->transform().position().y - rest);
    }
    EXPECT_TRUE(bottomed);
    EXPECT_GT(lowestMount, 0.0f);  // the mounts stay above the ground
    EXPECT_LT(rebound, 0.05f);     // and it does not hop back up
}

TEST_F(WheelRig, AWheelTouchingDownSpinningFastPushesNoHarderThanItsGrip) {
    ground();
    build({0, 1.2f, 0});
    // In the air the rear wheel is spun up to 30 m/s at its rim.
    rear->motorTorque = 40000;
    while (rear->rpm() * 2 * kPi / 60 * rear->radius < 30) steps(1);
    rear->motorTorque = 0;
    float lastSpeed = body->velocity().z, worst = 0;
    for (int i = 0; i < 600; ++i) {
        steps(1);
        WheelHit hit;
        const float load = rear->getGroundHit(hit) ? hit.force : 0;
        const float gain = body->velocity().z - lastSpeed;
        lastSpeed = body->velocity().z;
        // What the grip allows: the curve's peak (1) times the load, over the step.
        worst = std::max(worst, gain - load * 0.02f / body->mass);
    }
    EXPECT_LE(worst, 1e-3f);
    // The spin it had is lost through the tyre: the wheel rolls with the road in the end.
    EXPECT_NEAR(rear->rpm() * 2 * kPi / 60 * rear->radius, body->velocity().z, 0.2f);
}

}  // namespace
}  // namespace mt::test
