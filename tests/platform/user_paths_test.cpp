/*
 * Checks where the user's data folder lands for different values of XDG_DATA_HOME, and what comes
 * back when no folder can be made. HOME and XDG_DATA_HOME are pointed into a temporary folder by
 * scoped guards. The guards are declared after that folder, so they restore the environment before
 * it is removed.
 */
#include "engine/platform/user_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/platform/temp_dir.h"

using namespace mt;

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // Copied before the change, because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Empty means the variable was not set at all, which differs from set to an empty string.
    std::optional<std::string> old_;
};

}  // namespace

TEST(UserPaths, DataFolderFollowsXdgAndIsCreated) {
    test::TempDir dir;
    const std::string home = (dir / "home").string();
    const std::string xdg = (dir / "xdg").string();
    EnvVar h("HOME", home.c_str());
    struct Case {
        const char* xdg;
        std::filesystem::path expected;
    } cases[] = {
        {xdg.c_str(), dir / "xdg/mototrial"},
        {nullptr, dir / "home/.local/share/mototrial"},
        {"", dir / "home/.local/share/mototrial"},
        {"relative/data", dir / "home/.local/share/mototrial"},  // relative values are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        EnvVar x("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(userDataDir(), c.expected);
        // The last three cases share one folder, so the unset case is the one that shows it being
        // created.
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
        EXPECT_EQ(defaultPrefsPath(), c.expected / "prefs.db");
    }
}

TEST(UserPaths, UnusableFolderGivesAnEmptyPath) {
    test::TempDir dir;
    const std::filesystem::path blocker = dir / "file";
    { std::FILE* f = std::fopen(blocker.c_str(), "w"); std::fclose(f); }
    EnvVar x("XDG_DATA_HOME", blocker.c_str());  // a file where the folder should go
    EXPECT_TRUE(userDataDir().empty());
    EXPECT_TRUE(defaultPrefsPath().empty());
}
