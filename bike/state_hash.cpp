#include "bike/state_hash.h"

#include <cstdio>
#include <cstring>

#include "bike/bike_animation.h"
#include "bike/bike_control.h"
#include "bike/bike_report.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace mt {

namespace {

void foldBytes(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

void foldFloats(std::uint64_t& h, std::initializer_list<float> values) {
    for (float v : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        foldBytes(h, &bits, sizeof bits);
    }
}

}  // namespace

void StateHash::fold(Bodies& cache, const GameObject& root) {
    const std::uint64_t edits = GameObject::hierarchyEdits();
    if (cache.root != &root || cache.edits != edits) {
        cache.root = &root;
        cache.edits = edits;
        cache.list.clear();
        root.forEachComponentInChildren<Rigidbody>(true, [&](const Rigidbody* b) { cache.list.push_back(b); });
    }
    for (const Rigidbody* b : cache.list) {
        const Vec3 p = b->position(), v = b->velocity(), w = b->angularVelocity();
        const Quat q = b->rotation();
        foldFloats(hash_, {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z, w.x, w.y, w.z});
    }
}

void StateHash::fixedStep(World& world, float) {
    ++steps_;
    foldBytes(hash_, &steps_, sizeof steps_);
    if (const BikeControl* bike = findBike(world)) fold(bike_, bike->gameObject());
    if (const BikeAnimation* rider = BikeAnimation::instance.get(); rider && rider->player)
        fold(rider_, rider->player->gameObject());
}

std::string StateHash::hex() const {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash_));
    return buf;
}

}  // namespace mt
