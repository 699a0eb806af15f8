/*
 * Packs a recorded ride into a checksummed binary file, reads it back and gives the pose of a part
 * at any time. encode() first finds which parts move or turn, then writes the header, each part
 * with its rest pose, and samples holding only what changes. decode() follows the same order, so
 * the two must be changed together, and fills the ride only after every check has passed. For
 * playback, locate() turns a time into a cursor, which at() uses to blend two neighbouring
 * samples.
 */
#include "game/best_ride.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace game {

namespace {

// The closing line break is part of the mark: a copy whose line ends were converted no longer
// matches.
constexpr char kMagic[8] = {'M', 'T', 'R', 'I', 'D', 'E', '\r', '\n'};
constexpr float kNearScale = 4096;  // a quarter millimetre; ±8 m in 16 bits
// Just under 8 m, so a position within reach times kNearScale stays within 32767 and fits 16 bits.
constexpr float kNearReach = 32767 / kNearScale;
constexpr float kFarReach = 1e6f;   // no level reaches a thousand kilometres

// kMoves and kTurns say what each sample holds for a part, kFar stores its positions as floats
// instead of 16-bit steps, and kSpins marks a part whose rotation is left out of the samples.
enum : std::uint8_t { kMoves = 1, kTurns = 2, kFar = 4, kSpins = 8 };

// 64-bit FNV-1a. Any change to it makes the files already stored fail their checksum.
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// Holds a reference, so the vector must outlive the writer.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& to) : out(to) {}
    std::vector<std::uint8_t>& out;
    template <class T>
    void put(T v) {
        std::uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof v);
        out.insert(out.end(), b, b + sizeof b);  // the machines the game runs on are little-endian
    }
    void bytes(std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }
};

// A read that does not fit returns false and leaves both the position and the target as they were.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
    template <class T>
    bool get(T& v) {
        // pos_ never passes the end, so this subtraction cannot wrap.
        if (b_.size() - pos_ < sizeof(T)) return false;
        std::memcpy(&v, b_.data() + pos_, sizeof v);
        pos_ += sizeof v;
        return true;
    }
    bool text(std::size_t n, std::string& s) {
        if (b_.size() - pos_ < n) return false;
        s.assign(reinterpret_cast<const char*>(b_.data() + pos_), n);
        pos_ += n;
        return true;
    }
    std::size_t pos() const { return pos_; }

private:
    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0;
};

// The three smallest components at 10 bits each and the index of the largest in the top two.
std::uint32_t packRotation(mt::Quat q) {
    q = glm::normalize(q);
    const float c[4] = {q.w, q.x, q.y, q.z};
    int big = 0;
    for (int i = 1; i < 4; ++i)
        if (std::abs(c[i]) > std::abs(c[big])) big = i;
    // q and −q are the same rotation. Flipping the sign so that the largest component is positive
    // saves storing it.
    const float sign = c[big] < 0 ? -1.0f : 1.0f;
    std::uint32_t bits = static_cast<std::uint32_t>(big) << 30;
    int shift = 20;
    for (int i = 0; i < 4; ++i) {
        if (i == big) continue;
        // The three smaller components are at most 1/√2 in size, so × √2 spreads them over −1 … 1.
        // A zero is packed as 512 and comes back as about 0.0007.
        const float a = std::clamp(c[i] * sign * std::sqrt(2.0f), -1.0f, 1.0f);
        bits |= static_cast<std::uint32_t>(std::lround((a + 1) * 0.5f * 1023)) << shift;
        shift -= 10;
    }
    return bits;
}

mt::Quat unpackRotation(std::uint32_t bits) {
    const int big = static_cast<int>(bits >> 30);
    float c[4];
    float sum = 0;
    int shift = 20;
    for (int i = 0; i < 4; ++i) {
        if (i == big) continue;
        c[i] = ((bits >> shift & 1023u) / 1023.0f * 2 - 1) / std::sqrt(2.0f);
        sum += c[i] * c[i];
        shift -= 10;
    }
    // The largest component follows from the unit length. Three stored values at full size would
    // sum to 1.5, and the max keeps the root from becoming NaN.
    c[big] = std::sqrt(std::max(0.0f, 1 - sum));
    return glm::normalize(mt::Quat(c[0], c[1], c[2], c[3]));
}

bool finite(const mt::Vec3& v, float reach) {
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
    for (int i = 0; i < 3; ++i)
        if (!(std::abs(v[i]) <= reach)) return false;
    return true;
}

bool sameRotation(const mt::Quat& a, const mt::Quat& b) {
    return std::abs(a.w - b.w) <= 1e-6f && std::abs(a.x - b.x) <= 1e-6f && std::abs(a.y - b.y) <= 1e-6f &&
           std::abs(a.z - b.z) <= 1e-6f;
}

bool refuse(std::string* why, const char* what) {
    if (why) *why = what;
    return false;
}

}  // namespace

