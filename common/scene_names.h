// The scenes the game loads by name or by position in the scene list.
#pragma once

#include <string_view>

#include "common/pref_keys.h"

namespace mt::scenename {

inline constexpr std::string_view mainMenu = "MainMenu";
inline constexpr std::string_view levelSelection = "LevelSelection";

// Positions in the scene list: the start scene with the start canvas comes first, then the scene
// the start button loads.
inline constexpr int startScenePosition = 0;
inline constexpr int firstGameScenePosition = 1;

// A level's scene is named like its level key ("level1" … "level10").
inline std::string_view level(int n) { return prefkey::levelKey(n); }

}  // namespace mt::scenename
