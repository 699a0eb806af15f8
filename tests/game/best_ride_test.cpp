// The best ride's file: what is written is read back within its precision, parts that never
// move cost nothing per sample, and anything but a whole ride of the level asked for is refused.
#include <gtest/gtest.h>

#include <cmath>

#include "game/best_ride.h"

using game::BestRide;
using game::RidePose;

namespace {

// A bike far out on its level with a body that leans, a wheel that spins, a part that never
// moves, and a rider root of its own: four seconds at 25 samples a second.
BestRide sampleRide() {
    BestRide r;
    r.level = "level1";
    r.raceTime = 31.25f;
    r.parts = {{"bike:", -1, false}, {"bike:MainBody", 0, false}, {"bike:MainBody/Frame", 1, false},
               {"bike:AxleBack/Back", 0, true}, {"rider:", -1, false}};
    for (int s = 0; s < 100; ++s) {
        const float t = s * 0.04f;
        r.times.push_back(t);
        r.poses.push_back({{120.5f + 18 * t, 3.0f, -640.25f + 2 * t}, mt::euler(0, 10 * t, 0)});
        r.poses.push_back({{0, 0.4f + 0.01f * std::sin(t), 0}, mt::euler(0, 0, 20 * std::sin(t))});
        r.poses.push_back({{0, 0.75f, 0.7f}, mt::euler(0, 0, 0)});
        r.poses.push_back({{0, -0.3f, -0.6f}, mt::euler(400 * t, 0, 0)});
        r.poses.push_back({{121 + 18 * t, 4.0f, -640 + 2 * t}, mt::euler(5, 10 * t, 0)});
    }
    return r;
}

float angleBetween(const mt::Quat& a, const mt::Quat& b) {
    return 2 * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))) * mt::kRad2Deg;
}

}  // namespace

TEST(BestRide, ReadsBackWhatWasWrittenWithinItsPrecision) {
    const BestRide r = sampleRide();
    const std::vector<std::uint8_t> bytes = r.encode();
    BestRide back;
    std::string why;
    ASSERT_TRUE(back.decode(bytes, "level1", &why)) << why;
    EXPECT_EQ(back.raceTime, r.raceTime);
    ASSERT_EQ(back.parts.size(), r.parts.size());
    for (std::size_t p = 0; p < r.parts.size(); ++p) {
        EXPECT_EQ(back.parts[p].path, r.parts[p].path);
        EXPECT_EQ(back.parts[p].parent, r.parts[p].parent);
        EXPECT_EQ(back.parts[p].spins, r.parts[p].spins);
    }
    ASSERT_EQ(back.times, r.times);
    for (std::size_t s = 0; s < r.sampleCount(); ++s)
        for (std::size_t p = 0; p < r.parts.size(); ++p) {
            SCOPED_TRACE(testing::Message() << "sample " << s << " part " << p);
            EXPECT_LT(glm::length(back.pose(s, p).position - r.pose(s, p).position), 0.0005f);
            // A wheel's spin is the ghost's own: only its rest rotation is kept.
            if (!r.parts[p].spins) {
                EXPECT_LT(angleBetween(back.pose(s, p).rotation, r.pose(s, p).rotation), 0.25f);
            }
        }
    // Per sample: its time, the two roots (12 + 4 bytes each), the body (6 + 4) and the wheel's
    // axle, which does not move (nothing); the frame and the wheel's spin cost nothing.
    const std::size_t perSample = 4 + 2 * 16 + 10;
    EXPECT_LT(bytes.size(), r.sampleCount() * perSample + 400);
    EXPECT_GE(bytes.size(), r.sampleCount() * perSample);
}

// The ride kept at the finish is encoded into room made at the start: the same bytes, within the
// bound the room was made for, and over what the buffer held before.
TEST(BestRide, EncodesIntoRoomMadeAheadTheSameBytes) {
    const BestRide r = sampleRide();
    std::vector<std::uint8_t> room(7, 0xAB);
    room.reserve(r.encodedBound(r.sampleCount()));
    const std::size_t capacity = room.capacity();
    r.encode(room);
    EXPECT_EQ(room, r.encode());
    EXPECT_EQ(room.capacity(), capacity);
    // Far rides write every position in full: still within the bound.
    BestRide far = r;
    for (auto& p : far.poses) p.position += mt::Vec3(5000, 0, 0);
    std::vector<std::uint8_t> farRoom;
    farRoom.reserve(far.encodedBound(far.sampleCount()));
    const std::size_t farCapacity = farRoom.capacity();
    far.encode(farRoom);
    EXPECT_EQ(farRoom.capacity(), farCapacity);
    BestRide back;
    EXPECT_TRUE(back.decode(farRoom, "level1"));
}

TEST(BestRide, AnythingButAWholeRideOfTheLevelIsRefused) {
    const std::vector<std::uint8_t> good = sampleRide().encode();
    BestRide r;
    // Torn anywhere: at every length short of the whole.
    for (std::size_t n = 0; n < good.size(); n += 7) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(r.decode(std::span(good).first(n), "level1"));
    }
    // One byte changed anywhere, or one too many.
    for (std::size_t i = 0; i < good.size(); i += 13) {
        std::vector<std::uint8_t> bad = good;
        bad[i] ^= 0x04;
        SCOPED_TRACE(i);
        EXPECT_FALSE(r.decode(bad, "level1"));
    }
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(r.decode(longer, "level1"));

    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* level;
        const char* why;
    } cases[] = {
        {"another level", good, "level2", "of another level"},
        {"another version", [&] {
             std::vector<std::uint8_t> b = good;
             b[8] = 2;
             return b;
         }(), "level1", "of another version"},
        {"not a ride", {'{', '}', '\n'}, "level1", "not a ride"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(r.decode(c.bytes, c.level, &why));
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(r.parts.empty() && r.times.empty());  // nothing half-read is left behind
    }
    EXPECT_TRUE(r.decode(good, "level1"));
}

TEST(BestRide, PlaysBetweenItsSamples) {
    const BestRide r = sampleRide();
    const struct {
        float t;
        std::size_t sample;
        float alpha;
    } cases[] = {{-1, 0, 0}, {0, 0, 0}, {0.02f, 0, 0.5f}, {0.05f, 1, 0.25f}, {3.96f, 99, 0}, {100, 99, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const BestRide::Cursor at = r.locate(c.t);
        EXPECT_EQ(at.sample, c.sample);
        EXPECT_NEAR(at.alpha, c.alpha, 1e-4f);
    }
    // Halfway between two samples the bike is halfway between their places.
    const RidePose mid = r.at(r.locate(0.02f), 0);
    EXPECT_NEAR(mid.position.x, 120.5f + 18 * 0.02f, 1e-4f);
    EXPECT_LT(angleBetween(mid.rotation, mt::euler(0, 0.2f, 0)), 0.01f);
}
