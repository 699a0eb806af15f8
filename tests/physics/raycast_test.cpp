#include "tests/physics/physics_fixture.h"

#include <random>

#include "engine/physics/physics_impl.h"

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

// The closest crossing of a segment with every collision object of the world, one by one: boxes
// and balls exactly (a ray starting inside one passes out of it), everything else through
// Bullet's test of a single object.
float bruteForceFraction(detail::PhysicsImpl& impl, const btVector3& from, const btVector3& to) {
    float best = 1;
    bool any = false;
    auto exact = [&](const btCollisionShape* shape, const btTransform& t) {
        const btTransform inv = t.inverse();
        const btVector3 a = inv * from, d = inv.getBasis() * (to - from);
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            float enter = 0, leave = 1;
            for (int i = 0; i < 3; ++i) {
                if (std::fabs(d[i]) < 1e-12f) {
                    if (std::fabs(a[i]) > h[i]) return;
                    continue;
                }
                float t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
                enter = std::max(enter, std::min(t0, t1));
                leave = std::min(leave, std::max(t0, t1));
            }
            const bool inside = std::fabs(a[0]) < h[0] && std::fabs(a[1]) < h[1] && std::fabs(a[2]) < h[2];
            if (enter <= leave && !inside && enter < best) best = enter, any = true;
            return;
        }
        const float r = static_cast<const btSphereShape*>(shape)->getRadius();
        const float qa = d.length2(), qb = 2 * a.dot(d), qc = a.length2() - r * r;
        const float disc = qb * qb - 4 * qa * qc;
        if (qc <= 0 || disc < 0) return;
        const float f = (-qb - std::sqrt(disc)) / (2 * qa);
        if (f >= 0 && f <= 1 && f < best) best = f, any = true;
    };
    btTransform rayFrom = btTransform::getIdentity(), rayTo = btTransform::getIdentity();
    rayFrom.setOrigin(from);
    rayTo.setOrigin(to);
    const auto& objects = impl.dynamics.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        const btCollisionShape* shape = o->getCollisionShape();
        std::vector<std::pair<const btCollisionShape*, btTransform>> parts;
        if (shape->isCompound()) {
            auto* c = static_cast<const btCompoundShape*>(shape);
            for (int k = 0; k < c->getNumChildShapes(); ++k)
                parts.emplace_back(c->getChildShape(k), o->getWorldTransform() * c->getChildTransform(k));
        } else {
            parts.emplace_back(shape, o->getWorldTransform());
        }
        for (auto& [part, t] : parts) {
            const int type = part->getShapeType();
            if (type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE) {
                exact(part, t);
                continue;
            }
            if (type == EMPTY_SHAPE_PROXYTYPE) continue;
            btCollisionWorld::ClosestRayResultCallback one(from, to);
            btCollisionWorld::rayTestSingle(rayFrom, rayTo, o, part, t, one);
            if (one.hasHit() && one.m_closestHitFraction < best) best = one.m_closestHitFraction, any = true;
        }
    }
    return any ? best : -1;
}

