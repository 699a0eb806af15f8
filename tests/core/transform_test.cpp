// World poses are kept between moves: whatever moves, reparents or is read in between, every read
// gives what the chain of local poses says, and a transform's version changes when it or an
// ancestor has moved.
#include <gtest/gtest.h>

#include <random>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace mt::test {
namespace {

// The world position and rotation from the local poses, walked up to the root.
Vec3 chainPoint(const Transform& t, Vec3 p) {
    for (const Transform* c = &t; c; c = c->parent()) p = c->localRotation() * (c->localScale() * p) + c->localPosition();
    return p;
}
Quat chainRotation(const Transform& t) {
    Quat q = t.localRotation();
    for (const Transform* p = t.parent(); p; p = p->parent()) q = p->localRotation() * q;
    return q;
}

void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(glm::length(a - b), 0, 1e-3f) << what;
}

TEST(TransformPose, ReadsFollowEveryMoveOfTheTransformOrItsAncestors) {
    World world;
    CurrentWorld cw(world);
    // A chain of five with a side branch, the way a rider's limbs hang off the bike.
    std::vector<Transform*> t;
    for (int i = 0; i < 5; ++i) t.push_back(&world.createObject("n" + std::to_string(i), i ? t.back() : nullptr)->transform());
    t.push_back(&world.createObject("branch", t[1])->transform());
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-2, 2);
    auto vec = [&] { return Vec3(u(rng), u(rng), u(rng)); };
    unsigned lastVersion = t[4]->version();
    for (int step = 0; step < 400; ++step) {
        Transform& x = *t[rng() % t.size()];
        bool moved = true;
        switch (rng() % 6) {
            case 0: x.setLocalPosition(vec()); break;
            case 1: x.setLocalRotation(euler(vec() * 90.0f)); break;
            case 2: x.setPosition(vec()); break;
            case 3: x.setRotation(euler(vec() * 90.0f)); break;
            case 4: x.setLocalScale(Vec3(1.0f + 0.1f * (step % 3))); break;
            case 5:
                // Reparenting keeps the world pose.
                if (&x != t[0] && &x != t[1]) {
                    const Vec3 before = x.position();
                    x.setParent(x.parent() == t[0] ? t[1] : t[0]);
                    expectNear(x.position(), before, "reparented");
                } else {
                    moved = false;
                }
                break;
        }
        // Read some, not all: the others stay unread for a while, as most objects do.
        Transform& r = *t[rng() % t.size()];
        expectNear(r.position(), chainPoint(r, Vec3(0)), "position");
        EXPECT_NEAR(std::fabs(glm::dot(r.rotation(), chainRotation(r))), 1, 1e-4f) << "rotation";
        const Vec3 p = vec();
        expectNear(r.transformPoint(p), chainPoint(r, p), "transformPoint");
        expectNear(r.inverseTransformPoint(r.transformPoint(p)), p, "inverseTransformPoint");
        if (moved && t[4]->isChildOf(&x)) { EXPECT_NE(t[4]->version(), lastVersion) << "moved at step " << step; }
        lastVersion = t[4]->version();
    }
}

TEST(TransformPose, AZeroScaleMapsPointsToZeroInsteadOfInfinity) {
    World world;
    CurrentWorld cw(world);
    Transform& parent = world.createObject("flat")->transform();
    Transform& child = world.createObject("child", &parent)->transform();
    parent.setLocalScale({1, 0, 1});
    const Vec3 local = child.inverseTransformPoint({1, 5, 2});
    EXPECT_TRUE(std::isfinite(local.y));
    EXPECT_EQ(local, Vec3(1, 0, 2));
}

}  // namespace
}  // namespace mt::test
