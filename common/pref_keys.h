// The preference keys the game stores, exactly as they are written to the preference store.
#pragma once

#include <string_view>

namespace mt::prefkey {

inline constexpr std::string_view controlMode = "ControlMode";          // int: 2 handle, 3 tilt
inline constexpr std::string_view musicStatus = "MusicStatus";          // "ON" / "OFF"
inline constexpr std::string_view soundStatus = "SoundStatus";          // "ON" / "OFF"
inline constexpr std::string_view vibrationStatus = "VibrationStatus";  // "ON" / "OFF"
inline constexpr std::string_view bgmType = "BGM_TYPE";                 // int: 1 music on, 0 off
inline constexpr std::string_view bgmVolumeType = "BGM_VOLUME_TYPE";    // int: 0 … 10

// Keys of the game's own beyond the original set.
inline constexpr std::string_view tiltSensitivity = "TiltSensitivity";  // float: 0.25 … 4, 1 by default
inline constexpr std::string_view ghostRide = "GhostRide";  // int: 1 the best ride's ghost rides along (default), 0 not

// The two values of the status keys.
inline constexpr std::string_view on = "ON";
inline constexpr std::string_view off = "OFF";

// What the music keys read as before the music settings have ever been stored.
inline constexpr int bgmTypeDefault = 1;
inline constexpr int bgmVolumeTypeDefault = 6;

// Levels: "level1" … "level10" name both the level's scene and its unlock state (0 locked, 1 open).
inline constexpr int levelCount = 10;

// "level<n>" for n in 1 … levelCount, "" otherwise. The view refers to static storage.
std::string_view levelKey(int n);
// The n of a level key, 0 for anything else.
int levelNumber(std::string_view key);

}  // namespace mt::prefkey
