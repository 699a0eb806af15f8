#include "tests/physics/physics_fixture.h"

namespace mt::test {
namespace {

using Raycasts = PhysicsTest;

TEST_F(Raycasts, MasksTheIgnoreLayerAndTriggersDecideTheClosestHit) {
    ground();
    auto* crate = box("crate", {0, 1, 0}, {1, 1, 1});  // top at 1.5
    crate->setLayer(Physics::kIgnoreRaycastLayer);
    auto* zone = box("zone", {0, 3, 0}, {1, 1, 1});  // a trigger, top at 3.5
    zone->getComponent<Collider>()->isTrigger = true;
    zone->setLayer(5);
    CurrentWorld cw(world);

    struct Case {
        const char* what;
        LayerMask mask;
        const char* hit;  // null: no hit
        float distance;
    } cases[] = {
        {"default mask: trigger on layer 5 first", Physics::defaultRaycastLayers(), "zone", 6.5f},
        {"without layer 5: the crate is skipped too", LayerMask{~((1u << 5) | (1u << 2))}, "Ground", 10},
        {"everything: the ignore layer can be asked for", LayerMask{~(1u << 5)}, "crate", 8.5f},
        {"nothing", LayerMask{0}, nullptr, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool got = Physics::raycast({0, 10, 0}, {0, -1, 0}, 100, hit, c.mask);
        ASSERT_EQ(got, c.hit != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject().name(), c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.y, 10 - c.distance, 1e-3f);
        EXPECT_GT(hit.normal.y, 0.99f);
        EXPECT_EQ(hit.transform(), &hit.collider->transform());
    }
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 5));  // too short
    EXPECT_TRUE(Physics::raycast({0, 10, 0}, {0, -3, 0}));      // direction need not be unit
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, 1, 0}));
}

TEST_F(Raycasts, ReportBodiesAndPassOutOfTheColliderTheyStartIn) {
    ground();
    auto* cart = world.createObject("cart");
    cart->transform().setPosition({0, 5, 0});
    auto* rb = cart->addComponent<Rigidbody>();
    rb->isKinematic = true;
    box("deck", {0, 0, 0}, {2, 0.5f, 2}, &cart->transform());
    CurrentWorld cw(world);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "deck");
    EXPECT_EQ(hit.rigidbody.get(), rb);
    EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);

    // From inside the deck the ray leaves it and meets the ground.
    ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
    EXPECT_EQ(hit.rigidbody.get(), nullptr);

    // A collider added this frame is seen at once, and a moved body where it now is.
    box("post", {3, 2, 0}, {1, 4, 1});
    EXPECT_TRUE(Physics::raycast({3, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "post");
    cart->transform().setPosition({-3, 5, 0});
    ASSERT_TRUE(Physics::raycast({-3, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "deck");
}

TEST_F(Raycasts, PassThroughABodyAndWhatRidesOnItWhenAsked) {
    ground();
    auto* bike = world.createObject("bike");
    bike->transform().setPosition({0, 2, 0});
    auto* body = bike->addComponent<Rigidbody>();
    box("frame", {0, 0, 0}, {1, 0.5f, 2}, &bike->transform());
    auto* rider = world.createObject("rider", &bike->transform());
    rider->addComponent<Rigidbody>()->isKinematic = true;
    box("torso", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, &rider->transform());
    auto* crate = box("crate", {5, 1, 0}, {1, 1, 1});
    CurrentWorld cw(world);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "torso");
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 100, hit, body));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
    EXPECT_NEAR(hit.distance, 10, 1e-3f);
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 100, hit, nullptr));
    EXPECT_EQ(hit.collider->gameObject().name(), "torso");

    // A static collider moved since the last step is met where it stands now; a change of its
    // size takes effect at the next step, as every collider field does.
    crate->transform().setPosition({8, 1, 0});
    EXPECT_FALSE(Physics::raycast({5, 10, 0}, {0, -1, 0}, 9.2f));
    ASSERT_TRUE(Physics::raycast({8, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "crate");
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    crate->getComponent<BoxCollider>()->size = {1, 3, 1};
    world.frame(0.02f);
    ASSERT_TRUE(Physics::raycast({8, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

TEST_F(Raycasts, NoPhysicsNoHit) {
    World bare;
    CurrentWorld cw(bare);
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(Physics::gravity(), Vec3(0, -9.81f, 0));
}

}  // namespace
}  // namespace mt::test
