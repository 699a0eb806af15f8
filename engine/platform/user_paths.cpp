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

// $<variable>/mototrial, or <home>/<fallback>/mototrial when the variable is unset or not absolute.
std::filesystem::path gameFolder(const char* variable, const std::filesystem::path& fallback) {
    std::filesystem::path base;
    // Relative values are to be ignored, so a stray setting cannot point the data at the cwd.
    if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        std::filesystem::path home = homeDir();
        if (home.empty()) return {};
        base = home / fallback;
    }
    std::filesystem::path dir = base / "mototrial";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) return {};
    return dir;
}

}  // namespace

std::filesystem::path userDataDir() { return gameFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share"); }

std::filesystem::path userCacheDir() { return gameFolder("XDG_CACHE_HOME", ".cache"); }

std::filesystem::path defaultPrefsPath() {
    std::filesystem::path dir = userDataDir();
    return dir.empty() ? dir : dir / "prefs.db";
}

}  // namespace mt
