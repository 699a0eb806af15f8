#include "engine/input/touch_index.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace mt {
namespace {

// Presses, moves and releases in any order, past the table's first room: the table answers as a
// map would, also after entries in the middle of a probe run have left.
TEST(TouchIndex, AnswersAsAMapThroughGrowthAndRemovals) {
    TouchIndex index(4);
    std::unordered_map<int, std::size_t> ref;
    std::mt19937 rng(7);
    // Ids close together, far apart and negative, so that runs of probes form and wrap.
    std::uniform_int_distribution<int> pick(0, 299);
    auto idOf = [](int n) { return n < 100 ? n : n < 200 ? 100000 + n : -n; };
    for (int step = 0; step < 20000; ++step) {
        const int id = idOf(pick(rng));
        if (rng() % 3 == 0) {
            index.erase(id);
            ref.erase(id);
        } else {
            const std::size_t v = rng() % 1000;
            index.set(id, v);
            ref[id] = v;
        }
        if (step % 97 == 0) {
            ASSERT_EQ(index.size(), ref.size());
            for (int n = 0; n < 300; ++n) {
                const int k = idOf(n);
                const std::size_t* got = index.find(k);
                auto it = ref.find(k);
                ASSERT_EQ(got != nullptr, it != ref.end()) << "id " << k << " at step " << step;
                if (got) ASSERT_EQ(*got, it->second);
            }
        }
    }
    index.clear();
    EXPECT_EQ(index.size(), 0u);
    EXPECT_FALSE(index.contains(idOf(5)));
}

}  // namespace
}  // namespace mt
