// One value for the physical state of a whole run: after every physics step the pose (rotation
// and centre of mass), velocity and angular velocity of every rigid body of the bike and of the
// rider (each body once: the seated rider's are among the bike's), as the physics world holds
// them, are folded, bit for bit, into a 64-bit hash, 64 bits at a time. Two runs with the same value took the same path step by step; the run
// report carries it as "state_hash" (16 hex digits). Add it after the physics, so that it sees
// each step's result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/service.h"

namespace mt {

class BikeControl;
class GameObject;
class Rigidbody;

class StateHash : public Service {
public:
    void fixedStep(World& world, float dt) override;
    // Gathers the new scene's bodies, so that its first step finds them ready.
    void sceneLoaded(World& world, int scene) override;
    std::uint64_t value() const { return hash_; }
    long long steps() const { return steps_; }
    std::string hex() const;

    // Folds one 64-bit word into `h`: an xor, a multiplication by an odd constant and a shift
    // that brings the product's high bits down, so that every input bit reaches every output bit
    // within two words.
    static std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
        h = (h ^ word) * 0x9e3779b97f4a7c15ull;
        return h ^ (h >> 29);
    }

private:
    // The bike's rigid bodies in hierarchy order, then the rider's when it is not among them,
    // gathered again only when the bike, the rider or the hierarchies change. The list keeps
    // its room, so gathering again in a frame does not allocate.
    void gather(const BikeControl* bike, const GameObject* rider);

    const BikeControl* bike_ = nullptr;
    const GameObject* rider_ = nullptr;
    std::uint64_t edits_ = ~0ull;
    std::vector<const Rigidbody*> bodies_;
    std::uint64_t hash_ = 14695981039346656037ull;
    long long steps_ = 0;
};

}  // namespace mt
