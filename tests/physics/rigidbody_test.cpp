/*
 * Builds small scenes, advances them in steps of 0.02 s and compares the resulting poses,
 * velocities and log lines with values worked out by hand. Most cases use the fixture's shared
 * world and its helpers; those that need a fresh ground or a late physics install make a local
 * World and drive it with frame(). Input given between steps, such as forces, moves or a new
 * centre of mass, is checked after the next step, so the order of writing, stepping and reading
 * matters in every case.
 */
#include <cmath>
#include <limits>

#include "tests/physics/physics_fixture.h"

namespace mt::test {
namespace {

using Bodies = PhysicsTest;

TEST_F(Bodies, FallAndRestOnStaticGroundOfEveryKind) {
    // Each ground has its top at y = 1; a ball of radius 0.5 comes to rest with its centre at 1.5.
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below can capture nothing and reach the scene
        // only through the World passed in.
        void (*make)(World&);
    } cases[] = {
        {"box",
         [](World& w) {
             auto* g = w.createObject("g");
             g->transform().setPosition({0, 0.5f, 0});
             g->addComponent<BoxCollider>()->size = {20, 1, 20};
         }},
        {"mesh",
         [](World& w) {
             auto* g = w.createObject("g");
             g->transform().setPosition({0, 1, 0});
             // Both triangles are wound so that the cross product of their first two edges points
             // to +y, the side the ball lands on.
             g->addComponent<MeshCollider>()->setMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}},
                                                       {0, 2, 1, 0, 3, 2});
         }},
        {"height field",
         [](World& w) {
             auto* g = w.createObject("g");
             g->transform().setPosition({-10, 0, -10});
             auto* h = g->addComponent<HeightFieldCollider>();
             h->size = {20, 2, 20};
             // Heights are fractions of size.y: 0.5 * 2 puts the surface at y = 1. The field
             // extends from its object's position towards +x and +z, hence the corner at -10.
             h->setHeights(3, 3, std::vector<float>(9, 0.5f));
         }},
        {"scaled box",
         [](World& w) {
             auto* g = w.createObject("g");
             g->transform().setPosition({0, 0.5f, 0});
             g->transform().setLocalScale({20, 1, 20});
             g->addComponent<BoxCollider>();
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps the grounds from overlapping, since all of them fill the
        // same space.
        World w;
        w.log().setEcho(false);
        PhysicsWorld::install(w);
        c.make(w);
        auto* b = w.createObject("ball");
        b->transform().setPosition({5, 4, 2});  // inside a grid cell, clear of inner vertices
        b->addComponent<SphereCollider>()->radius = 0.5f;
        auto* rb = b->addComponent<Rigidbody>();
        // 4 s in all: the 2.5 m drop takes about 0.7 s and the rest lets the ball settle.
        for (int i = 0; i < 200; ++i) w.frame(0.02f);
        EXPECT_NEAR(b->transform().position().y, 1.5f, 0.05f);
        EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    }
}

TEST_F(Bodies, FreeFallFollowsGravityAndTheCompoundOfChildColliders) {
    ground();
    auto* root = world.createObject("crate");
    root->transform().setPosition({0, 10, 0});
    auto* rb = root->addComponent<Rigidbody>();
    rb->mass = 5;
    // Two child boxes side by side: the body rests on both, level.
    box("left", {-1, 0, 0}, {1, 1, 1}, &root->transform());
    // The children have no Rigidbody of their own, so their colliders belong to the one on the
    // root; the last check of this test confirms it. Equal boxes at x = -1 and x = 1 also put the
    // computed centre of mass at x = 0.
    box("right", {1, 0, 0}, {1, 1, 1}, &root->transform());
    steps(25);  // 0.5 s of free fall from rest
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 0.05f);
    // The exact drop is 1.226 m. Updating velocity before position at each step gives about 1.275
    // m, and the tolerance leaves room for that.
    EXPECT_NEAR(root->transform().position().y, 10 - 0.5f * 9.81f * 0.25f, 0.1f);
    seconds(4);
    EXPECT_NEAR(root->transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(angleBetween(root->transform().rotation(), identityQuat()), 1.0f);
    EXPECT_NEAR(rb->centerOfMass.x, 0.0f, 1e-4f);
    EXPECT_EQ(root->transform().find("left")->gameObject().getComponent<Collider>()->attachedRigidbody(), rb);
}

