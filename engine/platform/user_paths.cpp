/*
 * Resolves where the player's files live, trying the environment before the password database and
 * creating the folder on the way. An empty path means failure and is handed up from function to
 * function.
 */
#include "engine/platform/user_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace mt {

namespace {

std::filesystem::path homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}

}  // namespace

std::filesystem::path userDataDir() {
    std::filesystem::path base;
    // Relative values are to be ignored, so a stray setting cannot point the data at the cwd.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        std::filesystem::path home = homeDir();
        if (home.empty()) return {};
        base = home / ".local" / "share";
    }
    std::filesystem::path dir = base / "mototrial";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) return {};
    return dir;
}

std::filesystem::path defaultPrefsPath() {
    std::filesystem::path dir = userDataDir();
    // Joining onto an empty path would give the relative path "prefs.db" in the working directory,
    // so empty is returned as it is.
    return dir.empty() ? dir : dir / "prefs.db";
}

}  // namespace mt
