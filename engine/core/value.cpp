/*
 * Converts and prints the variant argument values. Both convertValue and valueToString ask
 * argKindOf for the held kind and then choose a case by it.
 */
#include "engine/core/value.h"

#include <cmath>
#include <cstdio>

namespace mt {

const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "none";
        case ArgKind::Bool: return "bool";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::String: return "string";
    }
    return "?";
}

// Relies on ArgKind listing its kinds in the same order as the alternatives of Value; reorder one
// and the other must follow.
ArgKind argKindOf(const Value& v) { return static_cast<ArgKind>(v.index()); }

// out is written only when the result is true. Bools and strings do not convert to other kinds,
// except that None drops whatever v holds.
bool convertValue(const Value& v, ArgKind kind, Value& out) {
    ArgKind have = argKindOf(v);
    if (kind == ArgKind::None) {
        out = std::monostate{};
        return true;
    }
    if (have == kind) {
        out = v;
        return true;
    }
    if (have == ArgKind::None) {
        switch (kind) {
            case ArgKind::Bool: out = false; return true;
            case ArgKind::Int: out = 0; return true;
            case ArgKind::Float: out = 0.0f; return true;
            case ArgKind::String: out = std::string(); return true;
            default: return false;
        }
    }
    if (have == ArgKind::Int && kind == ArgKind::Float) {
        out = static_cast<float>(std::get<int>(v));
        return true;
    }
    if (have == ArgKind::Float && kind == ArgKind::Int) {
        float f = std::get<float>(v);
        // A float with a fraction is refused rather than rounded: 2.5 fails, 3.0 gives 3.
        if (std::nearbyint(f) != f) return false;
        out = static_cast<int>(f);
        return true;
    }
    return false;
}

std::string valueToString(const Value& v) {
    switch (argKindOf(v)) {
        case ArgKind::None: return "";
        case ArgKind::Bool: return std::get<bool>(v) ? "true" : "false";
        case ArgKind::Int: return std::to_string(std::get<int>(v));
        case ArgKind::Float: {
            char buf[32];
            // Six significant digits: 0.5 prints as 0.5 and 1234567 as 1.23457e+06.
            std::snprintf(buf, sizeof buf, "%g", std::get<float>(v));
            return buf;
        }
        case ArgKind::String: return std::get<std::string>(v);
    }
    return "";
}

}  // namespace mt