TEST_F(Bodies, ForceModesChangeVelocityAsTheirUnitsSay) {
    physics->setGravity({0, 0, 0});
    struct Case {
        ForceMode mode;
        // Only Force and Impulse divide by the mass, and only Force and Acceleration multiply by
        // the step, giving 0.1, 0.2, 5 and 10.
        float expected;  // velocity after one step with 10 units on a 2 kg body
    } cases[] = {
        {ForceMode::Force, 10 / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10 * 0.02f},
        {ForceMode::Impulse, 10 / 2.0f},
        {ForceMode::VelocityChange, 10},
    };
    float x = 0;
    for (auto& c : cases) {
        // The balls of earlier cases stay in the world; 5 units between them in x keep their paths
        // along z apart.
        auto* b = ball("b", {x += 5, 0, 0}, 0.5f, 2);
        auto* rb = b->getComponent<Rigidbody>();
        steps(1);
        rb->addForce({0, 0, 10}, c.mode);
        steps(1);
        EXPECT_NEAR(rb->velocity().z, c.expected, 1e-3f) << static_cast<int>(c.mode);
        steps(1);  // used up: no more change
        EXPECT_NEAR(rb->velocity().z, c.expected, 1e-3f) << static_cast<int>(c.mode);
    }
}

TEST_F(Bodies, DragSlowsAndForceAtPositionSpins) {
    physics->setGravity({0, 0, 0});
    auto* b = ball("b", {0, 0, 0});
    auto* rb = b->getComponent<Rigidbody>();
    rb->drag = 1;
    rb->angularDrag = 0;
    rb->setVelocity({0, 0, 10});
    steps(50);  // (1 − 0.02)^50
    EXPECT_NEAR(rb->velocity().z, 10 * std::pow(0.98f, 50), 0.05f);

    rb->drag = 0;
    // Starting again from rest makes the speed after the push the impulse over the mass, 1 / 1.
    rb->setVelocity({0, 0, 0});
    // A push at the top towards +z turns the ball about +x.
    rb->addForceAtPosition({0, 0, 1}, rb->worldCenterOfMass() + Vec3(0, 0.5f, 0), ForceMode::Impulse);
    steps(1);
    EXPECT_GT(rb->angularVelocity().x, 0.1f);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-3f);
    Vec3 top = rb->worldCenterOfMass() + Vec3(0, 0.5f, 0);
    // Point velocity adds the spin crossed with the arm: a turn about +x with an arm of 0.5 along
    // +y adds half the spin to z.
    EXPECT_GT(rb->getPointVelocity(top).z, rb->velocity().z);
}

TEST_F(Bodies, FrozenRollIsAboutTheBodysOwnForwardAxisWhileItYaws) {
    physics->setGravity({0, 0, 0});
    auto* o = box("bike", {0, 5, 0}, {0.5f, 1, 2});
    auto* rb = o->addComponent<Rigidbody>();
    rb->mass = 100;
    rb->angularDrag = 0;
    // High enough not to clip the pitch impulse below: 500 over the box's inertia of about 41.7 is
    // some 12 rad/s.
    rb->maxAngularVelocity = 100;
    rb->constraints = RigidbodyConstraints::FreezeRotationZ;
    // At this heading the body's z axis lies along world x. A freeze applied about world z would
    // let the roll torque through and block the pitch instead, so the checks below tell the two
    // apart.
    o->transform().setRotation(euler(0, 90, 0));  // heading east
    steps(1);

    // Torque about its own forward axis (world +x now) does nothing.
    for (int i = 0; i < 20; ++i) {
        rb->addTorque(o->transform().forward() * 500.0f);
        steps(1);
    }
    EXPECT_LT(glm::length(rb->angularVelocity()), 1e-4f);
    EXPECT_LT(angleBetween(o->transform().rotation(), euler(0, 90, 0)), 0.01f);

    // Heading east it still pitches (about world z, its own right axis) ...
    rb->addTorque(o->transform().right() * 500.0f, ForceMode::Impulse);
    steps(1);
    EXPECT_GT(glm::length(rb->angularVelocity()), 0.1f);
    // The pitch is undone in both speed and pose, so that the yaw part starts level and still.
    rb->setAngularVelocity({0, 0, 0});
    o->transform().setRotation(euler(0, 90, 0));

    // ... and yaws, and its roll stays at zero through a whole turn while rolled hard all along.
    rb->setAngularVelocity({0, 2, 0});
    // 160 steps are 3.2 s, and at 2 rad/s that is 6.4 rad, just over a full turn. With no angular
    // drag the yaw rate must come out unchanged.
    for (int i = 0; i < 160; ++i) {
        rb->addTorque(o->transform().forward() * 5000.0f);
        steps(1);
        ASSERT_LT(std::fabs(deltaAngle(0, o->transform().eulerAngles().z)), 0.05f) << "step " << i;
    }
    EXPECT_NEAR(rb->angularVelocity().y, 2.0f, 1e-3f);
}

