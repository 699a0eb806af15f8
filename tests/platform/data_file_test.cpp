/*
 * Exercises AtomicFile::write on real folders: each test works in its own TempDir, writes small
 * byte vectors and reads the result back raw, checking the file as well as what lies around it.
 */
#include "engine/platform/data_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/temp_dir.h"

namespace mt {
namespace {

std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AtomicFile, MakesMissingFoldersAndReplacesTheFileWhole) {
    test::TempDir dir;
    const auto file = dir / "a/b/c/level1.ride";
    AtomicFile target(file);
    const std::vector<std::uint8_t> first{'o', 'n', 'e'}, second{'t', 'w', 'o', '!'};
    std::string error;
    ASSERT_TRUE(target.write(first, &error)) << error;
    EXPECT_EQ(contents(file), "one");
    ASSERT_TRUE(target.write(second, &error)) << error;
    EXPECT_EQ(contents(file), "two!");
    // No temporary file is left beside it.
    int entries = 0;
    // Counting the folder's entries catches a leftover under whatever name it has: after two
    // writes only level1.ride may remain.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, AFolderThatIsAFileFailsAndSaysSo) {
    test::TempDir dir;
    std::ofstream(dir / "rides") << "not a folder";
    // The two names fail at different depths: in the first the parent itself is the file "rides",
    // in the second an ancestor of the parent is.
    for (const char* name : {"rides/level1.ride", "rides/deeper/level1.ride"}) {
        std::string error;
        EXPECT_FALSE(AtomicFile(dir / name).write(std::vector<std::uint8_t>{1, 2, 3}, &error)) << name;
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(error.rfind("cannot create the folder: ", 0), 0u) << error;
    }
    EXPECT_EQ(contents(dir / "rides"), "not a folder");
}

}  // namespace
}  // namespace mt
