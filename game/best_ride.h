// The ride that made a level's best time, kept so that the next attempt can race its ghost.
//
// A ride is the motion of the bike's and the rider's visible parts: a list of parts (each named
// by its path below the bike or the rider, hanging from another part or from the world) and, at
// a sequence of race-clock times (a few hundredths of a second apart), every part's position and
// rotation relative to the part it hangs from. The wheels' spin is not kept: the ghost turns its
// wheels by the way it travels.
//
// On disk it is a small binary file: a header with a version, the level it belongs to and its
// race time, the parts, then the samples. Parts that never move in the ride are written once;
// rotations take 4 bytes (the three smallest components at 10 bits each), positions near their
// part 6 bytes (a quarter millimetre within ±8 m), those of the roots 12. A checksum over the
// whole file ends it. Reading is bounded (kMaxFileBytes, kMaxParts, kMaxSamples) and a file that
// is torn, damaged, of another version or of another level is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace game {

struct RidePart {
    std::string path;  // "bike:MainBody/Handlebar", "rider:Pelvis/Torso"; "bike:" alone is the bike's root
    int parent = -1;   // the part it hangs from (an earlier one), or -1: the world
    bool spins = false;  // a wheel: its rotation is the ghost's own
    bool still = false;  // read from a file: it never moves in the ride, so it is posed once
};

struct RidePose {
    mt::Vec3 position{0, 0, 0};
    mt::Quat rotation{1, 0, 0, 0};
};

struct BestRide {
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::size_t kMaxFileBytes = 8u << 20;
    static constexpr std::size_t kMaxParts = 256;
    static constexpr std::size_t kMaxSamples = 60000;  // 40 minutes at 25 samples a second
    static constexpr std::size_t kMaxPathBytes = 200;

    std::string level;  // "level1"
    float raceTime = 0;  // the best time this ride made, seconds
    std::vector<RidePart> parts;
    std::vector<float> times;     // race time of each sample, rising
    std::vector<RidePose> poses;  // samples × parts, sample by sample

    std::size_t sampleCount() const { return times.size(); }
    const RidePose& pose(std::size_t sample, std::size_t part) const { return poses[sample * parts.size() + part]; }

    std::vector<std::uint8_t> encode() const;
    // The same bytes in `out` (cleared first): with room for encodedBound() made ahead, encoding
    // reaches no heap.
    void encode(std::vector<std::uint8_t>& out) const;
    // The most bytes a ride of these parts and `samples` samples can take on disk.
    std::size_t encodedBound(std::size_t samples) const;
    // False with the reason in `why` when the bytes are not a whole, sound ride of `level`.
    bool decode(std::span<const std::uint8_t> bytes, std::string_view level, std::string* why = nullptr);

    // Where race time `t` falls: between sample `sample` and the next, `alpha` of the way (before
    // the first sample: the first; after the last: the last).
    struct Cursor {
        std::size_t sample = 0;
        float alpha = 0;
    };
    Cursor locate(float t) const;
    RidePose at(const Cursor& c, std::size_t part) const;
};

}  // namespace game