TEST_F(Bodies, MoveRotationAndMovePositionTakeEffectAtTheNextStep) {
    physics->setGravity({0, 0, 0});
    auto* b = ball("b", {0, 0, 0});
    auto* rb = b->getComponent<Rigidbody>();
    const Quat target = euler(0, 0, 30);
    rb->moveRotation(target);
    rb->movePosition({1, 2, 3});
    // Until a step has run, the transform still shows the old pose.
    EXPECT_LT(angleBetween(b->transform().rotation(), identityQuat()), 1e-3f);
    EXPECT_EQ(b->transform().position(), Vec3(0));
    steps(1);
    EXPECT_LT(angleBetween(b->transform().rotation(), target), 1e-3f);
    EXPECT_LT(glm::length(b->transform().position() - Vec3(1, 2, 3)), 1e-4f);
}

TEST_F(Bodies, MovingTheTransformTeleportsAndKinematicBodiesPush) {
    ground();
    auto* b = ball("b", {0, 0.5f, 0});
    seconds(0.5f);
    b->transform().setPosition({5, 3, 0});
    steps(1);
    EXPECT_NEAR(b->transform().position().x, 5, 1e-3f);
    // One step of falling costs only about 0.004 m, so a height above 2.9 shows that the
    // simulation took over the written position and did not put its own back.
    EXPECT_GT(b->transform().position().y, 2.9f);

    // A kinematic paddle sweeping along x shoves a resting ball ahead of it.
    auto* ball2 = ball("b2", {0, 0.5f, 10});
    auto* paddle = box("paddle", {-3, 0.5f, 10}, {0.5f, 1, 3});
    auto* prb = paddle->addComponent<Rigidbody>();
    prb->isKinematic = true;
    seconds(0.5f);
    for (int i = 0; i < 50; ++i) {
        // Each target is taken from the pose the last step reached, so a lost move would never be
        // made up: 50 moves of 0.1 lead from -3 to exactly 2.
        prb->movePosition(paddle->transform().position() + Vec3(0.1f, 0, 0));
        CurrentWorld cw(world);
        Physics::raycast({0, 10, 0}, {0, -1, 0});  // a query in between takes nothing away from the move
        steps(1);
    }
    EXPECT_NEAR(paddle->transform().position().x, 2, 1e-3f);
    EXPECT_GT(ball2->transform().position().x, 2.2f);
    EXPECT_NEAR(paddle->transform().position().y, 0.5f, 1e-4f);  // kinematic: no gravity
}

TEST_F(Bodies, CentreOfMassWrittenByCodeHoldsAndKeepsTheObjectInPlace) {
    physics->setGravity({0, 0, 0});
    auto* o = box("o", {0, 0, 0}, {1, 1, 1});
    o->transform().setPosition({0, 0, 0});
    auto* rb = o->addComponent<Rigidbody>();
    box("child", {0, 0, 2}, {1, 1, 1}, &o->transform());
    steps(1);
    EXPECT_NEAR(rb->centerOfMass.z, 1.0f, 1e-4f);  // computed from the two boxes
    rb->centerOfMass = {0, -0.6f, 0};
    steps(1);
    EXPECT_NEAR(rb->centerOfMass.y, -0.6f, 1e-6f);
    EXPECT_NEAR(rb->worldCenterOfMass().y, -0.6f, 1e-4f);
    // Bullet keeps a body's origin at its centre of mass, so a new centre has to shift the body's
    // frame without moving the object.
    EXPECT_LT(glm::length(o->transform().position()), 1e-4f);
    // A push through the written centre of mass does not turn the body.
    rb->addForceAtPosition({10, 0, 0}, rb->worldCenterOfMass(), ForceMode::Impulse);
    steps(1);
    EXPECT_LT(glm::length(rb->angularVelocity()), 1e-4f);
    rb->resetCenterOfMass();
    steps(1);
    EXPECT_NEAR(rb->centerOfMass.z, 1.0f, 1e-4f);
}

