/*
 * Keeps a running hash of the rigid bodies of the bike and the rider, extended after each physics
 * step. The bodies are held in a cached list, which a step checks against the current bike, rider
 * and hierarchy edit count before reading it. Both the order of the list and the order of the
 * folds shape the result, so changing either gives another value for the same run.
 */
#include "bike/state_hash.h"

#include <bit>
#include <cstdio>

#include "bike/bike_animation.h"
#include "bike/bike_control.h"
#include "bike/bike_report.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace mt {

namespace {

std::uint64_t pair(float lo, float hi) {
    // Takes the exact bits, so 0.0 and -0.0 count as different; 1.0 paired with 0.0 gives
    // 0x3f800000.
    return std::uint64_t{std::bit_cast<std::uint32_t>(lo)} | std::uint64_t{std::bit_cast<std::uint32_t>(hi)} << 32;
}

const GameObject* riderOf(const World& world) {
    const BikeAnimation* rider = BikeAnimation::instance.get();
    // A rider that belongs to another world or is already destroyed counts as none.
    if (!rider || &rider->world() != &world || rider->destroyed() || !rider->player) return nullptr;
    return &rider->player->gameObject();
}

}  // namespace

void StateHash::gather(const BikeControl* bike, const GameObject* rider) {
    bike_ = bike;
    rider_ = rider;
    edits_ = GameObject::hierarchyEdits();
    bodies_.clear();
    auto add = [this](const Rigidbody* b) { bodies_.push_back(b); };
    if (bike) bike->gameObject().forEachComponentInChildren<Rigidbody>(true, add);
    // A rider below the bike was covered by the bike's own walk; a second walk would list those
    // bodies twice.
    if (rider && !(bike && rider->transform().isChildOf(&bike->transform())))
        rider->forEachComponentInChildren<Rigidbody>(true, add);
    // Room for the rider to leave the bike and come back, and for a few bodies more.
    if (bodies_.capacity() < 2 * bodies_.size() + 8) bodies_.reserve(2 * bodies_.size() + 8);
}

void StateHash::sceneLoaded(World& world, int) { gather(findBike(world), riderOf(world)); }

void StateHash::fixedStep(World& world, float) {
    ++steps_;
    // Folding in the step number makes even a step without bodies change the hash.
    hash_ = mix(hash_, static_cast<std::uint64_t>(steps_));
    const BikeControl* bike = findBike(world);
    const GameObject* rider = riderOf(world);
    if (bike != bike_ || rider != rider_ || edits_ != GameObject::hierarchyEdits()) gather(bike, rider);
    std::uint64_t h = hash_;
    for (const Rigidbody* b : bodies_) {
        float f[18];
        if (b->simulatedState(f)) {
            // Nine words of two floats each.
            for (int i = 0; i < 18; i += 2) h = mix(h, pair(f[i], f[i + 1]));
            continue;
        }
        // Not stepped yet: where its transform stands, still.
        const Vec3 p = b->position(), v = b->velocity(), w = b->angularVelocity();
        const Quat q = b->rotation();
        h = mix(h, pair(p.x, p.y));
        h = mix(h, pair(p.z, q.w));
        h = mix(h, pair(q.x, q.y));
        h = mix(h, pair(q.z, v.x));
        h = mix(h, pair(v.y, v.z));
        h = mix(h, pair(w.x, w.y));
        // Thirteen floats leave one over, so a zero fills the last word.
        h = mix(h, pair(w.z, 0.0f));
    }
    hash_ = h;
}

std::string StateHash::hex() const {
    // Sixteen digits, padded with leading zeros, and the terminator.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash_));
    return buf;
}

}  // namespace mt
