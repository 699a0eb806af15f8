/*
 * Turns JSON into typed fields by walking a TypeDesc and the value side by side, recursing through
 * arrays and records. check() has to run over a value before apply() does, because apply() indexes
 * and converts without testing shapes again. Each pass has its own constructor: checking uses
 * layers_ and scope_, applying uses objects_ and resources_, and the other pair stays null. Both
 * passes share one path string that grows on the way down and is cut back after each element, and
 * the first misfit ends the walk with a FieldError.
 */
#include "engine/scene/field_reader.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/scene/resource_store.h"

namespace mt {

// Keeps messages short: a dump of more than 40 bytes is cut to its first 37 plus "...", which
// makes 40 again.
std::string describeJson(const Json& v) {
    std::string s = v.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

namespace {

// Neither overload returns, so a case in check() may end in fail() without a return and still not
// run into the next case.
[[noreturn]] void fail(const std::string& path, const std::string& what) { throw FieldError(path, what); }
[[noreturn]] void fail(const std::string& path, const std::string& expected, const Json& got) {
    throw FieldError(path, "expected " + expected + ", got " + describeJson(got));
}

// A number a float field can hold: the engine computes in floats, and an infinity read from a
// scene would spread through everything it touches.
bool floatNumber(const Json& e) {
    // The test comes after the cast: 1e39 is finite as a double but becomes infinite as a float.
    return e.is_number() && std::isfinite(static_cast<float>(e.get<double>()));
}

// True only for an array of exactly n numbers that each fit a float. check() tries several lengths
// in turn with it, so it reports a mismatch by its result and does not throw.
bool numbers(const Json& v, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (auto& e : v)
        if (!floatNumber(e)) return false;
    return true;
}

// Accepts a whole number in lo to hi however the JSON stores it, so 3 and 3.0 both give 3 while
// 3.5 is refused. `hi` must not be negative, since the unsigned branch casts it. Use `out` only
// when the result is true; the signed branch writes it before testing the range.
bool integral(const Json& v, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    // Unsigned comes first because is_number_integer() is true for unsigned values too, and one
    // above the int64 range would turn negative in the signed branch.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) return false;
        out = static_cast<std::int64_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        out = v.get<std::int64_t>();
        return out >= lo && out <= hi;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // A NaN differs from itself, so the first comparison refuses it. The range is tested
        // before the cast because converting a double that does not fit an integer is undefined.
        if (std::nearbyint(d) != d || d < static_cast<double>(lo) || d > static_cast<double>(hi)) return false;
        out = static_cast<std::int64_t>(d);
        return true;
    }
    return false;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Rewrites "#rrggbb" or "#rrggbbaa" as four floats from 0 to 1. `out` is written only on success,
// so the caller can still quote the original text in its error.
bool parseHexColour(const std::string& s, Json& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {0, 0, 0, 1};
    // Seven characters give i = 0 to 2 and leave alpha at its preset 1; nine also give i = 3.
    // "#ff8000" becomes 255/255 = 1, 128/255 = about 0.502, 0 and alpha 1.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        int hi = hexDigit(s[1 + i * 2]), lo = hexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Json::array({c[0], c[1], c[2], c[3]});
    return true;
}

float f(const Json& v) { return static_cast<float>(v.get<double>()); }

// The int cast loses nothing for a checked value, because check() limits whole numbers in a Value
// field to the int range. Null, like a list or an object, becomes the empty monostate.
Value toValue(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return static_cast<int>(v.get<std::int64_t>());
    if (v.is_number_float()) return f(v);
    if (v.is_string()) return v.get<std::string>();
    return std::monostate{};
}

void appendIndex(std::string& path, std::size_t i) {
    path += '[';
    path += std::to_string(i);
    path += ']';
}

constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

}  // namespace

// Rewrites `v` in place as it validates. Run it once per value: a reference that has become a
// "$node" object is refused on a second run, because checkRef() does not accept that key. When it
// throws, `path` stays extended to the culprit, so a caller that catches the error and goes on
// must reset it.
void FieldReader::check(const TypeDesc& t, Json& v, std::string& path) const {
    std::int64_t n = 0;
    switch (t.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) fail(path, "true or false", v);
            return;
        case FieldKind::Int:
            if (!integral(v, kIntMin, kIntMax, n)) fail(path, "a whole number", v);
            // Stores the integer form, so a value written as 3.0 is 3 from here on.
            v = n;
            return;
        case FieldKind::Float:
            if (!v.is_number()) fail(path, "a number", v);
            if (!floatNumber(v)) fail(path, "a number within the range of a float", v);
            return;
        case FieldKind::String:
            if (!v.is_string()) fail(path, "a string", v);
            return;
        case FieldKind::Vec2:
            if (!numbers(v, 2)) fail(path, "[x, y]", v);
            return;
        case FieldKind::Vec3:
            if (!numbers(v, 3)) fail(path, "[x, y, z]", v);
            return;
        case FieldKind::Vec4:
            if (!numbers(v, 4)) fail(path, "[x, y, z, w]", v);
            return;
        case FieldKind::Quat:
            // Three numbers are Euler angles and are stored as a quaternion in the order x, y, z,
            // w, so apply() meets only the four-number form.
            if (numbers(v, 3)) {
                Quat q = euler(f(v[0]), f(v[1]), f(v[2]));
                v = Json::array({q.x, q.y, q.z, q.w});
            } else if (!numbers(v, 4)) {
                fail(path, "Euler angles [x, y, z] or a quaternion [x, y, z, w]", v);
            } else if (f(v[0]) * f(v[0]) + f(v[1]) * f(v[1]) + f(v[2]) * f(v[2]) + f(v[3]) * f(v[3]) < 1e-12f) {
                fail(path, "a quaternion of non-zero length", v);
            }
            return;
        case FieldKind::Color:
            if (v.is_string()) {
                Json c;
                if (!parseHexColour(v.get<std::string>(), c)) fail(path, "a colour \"#rrggbb\" or \"#rrggbbaa\"", v);
                v = std::move(c);
            } else if (numbers(v, 3)) {
                // Without an alpha the colour is opaque; apply() reads four elements in each case.
                v.push_back(1.0);
            } else if (!numbers(v, 4)) {
                fail(path, "a colour [r, g, b, a] or \"#rrggbbaa\"", v);
            }
            return;
        case FieldKind::LayerMask:
            if (v.is_array()) {
                // The names are collected into one number: layers with index 0 and 3 give 1 | 8 =
                // 9, and an empty list gives 0. `v` is replaced only after the loop, which still
                // iterates over it.
                std::uint32_t bits = 0;
                for (auto& e : v) {
                    int layer = e.is_string() ? layers_->index(e.get<std::string>()) : -1;
                    if (layer < 0) fail(path, "a layer name", e);
                    bits |= 1u << layer;
                }
                v = bits;
            } else if (!integral(v, 0, 0xffffffffLL, n)) {
                fail(path, "a list of layer names or a number", v);
            } else {
                v = n;
            }
            return;
        case FieldKind::Enum:
            if (v.is_string()) {
                for (auto& [name, value] : t.enumValues)
                    if (name == v.get_ref<const std::string&>()) {
                        v = value;
                        return;
                    }
            } else if (integral(v, kIntMin, kIntMax, n)) {
                for (auto& [name, value] : t.enumValues)
                    if (value == n) {
                        v = n;
                        return;
                    }
            }
            fail(path, "a name of " + t.name, v);
        case FieldKind::Array: {
            if (!v.is_array()) fail(path, "a list", v);
            std::size_t len = path.size();
            for (std::size_t i = 0; i < v.size(); ++i) {
                appendIndex(path, i);
                check(*t.element, v[i], path);
                path.resize(len);
            }
            return;
        }
        case FieldKind::Record: {
            if (!v.is_object()) fail(path, "an object with the fields of " + t.name, v);
            std::size_t len = path.size();
            for (auto it = v.begin(); it != v.end(); ++it) {
                const FieldDesc* fd = t.field(it.key());
                // The key is added before the lookup is judged, so the error for an unknown field
                // names that field too. The dot is left out at the top level: "setting", then
                // "setting.wheels".
                path += (path.empty() ? "" : ".") + it.key();
                if (!fd) fail(path, t.name + " has no field \"" + it.key() + "\"");
                check(*fd->type, it.value(), path);
                path.resize(len);
            }
            // Must follow the loop, because checkBinding() reads the "$node" index that checking
            // the target has written.
            if (t.name == "Binding") checkBinding(v, path);
            return;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            checkRef(t, v, path);
            return;
        case FieldKind::Resource:
            if (!v.is_null() && !v.is_string()) fail(path, "a resource name", v);
            return;
        case FieldKind::Value:
            // A Value field has no type of its own to convert to, so its JSON type decides what it
            // holds. Lists and objects are refused, and numbers must fit an int or a float as
            // toValue() will cast them.
            if (!v.is_null() && !v.is_boolean() && !v.is_string() && !v.is_number()) fail(path, "a plain value", v);
            if (v.is_number_integer() && !integral(v, kIntMin, kIntMax, n)) fail(path, "a value in int range", v);
            if (v.is_number_float() && !floatNumber(v)) fail(path, "a number within the range of a float", v);
            return;
    }
}

// Resolves a reference to a node index and checks that the node can satisfy it. Null is a valid,
// unset reference. The object form may name a component only when the field is a ComponentRef;
// another key, or a value that is not a string, is an error.
void FieldReader::checkRef(const TypeDesc& t, Json& v, const std::string& path) const {
    if (v.is_null()) return;
    std::string target, component;
    if (v.is_string()) {
        target = v.get<std::string>();
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() == "path" && it.value().is_string())
                target = it.value().get<std::string>();
            else if (it.key() == "component" && it.value().is_string() && t.kind == FieldKind::ComponentRef)
                component = it.value().get<std::string>();
            else
                fail(path, "a reference \"/Path\" or {\"path\": \"/Path\", \"component\": \"Type\"}", v);
        }
        if (target.empty()) fail(path, "a reference with a \"path\"", v);
    } else {
        fail(path, "a reference to an object by its path", v);
    }
    if (!scope_) fail(path, "references to objects are not allowed in this file");
    int id = scope_->find(target);
    if (id < 0) fail(path, "dangling reference \"" + target + "\": no such object in this file");
    if (t.kind == FieldKind::ComponentRef) {
        const Registry& reg = Registry::global();
        if (!component.empty()) {
            const TypeInfo* ci = reg.find(component);
            if (!ci) fail(path, "unknown component type \"" + component + "\"");
            // The comparison is made only when the field's own type is registered.
            if (reg.find(t.name) && !ci->is(t.name)) fail(path, component + " is not a " + t.name);
        }
        // A named component is the stricter demand and replaces the field's type in the search.
        // Since is() does the matching, a component of a derived type satisfies it as well.
        const std::string& need = component.empty() ? t.name : component;
        // Every object has a transform; other types must be among the object's components. A
        // reference type that was not registered when the field was is checked when it is set.
        if (need != "Transform" && reg.find(need)) {
            bool found = false;
            for (auto& c : scope_->node(id).components) found = found || c.type->is(need);
            if (!found) fail(path, "\"" + target + "\" has no " + need + " component");
        }
    }
    // Written last, so the messages above can still quote the value from the file. A path that
    // resolves to node 5 becomes {"$node": 5}, and a named component is kept for apply() to narrow
    // its choice.
    Json r = {{"$node", id}};
    if (!component.empty()) r["component"] = component;
    v = std::move(r);
}

