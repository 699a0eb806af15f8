/*
 * Checks that a function is found by name in a library loaded at run time, that load reports a
 * missing library by returning false, and that asking for a symbol that cannot be had ends the
 * process with a message.
 */
#include "engine/core/lazy_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

mt::LazyLibrary libc{"libc.so.6"};

std::size_t lengthOf(const char* s) { return MT_LAZY_SYMBOL(libc, strlen)(s); }

}  // namespace

TEST(LazyLibrary, AFunctionIsFoundInItsLibraryWhereverItIsNamed) {
    EXPECT_EQ(lengthOf("moto"), 4u);
    EXPECT_EQ(lengthOf(""), 0u);
    // Its address is the library's own, the one a direct call would reach.
    EXPECT_EQ(&MT_LAZY_SYMBOL(libc, strlen), libc.symbol("strlen"));
}

TEST(LazyLibrary, ALibraryThatIsNotThereIsReportedByLoadAndEndsARunThatCallsIt) {
    mt::LazyLibrary missing{"libmototrial-missing.so.0"};
    EXPECT_FALSE(missing.load());
    EXPECT_NE(std::string(missing.error()).find("libmototrial-missing.so.0"), std::string::npos);
    // The exit happens in a child process, so the tests after it still run.
    EXPECT_EXIT(missing.symbol("anything"), ::testing::ExitedWithCode(1), "cannot load libmototrial-missing.so.0");
    EXPECT_EXIT(libc.symbol("no_such_function_here"), ::testing::ExitedWithCode(1),
                "libc.so.6 has no no_such_function_here");
}
