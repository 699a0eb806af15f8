// A fresh world with physics for each test, and the small pieces most tests stand on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace mt::test {

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        registerPhysicsTypes();
        world.log().setEcho(false);
        physics = &PhysicsWorld::install(world);
    }

    // Runs whole fixed steps of 0.02 s, one per frame.
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.frame(0.02f);
    }
    void seconds(float s) { steps(static_cast<int>(s / 0.02f + 0.5f)); }

    GameObject* box(const std::string& name, Vec3 pos, Vec3 size, Transform* parent = nullptr) {
        GameObject* o = world.createObject(name, parent);
        if (parent)
            o->transform().setLocalPosition(pos);
        else
            o->transform().setPosition(pos);
        o->addComponent<BoxCollider>()->size = size;
        return o;
    }
    // Flat ground whose top is at y = 0.
    GameObject* ground(float half = 100) { return box("Ground", {0, -0.5f, 0}, {2 * half, 1, 2 * half}); }

    GameObject* ball(const std::string& name, Vec3 pos, float radius = 0.5f, float mass = 1) {
        GameObject* o = world.createObject(name);
        o->transform().setPosition(pos);
        o->addComponent<SphereCollider>()->radius = radius;
        o->addComponent<Rigidbody>()->mass = mass;
        return o;
    }

    World world;
    PhysicsWorld* physics = nullptr;
};

// Writes down every contact event its object receives.
class ContactLog : public Component {
public:
    struct Entry {
        std::string kind;   // "enter", "exit", "collision"
        std::string other;  // the other collider's object
        long long step = 0;
        Vec3 ownPosition{0};
        Collision collision;
    };
    std::vector<Entry> entries;

    int count(const std::string& kind) const {
        int n = 0;
        for (auto& e : entries) n += e.kind == kind;
        return n;
    }
    void onTriggerEnter(Collider& other) override { add("enter", other); }
    void onTriggerExit(Collider& other) override { add("exit", other); }
    void onCollisionEnter(const Collision& c) override {
        add("collision", *c.collider);
        entries.back().collision = c;
    }

private:
    void add(const char* kind, Collider& other) {
        entries.push_back({kind, other.gameObject().name(), PhysicsWorld::of(world())->stepCount(),
                           transform().position(), {}});
    }
};

}  // namespace mt::test