std::vector<std::uint8_t> BestRide::encode() const {
    std::vector<std::uint8_t> out;
    encode(out);
    return out;
}

// Mirrors encode() field by field and must grow with it. The last 8 is the checksum; a sample of
// one part takes at most 4 + 12 + 4 = 20 bytes.
std::size_t BestRide::encodedBound(std::size_t samples) const {
    std::size_t bytes = sizeof kMagic + 4 + 1 + level.size() + 4 + 2 + 4 + 8;
    for (const RidePart& p : parts) bytes += 1 + p.path.size() + 2 + 1 + 7 * 4;
    // A sample at most: its time, then every part's position as floats and its rotation.
    return bytes + samples * (4 + parts.size() * (3 * 4 + 4));
}

void BestRide::encode(std::vector<std::uint8_t>& out) const {
    out.clear();
    const std::size_t n = parts.size(), samples = times.size();
    // A ride of more parts than a file may hold (refused on reading) keeps its flags on the heap.
    std::uint8_t local[kMaxParts] = {};
    std::vector<std::uint8_t> more;
    if (n > kMaxParts) more.assign(n, 0);
    std::uint8_t* flags = n > kMaxParts ? more.data() : local;
    for (std::size_t p = 0; p < n; ++p) {
        if (parts[p].spins) flags[p] |= kSpins;
        // A part without a parent is written as floats however little it moves.
        if (parts[p].parent < 0) flags[p] |= kFar;
        for (std::size_t s = 0; s < samples; ++s) {
            const RidePose& a = pose(s, p);
            const RidePose& first = pose(0, p);
            // Compared with the first sample and not the one before, so a slow drift of tiny steps
            // still counts as movement.
            if (glm::any(glm::greaterThan(glm::abs(a.position - first.position), mt::Vec3(1e-5f)))) flags[p] |= kMoves;
            if (!parts[p].spins && !sameRotation(a.rotation, first.rotation)) flags[p] |= kTurns;
            if (!finite(a.position, kNearReach)) flags[p] |= kFar;
        }
    }

    Writer w(out);
    w.bytes(std::string_view(kMagic, sizeof kMagic));
    w.put<std::uint32_t>(kVersion);
    w.put<std::uint8_t>(static_cast<std::uint8_t>(level.size()));
    w.bytes(level);
    w.put<float>(raceTime);
    w.put<std::uint16_t>(static_cast<std::uint16_t>(n));
    w.put<std::uint32_t>(static_cast<std::uint32_t>(samples));
    for (std::size_t p = 0; p < n; ++p) {
        w.put<std::uint8_t>(static_cast<std::uint8_t>(parts[p].path.size()));
        w.bytes(parts[p].path);
        w.put<std::int16_t>(static_cast<std::int16_t>(parts[p].parent));
        w.put<std::uint8_t>(flags[p]);
        // The first pose stands in for whatever the samples leave out; decode() starts every pose
        // from it.
        const RidePose rest = samples ? pose(0, p) : RidePose{};
        for (int i = 0; i < 3; ++i) w.put<float>(rest.position[i]);
        for (float c : {rest.rotation.w, rest.rotation.x, rest.rotation.y, rest.rotation.z}) w.put<float>(c);
    }
    for (std::size_t s = 0; s < samples; ++s) {
        w.put<float>(times[s]);
        for (std::size_t p = 0; p < n; ++p) {
            const RidePose& a = pose(s, p);
            if (flags[p] & kMoves) {
                for (int i = 0; i < 3; ++i) {
                    if (flags[p] & kFar)
                        w.put<float>(a.position[i]);
                    else
                        w.put<std::int16_t>(static_cast<std::int16_t>(std::lround(a.position[i] * kNearScale)));
                }
            }
            if (flags[p] & kTurns) w.put<std::uint32_t>(packRotation(a.rotation));
        }
    }
    // Hashed before put() appends, so the sum covers every byte in front of it.
    w.put<std::uint64_t>(fnv1a(w.out));
}

