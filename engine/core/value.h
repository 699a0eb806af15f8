// The one argument an operation reached by name can take: none, a bool, an int, a float or a string.
#pragma once

#include <string>
#include <variant>

namespace mt {

using Value = std::variant<std::monostate, bool, int, float, std::string>;

enum class ArgKind { None, Bool, Int, Float, String };

const char* argKindName(ArgKind k);
ArgKind argKindOf(const Value& v);
// Converts v for an operation taking `kind`; int and float convert into each other, a missing
// value becomes the kind's zero. Returns false when the value cannot be used.
bool convertValue(const Value& v, ArgKind kind, Value& out);
std::string valueToString(const Value& v);

}  // namespace mt
