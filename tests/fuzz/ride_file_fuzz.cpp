// The best ride's file as a level reads it: any bytes, with the checksum at their end made to
// match (so that the fuzzer reaches the checks behind it, as a file damaged by a program that
// knew the format would). A refused file leaves nothing half-read; an accepted one plays at any
// race time with finite poses and writes back to a file that reads the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/best_ride.h"

namespace {

std::uint64_t fnv1a(const std::uint8_t* p, std::size_t n) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (bytes.size() >= 8) {
        const std::uint64_t sum = fnv1a(bytes.data(), bytes.size() - 8);
        std::memcpy(bytes.data() + bytes.size() - 8, &sum, 8);
    }
    game::BestRide ride;
    if (!ride.decode(bytes, "level1")) {
        if (!ride.parts.empty() || !ride.times.empty() || !ride.poses.empty()) std::abort();
        return 0;
    }
    if (ride.poses.size() != ride.parts.size() * ride.times.size()) std::abort();
    for (float t : {-1.0f, 0.0f, ride.times.front(), (ride.times.front() + ride.times.back()) / 2, ride.times.back(), 1e9f}) {
        const game::BestRide::Cursor c = ride.locate(t);
        if (c.sample >= ride.times.size() || !(c.alpha >= 0 && c.alpha <= 1)) std::abort();
        for (std::size_t p = 0; p < ride.parts.size(); ++p) {
            const game::RidePose pose = ride.at(c, p);
            for (int i = 0; i < 3; ++i)
                if (!std::isfinite(pose.position[i])) std::abort();
            if (!(std::abs(glm::length(pose.rotation) - 1) < 1e-2f)) std::abort();
        }
    }
    game::BestRide again;
    if (!again.decode(ride.encode(), "level1") || again.parts.size() != ride.parts.size() ||
        again.times != ride.times)
        std::abort();
    return 0;
}