// Matches the operation against the target's components as described in the file. At least one
// must have it, and each one that has it must be able to take the argument; without an "argument"
// the empty value is tested.
void FieldReader::checkBinding(Json& v, const std::string& path) const {
    auto target = v.find("target");
    if (target == v.end() || target->is_null()) fail(path, "a binding needs a \"target\"");
    auto op = v.find("operation");
    if (op == v.end() || op->get_ref<const std::string&>().empty()) fail(path, "a binding needs an \"operation\"");
    const std::string& opName = op->get_ref<const std::string&>();
    int id = (*target)["$node"].get<int>();
    Value arg;
    if (auto a = v.find("argument"); a != v.end()) arg = toValue(*a);
    bool any = false;
    for (auto& c : scope_->node(id).components) {
        const OpDesc* d = c.type->op(opName);
        if (!d) continue;
        any = true;
        Value converted;
        // The conversion is only a trial: `converted` is dropped and the JSON keeps the argument
        // as written.
        if (!convertValue(arg, d->arg, converted))
            fail(path, c.type->name + "." + opName + " takes " + argKindName(d->arg) + ", not " +
                           argKindName(argKindOf(arg)) + " " + valueToString(arg));
    }
    if (!any) fail(path, "\"" + scope_->pathOf(id) + "\" has no component with the operation \"" + opName + "\"");
}

