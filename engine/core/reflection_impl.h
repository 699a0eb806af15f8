// Template parts of the registry; included by reflection.h.
#pragma once

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace mt {

template <class F>
const TypeDesc* Registry::desc() {
    using D = std::remove_cvref_t<F>;
    if constexpr (std::is_same_v<D, bool>) return builtin(FieldKind::Bool);
    else if constexpr (std::is_same_v<D, int>) return builtin(FieldKind::Int);
    else if constexpr (std::is_same_v<D, float>) return builtin(FieldKind::Float);
    else if constexpr (std::is_same_v<D, std::string>) return builtin(FieldKind::String);
    else if constexpr (std::is_same_v<D, Vec2>) return builtin(FieldKind::Vec2);
    else if constexpr (std::is_same_v<D, Vec3>) return builtin(FieldKind::Vec3);
    else if constexpr (std::is_same_v<D, Vec4>) return builtin(FieldKind::Vec4);
    else if constexpr (std::is_same_v<D, Quat>) return builtin(FieldKind::Quat);
    else if constexpr (std::is_same_v<D, Color>) return builtin(FieldKind::Color);
    else if constexpr (std::is_same_v<D, LayerMask>) return builtin(FieldKind::LayerMask);
    else if constexpr (std::is_same_v<D, mt::Value>) return builtin(FieldKind::Value);
    else if constexpr (std::is_enum_v<D>) return describedRecord(typeid(D), "enum");
    else if constexpr (detail::IsVector<D>::value) {
        auto& slot = descs_[typeid(D)];
        if (!slot) {
            using E = typename detail::IsVector<D>::Elem;
            auto d = std::make_unique<TypeDesc>();
            d->kind = FieldKind::Array;
            d->element = desc<E>();
            d->name = d->element->name;
            d->arraySize = [](const void* v) { return static_cast<const D*>(v)->size(); };
            d->arrayResize = [](void* v, std::size_t n) { static_cast<D*>(v)->resize(n); };
            d->arrayAt = [](void* v, std::size_t i) -> void* { return &(*static_cast<D*>(v))[i]; };
            slot = std::move(d);
        }
        return slot.get();
    } else if constexpr (detail::IsRef<D>::value) {
        auto& slot = descs_[typeid(D)];
        if (!slot) {
            using T = typename detail::IsRef<D>::Target;
            auto d = std::make_unique<TypeDesc>();
            if constexpr (std::is_same_v<T, GameObject>) {
                d->kind = FieldKind::ObjectRef;
                d->name = "GameObject";
            } else {
                d->kind = FieldKind::ComponentRef;
                d->name = detail::componentTypeNameForRef(typeid(T), typeid(T).name());
            }
            d->acceptsRef = [](Object* o) { return dynamic_cast<T*>(o) != nullptr; };
            d->setRef = [](void* f, Object* o) { *static_cast<D*>(f) = dynamic_cast<T*>(o); };
            d->getRef = [](const void* f) -> Object* { return static_cast<const D*>(f)->get(); };
            slot = std::move(d);
        }
        return slot.get();
    } else if constexpr (detail::IsRes<D>::value) {
        auto& slot = descs_[typeid(D)];
        if (!slot) {
            using T = typename detail::IsRes<D>::Target;
            static_assert(NamedResource<T>, "a resource type names itself with kResourceType");
            auto d = std::make_unique<TypeDesc>();
            d->kind = FieldKind::Resource;
            d->name = T::kResourceType;
            d->setResource = [](void* f, std::string n, std::shared_ptr<void> p) {
                auto* r = static_cast<D*>(f);
                r->name = std::move(n);
                r->ptr = std::static_pointer_cast<T>(p);
            };
            d->getResourceName = [](const void* f) { return static_cast<const D*>(f)->name; };
            slot = std::move(d);
        }
        return slot.get();
    } else {
        return describedRecord(typeid(D), "record");
    }
}

template <class T>
template <class F>
RecordBuilder<T>& RecordBuilder<T>::field(std::string name, F T::*member) {
    FieldDesc f;
    f.name = std::move(name);
    f.type = reg_.template desc<F>();
    f.access = [member](void* owner) -> void* { return &(static_cast<T*>(owner)->*member); };
    desc_.fields.push_back(std::move(f));
    return *this;
}

template <class T>
ComponentBuilder<T>& ComponentBuilder<T>::op(std::string name, void (T::*fn)()) {
    OpDesc d;
    d.name = name;
    d.arg = ArgKind::None;
    d.call = [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); };
    info_.ops[std::move(name)] = std::move(d);
    return *this;
}

template <class T>
template <class A>
ComponentBuilder<T>& ComponentBuilder<T>::op(std::string name, void (T::*fn)(A)) {
    using D = std::remove_cvref_t<A>;
    OpDesc d;
    d.name = name;
    d.arg = detail::argKind<A>();
    d.call = [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(std::get<D>(v)); };
    info_.ops[std::move(name)] = std::move(d);
    return *this;
}

template <class T>
ComponentBuilder<T>& ComponentBuilder<T>::hostAnswer(std::string name, void (T::*fn)()) {
    op(name, fn);
    info_.ops[name].hostAnswer = true;
    return *this;
}

template <class T>
template <class A>
ComponentBuilder<T>& ComponentBuilder<T>::hostAnswer(std::string name, void (T::*fn)(A)) {
    op(name, fn);
    info_.ops[name].hostAnswer = true;
    return *this;
}

template <class T>
template <class B>
ComponentBuilder<T>& ComponentBuilder<T>::base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base = this->reg_.template find<B>();
    assert(info_.base && "register the base type first");
    return *this;
}

template <class T>
ComponentBuilder<T> Registry::component(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    auto& slot = byName_[name];
    if (!slot) slot = std::make_unique<TypeInfo>();
    TypeInfo& info = *slot;
    // Registering twice starts the description afresh (registration functions may run again).
    info = TypeInfo{};
    info.name = name;
    info.type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    info.record.kind = FieldKind::Record;
    info.record.name = name;
    byType_[typeid(T)] = &info;
    return ComponentBuilder<T>(*this, info);
}

template <class T>
RecordBuilder<T> Registry::record(std::string name) {
    auto& slot = descs_[typeid(T)];
    slot = std::make_unique<TypeDesc>();
    slot->kind = FieldKind::Record;
    slot->name = std::move(name);
    return RecordBuilder<T>(*this, *slot);
}

template <class E>
void Registry::enumeration(std::string name, std::vector<std::pair<std::string, E>> values) {
    static_assert(std::is_enum_v<E>);
    auto& slot = descs_[typeid(E)];
    slot = std::make_unique<TypeDesc>();
    slot->kind = FieldKind::Enum;
    slot->name = std::move(name);
    for (auto& [n, v] : values) slot->enumValues.emplace_back(n, static_cast<int>(v));
    slot->setEnum = [](void* f, int v) { *static_cast<E*>(f) = static_cast<E>(v); };
    slot->getEnum = [](const void* f) { return static_cast<int>(*static_cast<const E*>(f)); };
}

}  // namespace mt
