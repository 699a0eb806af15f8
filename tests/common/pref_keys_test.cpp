/*
 * Checks that level numbers and their keys convert both ways, and that a number or key outside the
 * range gives an empty string or 0.
 */
#include "common/pref_keys.h"

#include <gtest/gtest.h>

#include "common/scene_names.h"

using namespace mt;

TEST(LevelKeys, NameTheTenLevelsAndNothingElse) {
    EXPECT_EQ(prefkey::levelKey(1), "level1");
    EXPECT_EQ(prefkey::levelKey(10), "level10");
    EXPECT_EQ(scenename::level(7), "level7");
    for (int n : {0, -1, 11}) EXPECT_EQ(prefkey::levelKey(n), "") << n;

    for (int n = 1; n <= prefkey::levelCount; ++n)
        EXPECT_EQ(prefkey::levelNumber(prefkey::levelKey(n)), n);
    // Parsing is exact: a capital letter or a leading zero is enough to give 0.
    for (const char* key : {"level0", "level11", "level", "Level1", "level01", ""})
        EXPECT_EQ(prefkey::levelNumber(key), 0) << key;
}
