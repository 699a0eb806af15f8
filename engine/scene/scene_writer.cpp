/*
 * Writes live objects as the JSON that the scene parser reads. writeScene picks the roots of one
 * scene, write wraps them in "objects", and writeObject recurses through the children, calling
 * writeField for each registered field. Objects are written out in full, without any link to a
 * prefab they may have come from. Settings at their usual value, such as the tag "Untagged" or
 * layer 0, are left out, so a reader has to assume the same defaults.
 */
#include "engine/scene/scene_writer.h"

#include <charconv>
#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace mt {

namespace {

// The shortest decimal that reads back as the same float: 0.1f is written 0.1, not
// 0.10000000149011612.
Json number(float f) {
    // The shortest form of a float fits with room to spare for the terminator, which to_chars does
    // not write and strtod needs.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

Json numbers(std::initializer_list<float> fs) {
    Json a = Json::array();
    for (float f : fs) a.push_back(number(f));
    return a;
}

// The scalar w goes last, so a quaternion without rotation is written [0, 0, 0, 1].
Json quat(const Quat& q) { return numbers({q.x, q.y, q.z, q.w}); }

}  // namespace

// p must point to a value of exactly the type t describes, as the casts check nothing. Arrays and
// records call this again for their parts, so they can nest.
Json SceneWriter::writeField(const TypeDesc& t, const void* p) const {
    switch (t.kind) {
        case FieldKind::Bool: return *static_cast<const bool*>(p);
        case FieldKind::Int: return *static_cast<const int*>(p);
        case FieldKind::Float: return number(*static_cast<const float*>(p));
        case FieldKind::String: return *static_cast<const std::string*>(p);
        case FieldKind::Vec2: {
            auto& v = *static_cast<const Vec2*>(p);
            return numbers({v.x, v.y});
        }
        case FieldKind::Vec3: {
            auto& v = *static_cast<const Vec3*>(p);
            return numbers({v.x, v.y, v.z});
        }
        case FieldKind::Vec4: {
            auto& v = *static_cast<const Vec4*>(p);
            return numbers({v.x, v.y, v.z, v.w});
        }
        case FieldKind::Quat: return quat(*static_cast<const Quat*>(p));
        case FieldKind::Color: {
            auto& c = *static_cast<const Color*>(p);
            return numbers({c.r, c.g, c.b, c.a});
        }
        case FieldKind::LayerMask: {
            std::uint32_t bits = static_cast<const LayerMask*>(p)->bits;
            Json names = Json::array();
            for (int i = 0; i < LayerTable::kCount; ++i) {
                if (!((bits >> i) & 1u)) continue;
                // A single unnamed layer turns the whole mask into a number, because a list of
                // names would lose that bit. With bits 0 and 3 set and no name for layer 3, the
                // result is 9. An empty mask gives an empty list.
                if (layers_.name(i).empty()) return bits;
                names.push_back(layers_.name(i));
            }
            return names;
        }
        case FieldKind::Enum: {
            int v = t.getEnum(p);
            // The first name with this value is used; a value without a name is kept as a number.
            for (auto& [name, value] : t.enumValues)
                if (value == v) return name;
            return v;
        }
        case FieldKind::Array: {
            Json a = Json::array();
            // The accessors take a non-const pointer, but the array is only read here.
            void* arr = const_cast<void*>(p);
            for (std::size_t i = 0, n = t.arraySize(p); i < n; ++i) a.push_back(writeField(*t.element, t.arrayAt(arr, i)));
            return a;
        }
        case FieldKind::Record: {
            Json o = Json::object();
            for (const FieldDesc& f : t.fields) o[f.name] = writeField(*f.type, f.access(const_cast<void*>(p)));
            return o;
        }
        case FieldKind::ObjectRef: {
            // An empty reference becomes JSON null.
            auto* o = static_cast<GameObject*>(t.getRef(p));
            return o ? Json(o->path()) : Json();
        }
        case FieldKind::ComponentRef: {
            auto* c = static_cast<Component*>(t.getRef(p));
            if (!c) return Json();
            // The plain path when loading it back picks this very component.
            for (auto& other : c->gameObject().components()) {
                // Looks at the first live component the field accepts. If it is c, the path alone
                // is enough; if c comes second, the type name has to be added. A component without
                // a type name cannot be named that way, so it gets the plain path regardless.
                if (other->destroyed() || !t.acceptsRef(other.get())) continue;
                if (other.get() == c || c->typeName().empty()) return c->gameObject().path();
                break;
            }
            return Json{{"path", c->gameObject().path()}, {"component", c->typeName()}};
        }
        case FieldKind::Resource: {
            std::string name = t.getResourceName(p);
            return name.empty() ? Json() : Json(name);
        }
        case FieldKind::Value: {
            const Value& v = *static_cast<const Value*>(p);
            // The kind tells which alternative the variant holds, so each std::get asks for the
            // one that is there.
            switch (argKindOf(v)) {
                case ArgKind::None: return Json();
                case ArgKind::Bool: return std::get<bool>(v);
                case ArgKind::Int: return std::get<int>(v);
                case ArgKind::Float: return number(std::get<float>(v));
                case ArgKind::String: return std::get<std::string>(v);
            }
            return Json();
        }
    }
    return Json();
}

Json SceneWriter::writeObject(const GameObject& o) const {
    Json j = Json::object();
    j["name"] = o.name();
    if (o.tag() != "Untagged") j["tag"] = o.tag();
    if (o.layer() != 0) {
        const std::string& ln = layers_.name(o.layer());
        // A layer without a name is written as its number, which applyNodeKey in the parser
        // accepts too.
        j["layer"] = ln.empty() ? Json(o.layer()) : Json(ln);
    }
    if (!o.activeSelf()) j["active"] = false;
    const Transform& t = o.transform();
    Json tr = Json::object();
    if (t.localPosition() != Vec3(0)) tr["position"] = numbers({t.localPosition().x, t.localPosition().y, t.localPosition().z});
    if (t.localRotation() != Quat(1, 0, 0, 0)) tr["rotation"] = quat(t.localRotation());
    if (t.localScale() != Vec3(1)) tr["scale"] = numbers({t.localScale().x, t.localScale().y, t.localScale().z});
    if (!tr.empty()) j["transform"] = std::move(tr);
    Json comps = Json::array();
    for (auto& c : o.components()) {
        const TypeInfo* info = c->typeInfo();
        // The transform has its own key above, and the parser refuses it as a component, just as
        // it refuses types without a factory.
        if (c.get() == &o.transform() || c->destroyed() || !info || !info->factory) continue;
        Json cj = Json::object();
        cj["type"] = info->name;
        if (!c->enabled()) cj["enabled"] = false;
        std::vector<const TypeInfo*> chain;
        // Inserting at the front puts the base first: for C derived from B derived from A the
        // chain is A, B, C. If two types register the same field name, the more derived one is
        // written last and wins.
        for (const TypeInfo* ti = info; ti; ti = ti->base) chain.insert(chain.begin(), ti);
        Json fields = Json::object();
        void* owner = c.get();
        for (const TypeInfo* ti : chain)
            for (const FieldDesc& f : ti->record.fields) fields[f.name] = writeField(*f.type, f.access(owner));
        if (!fields.empty()) cj["fields"] = std::move(fields);
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    Json children = Json::array();
    // A destroyed child is left out together with everything below it.
    for (Transform* c : t.children())
        if (!c->gameObject().destroyed()) children.push_back(writeObject(c->gameObject()));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

Json SceneWriter::write(const std::vector<GameObject*>& roots) const {
    Json objects = Json::array();
    // Each root is dereferenced unchecked, so the list must not contain null.
    for (GameObject* r : roots) objects.push_back(writeObject(*r));
    return Json{{"objects", std::move(objects)}};
}

Json SceneWriter::writeScene(const World& world, int scene) const {
    std::vector<GameObject*> roots;
    // Keeps the order the world has its roots in.
    for (GameObject* r : world.roots())
        if (r->scene() == scene) roots.push_back(r);
    return write(roots);
}

}  // namespace mt
