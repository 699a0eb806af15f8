/*
 * Drops, holds and drives bodies through the fixture's world, then checks where their colliders
 * end up and what they report. Apart from the type lookup, each test builds objects, sets fields
 * on their components, runs fixed steps of 0.02 s and then reads Transforms or contact logs back.
 * Expected heights follow from the shapes, because the ground's top lies at y = 0.
 */
#include "tests/physics/physics_fixture.h"

namespace mt::test {
namespace {

using Colliders = PhysicsTest;

TEST_F(Colliders, TypesAreKnownByTheGamesNames) {
    const Registry& r = Registry::global();
    for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
                             "HeightFieldCollider", "WheelCollider"})
        EXPECT_TRUE(r.has(name)) << name;
    const TypeInfo* box = r.find("BoxCollider");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->is("Collider"));
    EXPECT_TRUE(box->field("sharedMaterial"));
    EXPECT_TRUE(box->field("isTrigger"));
    const TypeInfo* wheel = r.find("WheelCollider");
    ASSERT_TRUE(wheel && wheel->field("suspensionSpring") && wheel->field("sidewaysFriction"));
    auto* o = world.createObject("o");
    // The cast proves that the registered name builds a real BoxCollider.
    auto* c = dynamic_cast<BoxCollider*>(o->addComponent("BoxCollider"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->material(), nullptr);  // no material until it has a name
    c->sharedMaterial.name = "Player";
    ASSERT_TRUE(c->material());
    EXPECT_EQ(c->material()->name, "Player");
}

TEST_F(Colliders, CapsulesAndConvexMeshesRestOnTheirShape) {
    ground();
    auto* pill = world.createObject("pill");
    pill->transform().setPosition({0, 3, 0});
    auto* cap = pill->addComponent<CapsuleCollider>();
    cap->radius = 0.25f;
    cap->height = 2;
    // A capsule standing on its round end would topple; with rotation frozen its centre settles at
    // half its height, 2 / 2 = 1.
    pill->addComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;

    auto* rock = world.createObject("rock");
    rock->transform().setPosition({5, 3, 0});
    auto* mesh = rock->addComponent<MeshCollider>();
    mesh->convex = true;
    // The base corners lie at local y = 0, so the pyramid comes to rest with its own origin at
    // ground level. The second list stays empty: the points alone give the convex shape.
    mesh->setMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 1, 0}}, {});
    rock->addComponent<Rigidbody>();
    seconds(3);
    EXPECT_NEAR(pill->transform().position().y, 1.0f, 0.03f);
    EXPECT_NEAR(rock->transform().position().y, 0.0f, 0.05f);
    EXPECT_LT(angleBetween(rock->transform().rotation(), identityQuat()), 2.0f);
    Aabb b = cap->bounds();
    // The height includes both round ends; added on top they would make 2 + 2 * 0.25 = 2.5.
    EXPECT_NEAR(b.size().y, 2.0f, 0.02f);
    EXPECT_NEAR(b.center().y, 1.0f, 0.03f);
}

TEST_F(Colliders, BouncinessOfTheMaterialsSetsTheRebound) {
    auto* g = ground();
    g->getComponent<Collider>()->sharedMaterial = {"rubber floor", 0.6f, 0.6f, 0.9f};
    auto* flat = ball("flat", {-2, 3, 0});
    auto* bouncy = ball("bouncy", {2, 3, 0});
    bouncy->getComponent<Collider>()->sharedMaterial = {"rubber", 0.6f, 0.6f, 0.9f};
    // The minimum of clay's 0 and the floor's 0.9 is 0, so the bouncy floor cannot lend this ball
    // a rebound.
    flat->getComponent<Collider>()->sharedMaterial = {"clay", 0.6f, 0.6f, 0.0f, PhysicMaterialCombine::Average,
                                                      PhysicMaterialCombine::Minimum};
    float flatTop = 0, bouncyTop = 0;
    seconds(1);  // both have hit the floor by now
    for (int i = 0; i < 50; ++i) {
        steps(1);
        flatTop = std::max(flatTop, flat->transform().position().y);
        bouncyTop = std::max(bouncyTop, bouncy->transform().position().y);
    }
    // A ball at rest has its centre at its radius, 0.5, which leaves the clay ball less than 0.1
    // of hop.
    EXPECT_LT(flatTop, 0.6f);
    EXPECT_GT(bouncyTop, 1.5f);
}

TEST_F(Colliders, AKinematicBodyHoldsStillUntilItIsLetGo) {
    ground();
    auto* limb = ball("limb", {0, 3, 0});
    auto* rb = limb->getComponent<Rigidbody>();
    rb->isKinematic = true;
    seconds(1);
    EXPECT_NEAR(limb->transform().position().y, 3, 1e-4f);
    rb->isKinematic = false;
    seconds(1.5f);
    EXPECT_NEAR(limb->transform().position().y, 0.5f, 0.05f);
    rb->isKinematic = true;
    // Made kinematic again, the body must stay at the new height, with no fall resuming from
    // there.
    limb->transform().setPosition({0, 2, 0});
    seconds(1);
    EXPECT_NEAR(limb->transform().position().y, 2, 1e-4f);
}

TEST_F(Colliders, ABodysColliderEntersAStaticTriggerAsItself) {
    auto* finish = box("finish", {0, 1, 5}, {4, 2, 1});
    finish->getComponent<Collider>()->isTrigger = true;
    auto* finishLog = finish->addComponent<ContactLog>();
    // With gravity the bike would drop out of the finish box, whose underside is at y = 0.
    physics->setGravity({0, 0, 0});
    auto* bike = world.createObject("bike");
    bike->transform().setPosition({0, 1, 0});
    auto* rb = bike->addComponent<Rigidbody>();
    auto* bikeLog = bike->addComponent<ContactLog>();
    auto* seat = box("seat", {0, 0, 0}, {0.5f, 0.5f, 1}, &bike->transform());
    seat->setTag("Player");
    rb->setVelocity({0, 0, 5});
    // The finish spans z = 4.5 to 5.5 and the seat reaches 0.5 either way. At 5 per second it
    // enters near 0.8 s and has left by about 1.2 s, so two seconds cover both events.
    seconds(2);
    ASSERT_EQ(finishLog->count("enter"), 1);
    EXPECT_EQ(finishLog->entries[0].other, "seat");
    EXPECT_EQ(bikeLog->count("enter"), 1);  // the body's object hears of its child's contact
    EXPECT_EQ(finishLog->count("exit"), 1);
}

}  // namespace
}  // namespace mt::test
