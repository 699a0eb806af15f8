/*
 * Maps level numbers to preference keys and back through one fixed table, so the two functions
 * stay inverses for levels 1 to 10.
 */
#include "common/pref_keys.h"

#include <array>

namespace mt::prefkey {

namespace {
constexpr std::array<std::string_view, levelCount> kLevelKeys = {
    "level1", "level2", "level3", "level4", "level5",
    "level6", "level7", "level8", "level9", "level10",
};
}  // namespace

std::string_view levelKey(int n) {
    if (n < 1 || n > levelCount) return {};
    // Levels count from 1, so level 10 reads slot 9.
    return kLevelKeys[n - 1];
}

int levelNumber(std::string_view key) {
    for (int n = 1; n <= levelCount; ++n)
        if (kLevelKeys[n - 1] == key) return n;
    return 0;
}

}  // namespace mt::prefkey