// The ride is emptied first, so a refused file leaves no trace of the earlier one. `why`, if
// given, receives the reason.
bool BestRide::decode(std::span<const std::uint8_t> bytes, std::string_view wanted, std::string* why) {
    *this = BestRide{};
    if (bytes.size() > kMaxFileBytes) return refuse(why, "too large");
    Reader r(bytes);
    std::string magic;
    if (!r.text(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0)
        return refuse(why, "not a ride");
    std::uint32_t version = 0;
    if (!r.get(version)) return refuse(why, "torn");
    if (version != kVersion) return refuse(why, "of another version");
    std::uint8_t levelBytes = 0;
    std::string name;
    float time = 0;
    std::uint16_t n = 0;
    std::uint32_t samples = 0;
    if (!r.get(levelBytes) || !r.text(levelBytes, name) || !r.get(time) || !r.get(n) || !r.get(samples))
        return refuse(why, "torn");
    if (name != wanted) return refuse(why, "of another level");
    if (!(std::isfinite(time) && time > 0)) return refuse(why, "damaged");
    // Checked before the counts are used to size any vector.
    if (n == 0 || n > kMaxParts || samples == 0 || samples > kMaxSamples) return refuse(why, "damaged");

    std::vector<RidePart> ps(n);
    std::vector<std::uint8_t> flags(n);
    std::vector<RidePose> rest(n);
    std::size_t sampleBytes = sizeof(float);
    for (std::size_t p = 0; p < n; ++p) {
        std::uint8_t len = 0;
        std::int16_t parent = 0;
        float v[7];
        if (!r.get(len) || !r.text(len, ps[p].path) || !r.get(parent) || !r.get(flags[p])) return refuse(why, "torn");
        for (float& f : v)
            if (!r.get(f)) return refuse(why, "torn");
        // A parent must come earlier in the list than its child, with −1 for none, which rules out
        // cycles. Flag bits beyond the four known ones are refused.
        if (len == 0 || len > kMaxPathBytes || parent < -1 || parent >= static_cast<int>(p) || (flags[p] & ~15))
            return refuse(why, "damaged");
        ps[p].parent = parent;
        ps[p].spins = flags[p] & kSpins;
        ps[p].still = !(flags[p] & (kMoves | kTurns | kSpins));
        rest[p].position = {v[0], v[1], v[2]};
        rest[p].rotation = mt::Quat(v[3], v[4], v[5], v[6]);
        const float len2 = glm::dot(rest[p].rotation, rest[p].rotation);
        if (!finite(rest[p].position, kFarReach) || !(std::abs(len2 - 1) < 1e-3f)) return refuse(why, "damaged");
        // A far part that moves and turns plus a near one that only moves make 4 + 12 + 4 + 6 = 26
        // bytes a sample.
        if (flags[p] & kMoves) sampleBytes += flags[p] & kFar ? 12 : 6;
        if (flags[p] & kTurns) sampleBytes += 4;
    }
    const std::size_t expected = r.pos() + sampleBytes * samples + sizeof(std::uint64_t);
    // With the size matching exactly, the reads in the sample loop cannot run short, which is why
    // their results go unchecked.
    if (bytes.size() != expected) return refuse(why, bytes.size() < expected ? "torn" : "damaged");
    std::uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + bytes.size() - sizeof sum, sizeof sum);
    if (sum != fnv1a(bytes.first(bytes.size() - sizeof sum))) return refuse(why, "damaged");

    std::vector<float> ts(samples);
    std::vector<RidePose> out(static_cast<std::size_t>(samples) * n);
    for (std::size_t s = 0; s < samples; ++s) {
        r.get(ts[s]);
        // Times must rise strictly: locate() searches them as sorted and divides by the gap
        // between neighbours.
        if (!(std::isfinite(ts[s]) && ts[s] >= 0) || (s > 0 && !(ts[s] > ts[s - 1]))) return refuse(why, "damaged");
        for (std::size_t p = 0; p < n; ++p) {
            RidePose& a = out[s * n + p];
            a = rest[p];
            if (flags[p] & kMoves) {
                for (int i = 0; i < 3; ++i) {
                    if (flags[p] & kFar) {
                        r.get(a.position[i]);
                    } else {
                        std::int16_t q = 0;
                        r.get(q);
                        a.position[i] = q / kNearScale;
                    }
                }
                if (!finite(a.position, kFarReach)) return refuse(why, "damaged");
            }
            if (flags[p] & kTurns) {
                std::uint32_t bits = 0;
                r.get(bits);
                a.rotation = unpackRotation(bits);
            }
        }
    }
    level = name;
    raceTime = time;
    parts = std::move(ps);
    times = std::move(ts);
    poses = std::move(out);
    return true;
}

BestRide::Cursor BestRide::locate(float t) const {
    // The negated comparison sends a NaN time to the first sample as well.
    if (times.empty() || !(t > times.front())) return {0, 0};
    if (t >= times.back()) return {times.size() - 1, 0};
    // With times 0, 0.5 and 1, t = 0.6 finds next = 2, so the cursor is sample 1 with alpha 0.1 /
    // 0.5 = 0.2.
    const std::size_t next = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    const std::size_t i = next - 1;
    return {i, (t - times[i]) / (times[next] - times[i])};
}

RidePose BestRide::at(const Cursor& c, std::size_t part) const {
    const RidePose& a = pose(c.sample, part);
    // Exactly on a sample, or at the last one, there is nothing to blend and no next pose is read.
    if (c.alpha <= 0 || c.sample + 1 >= times.size()) return a;
    const RidePose& b = pose(c.sample + 1, part);
    return {glm::mix(a.position, b.position, c.alpha), mt::nlerp(a.rotation, b.rotation, c.alpha)};
}

}  // namespace game
