// One value for the physical state of a whole run: after every physics step the position,
// rotation, velocity and angular velocity of every rigid body of the bike and of the rider are
// folded, bit for bit, into a 64-bit FNV-1a hash. Two runs with the same value took the same path
// step by step; the run report carries it as "state_hash" (16 hex digits). Add it after the
// physics, so that it sees each step's result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/service.h"

namespace mt {

class GameObject;
class Rigidbody;

class StateHash : public Service {
public:
    void fixedStep(World& world, float dt) override;
    std::uint64_t value() const { return hash_; }
    long long steps() const { return steps_; }
    std::string hex() const;

private:
    // The rigid bodies under one root, in hierarchy order, gathered again only when the root
    // changes or the hierarchies do.
    struct Bodies {
        const GameObject* root = nullptr;
        std::uint64_t edits = 0;
        std::vector<const Rigidbody*> list;
    };
    void fold(Bodies& cache, const GameObject& root);

    Bodies bike_, rider_;
    std::uint64_t hash_ = 14695981039346656037ull;
    long long steps_ = 0;
};

}  // namespace mt