// A ray meets the closest of a crowd of every kind of shape, static and moving, as a test of each
// shape in turn finds it: none missed and none made up, for short and long rays, along the axes
// and slanted.
TEST_F(Raycasts, FindTheClosestHitInACrowdAsATestOfEachShapeDoes) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    auto* field = world.createObject("field");
    field->transform().setPosition({-40, -2, -40});
    auto* hf = field->addComponent<HeightFieldCollider>();
    std::vector<float> heights(16 * 16);
    for (float& h : heights) h = 0.5f + 0.5f * u(rng);
    hf->setHeights(16, 16, heights);
    hf->size = {80, 1, 80};
    for (int i = 0; i < 480; ++i) {
        const Vec3 at(30 * u(rng), 3 + 2 * u(rng), 30 * u(rng));
        GameObject* o = world.createObject("shape" + std::to_string(i));
        o->transform().setPosition(at);
        o->transform().setRotation(glm::normalize(Quat(1 + u(rng), u(rng), u(rng), u(rng))));
        switch (i % 4) {
            case 0: o->addComponent<BoxCollider>()->size = Vec3(0.5f) + Vec3(u(rng), u(rng), u(rng)) * 0.2f; break;
            case 1: o->addComponent<SphereCollider>()->radius = 0.3f + 0.2f * u(rng); break;
            case 2: {
                auto* c = o->addComponent<CapsuleCollider>();
                c->radius = 0.2f;
                c->height = 1.2f;
                break;
            }
            default: {
                auto* m = o->addComponent<MeshCollider>();
                m->setMesh({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.6f}, {0, 0.7f, 0}}, {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0});
                break;
            }
        }
        if (i % 10 == 0) o->addComponent<Rigidbody>()->useGravity = false;  // some in the moving tree
    }
    steps(3);
    CurrentWorld cw(world);

    int hits = 0;
    for (int i = 0; i < 600; ++i) {
        const Vec3 from(32 * u(rng), 3 + 4 * u(rng), 32 * u(rng));
        Vec3 dir(u(rng), u(rng), u(rng));
        if (i % 3 == 0) dir = Vec3(0, -1, 0);                    // straight down, as wheels look
        if (i % 7 == 0) dir = Vec3(i % 2 ? 1.0f : -1.0f, 0, 0);  // level, along an axis
        if (glm::length(dir) < 1e-3f) continue;
        dir = glm::normalize(dir);
        const float reach = i % 2 ? 0.8f : 40.0f;
        SCOPED_TRACE(i);
        RaycastHit hit;
        const bool got = Physics::raycast(from, dir, reach, hit, LayerMask::everything());
        const float f = bruteForceFraction(physics->impl(), detail::toBt(from), detail::toBt(from + dir * reach));
        // A ray starting on a surface: which side it starts on is a matter of rounding.
        if ((f >= 0 && f * reach < 1e-3f) || (got && hit.distance < 1e-3f)) continue;
        ASSERT_EQ(got, f >= 0);
        if (!got) continue;
        ++hits;
        EXPECT_NEAR(hit.distance, f * reach, 1e-4f * reach);
    }
    EXPECT_GT(hits, 150);
}

// Static colliders a ray can meet are followed as their objects move, between steps too: also
// after leaving the world and coming back, and not once they ride on a body.
TEST_F(Raycasts, MeetStaticCollidersWhereTheyStandNow) {
    std::vector<GameObject*> posts;
    for (int i = 0; i < 4; ++i) posts.push_back(box("post" + std::to_string(i), {i * 3.0f, 0, 0}, {1, 1, 1}));
    CurrentWorld cw(world);
    steps(1);
    auto hitAt = [&](float x) -> std::string {
        RaycastHit hit;
        if (!Physics::raycast({x, 10, 0}, {0, -1, 0}, 20, hit)) return "";
        return hit.collider->gameObject().name();
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hitAt(i * 3.0f), "post" + std::to_string(i));

    posts[1]->getComponent<Collider>()->setEnabled(false);
    posts[1]->getComponent<Collider>()->setEnabled(true);
    posts[2]->getComponent<Collider>()->setEnabled(false);
    steps(1);
    posts[2]->getComponent<Collider>()->setEnabled(true);
    posts[3]->addComponent<Rigidbody>()->isKinematic = true;
    steps(1);

    // Moved with no step between: every query sees the new places.
    for (int i = 0; i < 4; ++i) posts[i]->transform().setPosition({i * 3.0f, 0, 20});
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hitAt(i * 3.0f), "");
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast({i * 3.0f, 10, 20}, {0, -1, 0}, 20, hit));
        EXPECT_EQ(hit.collider->gameObject().name(), "post" + std::to_string(i));
    }
    const auto& impl = physics->impl();
    ASSERT_EQ(impl.standalone.size(), 3u);
    for (std::size_t i = 1; i < impl.standalone.size(); ++i)
        EXPECT_LT(impl.standalone[i - 1].state->order, impl.standalone[i].state->order);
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
