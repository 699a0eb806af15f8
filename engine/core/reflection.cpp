#include "engine/core/reflection.h"

namespace mt {

const FieldDesc* TypeDesc::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpDesc* TypeInfo::op(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        auto it = t->ops.find(n);
        if (it != t->ops.end()) return &it->second;
    }
    return nullptr;
}

const FieldDesc* TypeInfo::field(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (auto* f = t->record.field(n)) return f;
    return nullptr;
}

bool TypeInfo::is(std::string_view typeName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t->name == typeName) return true;
    return false;
}

Registry& Registry::global() {
    static Registry r;
    return r;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeDesc* Registry::builtin(FieldKind k) {
    auto& slot = builtins_[k];
    if (!slot) {
        slot = std::make_unique<TypeDesc>();
        slot->kind = k;
        static const char* names[] = {"bool", "int", "float", "string", "Vector2", "Vector3", "Vector4",
                                      "Quaternion", "Color", "LayerMask"};
        if (static_cast<int>(k) < 10) slot->name = names[static_cast<int>(k)];
        if (k == FieldKind::Value) slot->name = "Value";
    }
    return slot.get();
}

const TypeDesc* Registry::describedRecord(std::type_index t, const char* what) {
    auto it = descs_.find(t);
    if (it == descs_.end()) {
        std::fprintf(stderr, "field type %s (%s) is used before it is registered\n", t.name(), what);
        std::abort();
    }
    return it->second.get();
}

namespace detail {
const std::string& componentTypeNameForRef(std::type_index t, const char* fallback) {
    if (auto* info = Registry::global().find(t)) return info->name;
    static thread_local std::string s;
    s = fallback;
    return s;
}
}  // namespace detail

}  // namespace mt