TEST_F(Bodies, DisablingAColliderOrItsObjectTakesItOutOfTheWorld) {
    ground();
    auto* shelf = box("shelf", {0, 2, 0}, {4, 0.2f, 4});
    auto* b = ball("b", {0, 3, 0});
    seconds(1);
    // The shelf's top is at 2.1, plus the ball's radius of 0.5.
    EXPECT_NEAR(b->transform().position().y, 2.6f, 0.05f);
    shelf->getComponent<Collider>()->setEnabled(false);
    seconds(1);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
    shelf->getComponent<Collider>()->setEnabled(true);
    shelf->transform().setPosition({0, 5, 0});
    b->transform().setPosition({0, 6, 0});
    seconds(1);
    EXPECT_NEAR(b->transform().position().y, 5.6f, 0.05f);
    shelf->setActive(false);
    // Longer than the other waits, because the fall of 5.1 m from the raised shelf alone takes
    // about 1.02 s.
    seconds(1.5f);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
    world.destroy(shelf);
    world.destroy(b);
    steps(2);
    EXPECT_EQ(world.find("b"), nullptr);
}

TEST_F(Bodies, LayersSetToIgnoreEachOtherPassThrough) {
    auto* g = ground();
    g->setLayer(8);
    auto* b = ball("b", {0, 2, 0});
    b->setLayer(9);
    physics->ignoreLayerCollision(8, 9);
    // Asked with the layers swapped, as the setting holds for the pair in either order.
    EXPECT_TRUE(physics->getIgnoreLayerCollision(9, 8));
    seconds(1);
    EXPECT_LT(b->transform().position().y, -1.0f);
}

TEST_F(Bodies, ComponentsMadeBeforeThePhysicsJoinIt) {
    World w;
    w.log().setEcho(false);
    auto* g = w.createObject("g");
    g->transform().setPosition({0, -0.5f, 0});
    g->addComponent<BoxCollider>()->size = {10, 1, 10};
    auto* b = w.createObject("b");
    b->transform().setPosition({0, 2, 0});
    b->addComponent<SphereCollider>();
    b->addComponent<Rigidbody>();
    // Installed last on purpose: colliders and bodies that already exist must be taken in, where
    // the other tests add them afterwards.
    PhysicsWorld::install(w);
    for (int i = 0; i < 100; ++i) w.frame(0.02f);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
}

TEST_F(Bodies, ABodyThatTurnsIntoNaNIsReportedOnceAndPutBackToItsLastFiniteState) {
    ground();
    GameObject* ball = box("Ball", {0, 0.5f, 0}, {1, 1, 1});
    auto* rb = ball->addComponent<Rigidbody>();
    GameObject* other = box("Other", {5, 0.5f, 0}, {1, 1, 1});
    other->addComponent<Rigidbody>();
    seconds(1);
    const Vec3 rested = ball->transform().position();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fault is provoked three times, yet the whole log must equal a single line, so repeats
    // for the same body stay silent and any other message fails the test.
    for (int i = 0; i < 3; ++i) {
        rb->addForce({nan, 0, 0}, ForceMode::VelocityChange);
        steps(5);
        const Vec3 p = ball->transform().position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_NEAR(glm::length(p - rested), 0, 0.05f);
        const Vec3 v = rb->velocity();
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
    EXPECT_EQ(world.log().lines(),
              std::vector<std::string>{"Physics: /Ball left the finite numbers; put back to its last finite state"});
    // The rest of the world goes on: the other body still rests on the ground.
    EXPECT_NEAR(other->transform().position().y, 0.5f, 0.05f);
}

TEST_F(Bodies, PhysicsValuesOutsideTheirRangesAreRefusedAtLoad) {
    const struct {
        const char* field;
        void (*set)(GameObject&);
    } cases[] = {
        {"mass", [](GameObject& o) { o.addComponent<Rigidbody>()->mass = 1e38f; }},
        {"mass", [](GameObject& o) { o.addComponent<Rigidbody>()->mass = 0; }},
        {"radius", [](GameObject& o) { o.addComponent<SphereCollider>()->radius = 1e12f; }},
        {"size", [](GameObject& o) { o.addComponent<BoxCollider>()->size = {1, -9.2e18f, 1}; }},
        {"height", [](GameObject& o) { o.addComponent<CapsuleCollider>()->height = std::numeric_limits<float>::infinity(); }},
    };
    for (const auto& c : cases) {
        GameObject* o = world.createObject("o");
        c.set(*o);
        // The newest component is last in the list, so each setter has to add exactly one, the one
        // under test.
        auto fault = o->components().back()->validate();
        // ASSERT, because the next line reads through the result.
        ASSERT_TRUE(fault) << c.field;
        EXPECT_EQ(fault->field, c.field);
        world.destroyImmediate(o);
    }
    GameObject* fine = world.createObject("fine");
    fine->addComponent<Rigidbody>();
    fine->addComponent<SphereCollider>();
    // Default values must pass, or the refusals above would prove little.
    for (auto& comp : fine->components()) EXPECT_FALSE(comp->validate());
}

}  // namespace
}  // namespace mt::test