// Needs a value that check() has accepted, and a `dst` that points to a live field of exactly the
// type `t` describes, because the void pointer is cast without a test.
void FieldReader::apply(const TypeDesc& t, const Json& v, void* dst, std::string& path) const {
    switch (t.kind) {
        case FieldKind::Bool: *static_cast<bool*>(dst) = v.get<bool>(); return;
        case FieldKind::Int: *static_cast<int*>(dst) = static_cast<int>(v.get<std::int64_t>()); return;
        case FieldKind::Float: *static_cast<float*>(dst) = f(v); return;
        case FieldKind::String: *static_cast<std::string*>(dst) = v.get<std::string>(); return;
        case FieldKind::Vec2: *static_cast<Vec2*>(dst) = Vec2(f(v[0]), f(v[1])); return;
        case FieldKind::Vec3: *static_cast<Vec3*>(dst) = Vec3(f(v[0]), f(v[1]), f(v[2])); return;
        case FieldKind::Vec4: *static_cast<Vec4*>(dst) = Vec4(f(v[0]), f(v[1]), f(v[2]), f(v[3])); return;
        // Quat's constructor takes w first while the JSON holds it last, so [0, 0, 0, 1] becomes
        // Quat(1, 0, 0, 0), the identity.
        case FieldKind::Quat: *static_cast<Quat*>(dst) = glm::normalize(Quat(f(v[3]), f(v[0]), f(v[1]), f(v[2]))); return;
        case FieldKind::Color: *static_cast<Color*>(dst) = Color(f(v[0]), f(v[1]), f(v[2]), f(v[3])); return;
        case FieldKind::LayerMask:
            // Read as 64 bits because a mask with its top bit set does not fit an int.
            static_cast<LayerMask*>(dst)->bits = static_cast<std::uint32_t>(v.get<std::int64_t>());
            return;
        case FieldKind::Enum: t.setEnum(dst, static_cast<int>(v.get<std::int64_t>())); return;
        case FieldKind::Array: {
            // A list replaces the whole array: elements start from their defaults.
            t.arrayResize(dst, 0);
            t.arrayResize(dst, v.size());
            std::size_t len = path.size();
            for (std::size_t i = 0; i < v.size(); ++i) {
                appendIndex(path, i);
                apply(*t.element, v[i], t.arrayAt(dst, i), path);
                path.resize(len);
            }
            return;
        }
        case FieldKind::Record: {
            // Only the fields written are set: an override of a record changes just those.
            std::size_t len = path.size();
            for (auto it = v.begin(); it != v.end(); ++it) {
                const FieldDesc* fd = t.field(it.key());
                path += (path.empty() ? "" : ".") + it.key();
                // `fd` is used without a null test because check() has refused unknown field
                // names.
                apply(*fd->type, it.value(), fd->access(dst), path);
                path.resize(len);
            }
            return;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            if (v.is_null()) {
                t.setRef(dst, nullptr);
                return;
            }
            // The index counts nodes as the scope did while checking, so objects_ must hold the
            // objects in the same order.
            GameObject* o = (*objects_)[v["$node"].get<std::size_t>()];
            if (t.kind == FieldKind::ObjectRef) {
                t.setRef(dst, o);
                return;
            }
            std::string component = v.contains("component") ? v["component"].get<std::string>() : std::string();
            // The first live component that the field accepts wins, in the object's component
            // order; a component name in the reference narrows the choice further. This can still
            // fail after a successful check(), which skips the component test for types missing
            // from the registry.
            for (auto& c : o->components()) {
                if (c->destroyed() || !t.acceptsRef(c.get())) continue;
                if (!component.empty() && !(c->typeInfo() && c->typeInfo()->is(component))) continue;
                t.setRef(dst, c.get());
                return;
            }
            fail(path, "\"" + o->path() + "\" has no " + (component.empty() ? t.name : component) +
                           " component of the field's type");
        }
        case FieldKind::Resource: {
            std::string name = v.is_string() ? v.get<std::string>() : std::string();
            // Null and an empty name both clear the field, and neither needs a resource store.
            if (name.empty()) {
                t.setResource(dst, "", nullptr);
                return;
            }
            if (!resources_) fail(path, "no resource service to load \"" + name + "\"");
            std::string error;
            std::shared_ptr<void> p = resources_->load(t.name, name, error);
            if (!p) fail(path, error);
            // The name is stored along with the pointer, and the copying of objects later reads it
            // back to find the same resource.
            t.setResource(dst, name, std::move(p));
            return;
        }
        case FieldKind::Value: *static_cast<Value*>(dst) = toValue(v); return;
    }
}

}  // namespace mt
