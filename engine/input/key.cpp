/*
 * Translates between Key values and their names through one table, in both directions; lookup by
 * name ignores ASCII case, while the names handed out are lower case.
 */
#include "engine/input/key.h"

#include <array>

namespace mt {

namespace {
// A name's position here is its Key's numeric value, so the order must follow the enum's.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "none",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u",
    "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "up", "down", "left", "right",
    "space", "return", "escape", "backspace", "tab", "delete", "insert", "home", "end", "page up", "page down",
    "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "enter", "-", "=", ",", ".", "/",
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds only a, so b must already be lower case, as the table's names are.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != b[i]) return false;
    return true;
}
}  // namespace

std::string_view keyName(Key k) {
    auto i = static_cast<std::size_t>(k);
    return i < kNames.size() ? kNames[i] : kNames[0];
}

std::optional<Key> keyFromName(std::string_view name) {
    // Starts at 1, so "none" gives nullopt rather than Key::None.
    for (std::size_t i = 1; i < kNames.size(); ++i)
        if (sameName(name, kNames[i])) return static_cast<Key>(i);
    return std::nullopt;
}

}  // namespace mt
