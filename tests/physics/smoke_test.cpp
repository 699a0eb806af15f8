/*
 * Drops a default box from y = 10 without the shared fixture, registering the physics types
 * itself; after 1 s free fall gives about y = 5 and -9.8 m/s.
 */
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/physics/physics.h"

using namespace mt;

TEST(PhysicsSmoke, BoxFalls) {
    registerPhysicsTypes();
    World w;
    w.log().setEcho(false);
    PhysicsWorld::install(w);
    auto* o = w.createObject("box");
    o->addComponent<BoxCollider>();
    auto* rb = o->addComponent<Rigidbody>();
    o->transform().setPosition({0, 10, 0});
    for (int i = 0; i < 50; ++i) w.frame(0.02f);
    EXPECT_LT(o->transform().position().y, 6.0f);
    EXPECT_LT(rb->velocity().y, -5.0f);
}
