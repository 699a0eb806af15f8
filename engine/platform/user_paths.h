// Where the game keeps the player's data on this machine.
#pragma once

#include <filesystem>

namespace mt {

// The game's folder under the user's data directory: $XDG_DATA_HOME/mototrial, or
// ~/.local/share/mototrial when XDG_DATA_HOME is unset or not absolute. Created on demand;
// empty when there is no home to put it in or it cannot be created.
std::filesystem::path userDataDir();

// The preference file inside userDataDir(); empty when that folder is unavailable.
std::filesystem::path defaultPrefsPath();

}  // namespace mt
