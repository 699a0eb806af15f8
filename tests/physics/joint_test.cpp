#include <cmath>

#include "engine/physics/joint.h"
#include "engine/physics/joint_service.h"
#include "engine/physics/physics_impl.h"
#include "tests/physics/physics_fixture.h"

namespace mt::test {
namespace {

class Joints : public PhysicsTest {
protected:
    Joints() { registerJointTypes(); }

    // A capsule bone of `length` hanging from its object's origin along −y.
    GameObject* bone(const std::string& name, Vec3 pos, float length = 0.6f, float mass = 2,
                     Transform* parent = nullptr) {
        GameObject* o = world.createObject(name, parent);
        o->transform().setPosition(pos);
        auto* c = o->addComponent<CapsuleCollider>();
        c->radius = 0.06f;
        c->height = length;
        c->center = {0, -length / 2, 0};
        o->addComponent<Rigidbody>()->mass = mass;
        return o;
    }

    // Angle in degrees of the own object's turn about `localAxis` since `rest` (world rotations).
    static float twistAbout(const Quat& rest, const Quat& now, const Vec3& localAxis) {
        Quat d = glm::inverse(rest) * now;
        float s = glm::dot(Vec3(d.x, d.y, d.z), glm::normalize(localAxis));
        float a = 2 * std::atan2(s, d.w) * kRad2Deg;
        return a > 180 ? a - 360 : (a < -180 ? a + 360 : a);
    }
};

TEST_F(Joints, PendulumHangsFromItsWorldAnchorAndSwings) {
    // A bone tipped sideways hangs from a world point at its top end.
    GameObject* b = bone("bone", {0, 3, 0});
    b->transform().setRotation(euler(0, 0, 60));
    auto* j = b->addComponent<CharacterJoint>();
    j->swing1Limit = j->swing2Limit = 170;
    const Vec3 start = b->transform().transformPoint({0, -0.6f, 0});
    float maxErr = 0, lowest = start.y;
    for (int i = 0; i < 150; ++i) {
        steps(1);
        maxErr = std::max(maxErr, glm::length(j->anchorWorld() - Vec3(0, 3, 0)));
        lowest = std::min(lowest, b->transform().transformPoint({0, -0.6f, 0}).y);
    }
    EXPECT_TRUE(j->isActing());
    EXPECT_LT(maxErr, 0.01f);
    EXPECT_NEAR(glm::length(j->connectedAnchorWorld() - Vec3(0, 3, 0)), 0, 1e-5f);
    // The free end swung down through the bottom of the arc.
    EXPECT_NEAR(lowest, 3 - 0.6f, 0.02f);
}

TEST_F(Joints, HingeStopsAtItsLimitsOnTheRightSide) {
    // A bar sticking out along +z from a hinge about x; gravity turns it by a positive angle
    // (right-hand rule about +x takes +z towards −y).
    struct Case {
        float min, max;
        float expected;
    } cases[] = {{0, 40, 40}, {-40, 0, 0}, {-10, 25, 25}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "limits " << c.min << " … " << c.max);
        World w;
        w.log().setEcho(false);
        PhysicsWorld::install(w);
        GameObject* bar = w.createObject("bar");
        bar->transform().setPosition({0, 2, 0});
        auto* col = bar->addComponent<BoxCollider>();
        col->size = {0.1f, 0.1f, 1};
        col->center = {0, 0, 0.5f};
        bar->addComponent<Rigidbody>()->mass = 3;
        auto* h = bar->addComponent<HingeJoint>();
        h->axis = {1, 0, 0};
        h->useLimits = true;
        h->limits = {c.min, c.max};
        for (int i = 0; i < 150; ++i) w.frame(0.02f);
        EXPECT_NEAR(h->angle(), c.expected, 3.0f);
        EXPECT_LT(glm::length(h->anchorWorld() - Vec3(0, 2, 0)), 0.01f);
    }
}

TEST_F(Joints, CharacterJointTwistRangeIsAsymmetric) {
    // No gravity; a steady torque about the bone twists it to one end of the range or the other.
    physics->setGravity({0, 0, 0});
    for (float torque : {4.0f, -4.0f}) {
        SCOPED_TRACE(torque);
        GameObject* b = bone("bone", {torque > 0 ? 0.0f : 5.0f, 2, 0});
        auto* j = b->addComponent<CharacterJoint>();
        j->axis = {0, -1, 0};
        j->lowTwistLimit = -10;
        j->highTwistLimit = 50;
        auto* rb = b->getComponent<Rigidbody>();
        rb->angularDrag = 2;
        const Quat rest = b->transform().rotation();
        for (int i = 0; i < 150; ++i) {
            rb->addTorque(b->transform().rotation() * Vec3(0, -1, 0) * torque);
            steps(1);
        }
        float twist = twistAbout(rest, b->transform().rotation(), {0, -1, 0});
        EXPECT_NEAR(twist, torque > 0 ? 50 : -10, 4.0f);
    }
}

TEST_F(Joints, CharacterJointSwingLimitsFollowTheirAxes) {
    // swing1 turns about swingAxis (x): a push along z; swing2 about the third axis: a push along x.
    physics->setGravity({0, 0, 0});
    struct Case {
        Vec3 push;
        float expected;
    } cases[] = {{{0, 0, 1}, 20}, {{1, 0, 0}, 55}};
    float x = 0;
    for (auto& c : cases) {
        GameObject* b = bone("bone", {x, 2, 0});
        x += 5;
        auto* j = b->addComponent<CharacterJoint>();
        j->axis = {0, -1, 0};
        j->swingAxis = {1, 0, 0};
        j->lowTwistLimit = -5;
        j->highTwistLimit = 5;
        j->swing1Limit = 20;
        j->swing2Limit = 55;
        auto* rb = b->getComponent<Rigidbody>();
        rb->angularDrag = 2;
        for (int i = 0; i < 200; ++i) {
            rb->addForceAtPosition(c.push * 20.0f, b->transform().transformPoint({0, -0.6f, 0}));
            steps(1);
        }
        Vec3 dir = glm::normalize(b->transform().rotation() * Vec3(0, -1, 0));
        float swing = std::acos(std::clamp(glm::dot(dir, Vec3(0, -1, 0)), -1.0f, 1.0f)) * kRad2Deg;
        EXPECT_NEAR(swing, c.expected, 4.0f) << "push " << c.push.x << "," << c.push.z;
    }
}

TEST_F(Joints, DynamicBoneFollowsAMovingKinematicParent) {
    GameObject* top = bone("top", {0, 3, 0});
    auto* topBody = top->getComponent<Rigidbody>();
    topBody->isKinematic = true;
    GameObject* low = bone("low", {0, 2.4f, 0});
    steps(1);  // a kinematic body's first step moves it from nowhere, with a velocity to match
    auto* knee = low->addComponent<HingeJoint>();
    knee->connectedBody = topBody;
    knee->axis = {1, 0, 0};
    float maxErr = 0;
    for (int i = 0; i < 100; ++i) {
        top->transform().setPosition({0.02f * i, 3, 0.01f * i});
        steps(1);
        maxErr = std::max(maxErr, glm::length(knee->anchorWorld() - knee->connectedAnchorWorld()));
    }
    EXPECT_TRUE(knee->isActing());
    EXPECT_LT(maxErr, 0.05f);  // a step's lag behind a parent moving 2 cm per step
    EXPECT_NEAR(low->transform().position().x, 0.02f * 99, 0.03f);
}

TEST_F(Joints, KinematicSwitchingAndBodiesComingAndGoing) {
    // A two-bone chain hanging from the world, switched between kinematic and dynamic, its parent
    // body disabled, destroyed and brought back: the joints act only when they can, never touch a
    // body that is gone, and hold again afterwards.
    ground();
    GameObject* upper = bone("upper", {0, 3, 0});
    auto* hip = upper->addComponent<CharacterJoint>();
    GameObject* lower = bone("lower", {0, 2.4f, 0}, 0.6f, 2, &upper->transform());
    auto* knee = lower->addComponent<HingeJoint>();
    knee->connectedBody = upper->getComponent<Rigidbody>();
    knee->axis = {1, 0, 0};
    auto* service = JointService::of(world);
    ASSERT_NE(service, nullptr);

    auto setKinematic = [&](bool k) {
        upper->getComponent<Rigidbody>()->isKinematic = k;
        lower->getComponent<Rigidbody>()->isKinematic = k;
    };
    setKinematic(true);
    steps(3);
    EXPECT_EQ(service->actingCount(), 0u);
    // Posed by hand while kinematic: the bodies follow their Transforms.
    upper->transform().setRotation(euler(30, 0, 0));
    steps(1);
    EXPECT_NEAR(angleBetween(upper->getComponent<Rigidbody>()->rotation(), euler(30, 0, 0)), 0, 0.5f);

    setKinematic(false);
    steps(60);
    EXPECT_EQ(service->actingCount(), 2u);
    EXPECT_LT(glm::length(knee->anchorWorld() - knee->connectedAnchorWorld()), 0.02f);
    EXPECT_LT(glm::length(hip->anchorWorld() - Vec3(0, 3, 0)), 0.02f);

    // The parent body goes away for a while: the knee lets go, the lower bone falls to the ground.
    upper->getComponent<Rigidbody>()->setEnabled(false);
    steps(60);
    EXPECT_FALSE(knee->isActing());
    EXPECT_LT(lower->transform().position().y, 1.0f);
    upper->getComponent<Rigidbody>()->setEnabled(true);
    steps(2);
    EXPECT_TRUE(knee->isActing());

    // Destroyed outright: the knee then holds the lower bone where it was, to the world.
    world.destroy(upper->getComponent<Rigidbody>());
    steps(1);
    EXPECT_FALSE(knee->connectedBody);
    const Vec3 held = knee->anchorWorld();
    steps(30);
    EXPECT_TRUE(knee->isActing());
    EXPECT_LT(glm::length(knee->anchorWorld() - held), 0.02f);
}

TEST_F(Joints, BodiesLetApartPassThroughUntilClearThenCollide) {
    // Two boxes made inside each other: on their own they burst apart; let apart they stay put.
    physics->setGravity({0, 0, 0});
    auto pair = [&](float x) {
        GameObject* a = box("a", {x, 0, 0}, {1, 1, 1});
        GameObject* b = box("b", {x + 0.3f, 0, 0}, {1, 1, 1});
        return std::pair{a->addComponent<Rigidbody>(), b->addComponent<Rigidbody>()};
    };
    auto [a1, b1] = pair(0);
    auto [a2, b2] = pair(20);
    JointService* service = JointService::of(world);
    service->letApart(*a2, *b2);
    steps(20);
    EXPECT_GT(glm::length(a1->velocity()), 0.1f);
    EXPECT_LT(glm::length(a2->velocity()), 1e-4f);
    EXPECT_EQ(service->apartCount(), 1u);

    // Pulled apart, they are clear; driven into each other again, they meet.
    b2->transform().setPosition({25, 0, 0});
    steps(1);
    EXPECT_EQ(service->apartCount(), 0u);
    b2->setVelocity({-5, 0, 0});
    steps(60);
    EXPECT_GT(b2->transform().position().x - a2->transform().position().x, 0.95f);

    // A body that goes away ends it.
    auto [a3, b3] = pair(40);
    service->letApart(*a3, *b3);
    steps(1);
    EXPECT_EQ(service->apartCount(), 1u);
    b3->setEnabled(false);
    steps(1);
    EXPECT_EQ(service->apartCount(), 0u);
}

TEST_F(Joints, ManyStepsAddNoConstraintToBulletOutsideTheStep) {
    GameObject* b = bone("bone", {0, 3, 0});
    b->addComponent<CharacterJoint>();
    steps(10);
    EXPECT_EQ(JointService::of(world)->actingCount(), 1u);
    EXPECT_EQ(physics->impl().dynamics.getNumConstraints(), 0);
}

}  // namespace
}  // namespace mt::test
