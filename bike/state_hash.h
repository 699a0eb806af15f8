// One value for the physical state of a whole run: after every physics step the position,
// rotation, velocity and angular velocity of every rigid body of the bike and of the rider are
// folded, bit for bit, into a 64-bit FNV-1a hash. Two runs with the same value took the same path
// step by step; the run report carries it as "state_hash" (16 hex digits). Add it after the
// physics, so that it sees each step's result.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/service.h"

namespace mt {

class StateHash : public Service {
public:
    void fixedStep(World& world, float dt) override;
    std::uint64_t value() const { return hash_; }
    long long steps() const { return steps_; }
    std::string hex() const;

private:
    std::uint64_t hash_ = 14695981039346656037ull;
    long long steps_ = 0;
};

}  // namespace mt
