// Keyboard keys and their names as the game writes them ("page up", "left shift", "a", "escape").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mt {

enum class Key : std::uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Up, Down, Left, Right,
    Space, Return, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    KeypadEnter, Minus, Equals, Comma, Period, Slash,
    Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// The key's name: letters and digits as themselves, "up", "space", "return", "page up", "f11"…
std::string_view keyName(Key k);
// Case-insensitive; nullopt for a name no key has.
std::optional<Key> keyFromName(std::string_view name);

}  // namespace mt
