// The registry of component types: names as the game knows them, factories, serialised fields
// and the operations that scenes, delayed calls and messages reach by name.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/math/math.h"

namespace mt {

class Component;
class GameObject;
class Transform;

// A bit set of physics / rendering layers, as 32 bits.
struct LayerMask {
    std::uint32_t bits = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
    static LayerMask everything() { return {0xffffffffu}; }
};

// A named resource (clip, prefab, text, data asset, picture) resolved when a scene loads.
template <class T>
struct Res {
    std::string name;
    std::shared_ptr<T> ptr;
    T* get() const { return ptr.get(); }
    T* operator->() const { return ptr.get(); }
    explicit operator bool() const { return ptr != nullptr; }
};

enum class FieldKind {
    Bool, Int, Float, String, Vec2, Vec3, Vec4, Quat, Color, LayerMask,
    Enum, Array, Record, ObjectRef, ComponentRef, Resource,
    Value  // a mt::Value: none, bool, int, float or string, as written
};

struct TypeDesc;

struct FieldDesc {
    std::string name;
    const TypeDesc* type = nullptr;
    std::function<void*(void*)> access;  // owner → field
};

// Describes how a field's value is laid out, for loaders and tools.
struct TypeDesc {
    FieldKind kind = FieldKind::Int;
    std::string name;  // record / enum name, the component type of a reference, the resource type

    // Enum: names and values; read / write through int.
    std::vector<std::pair<std::string, int>> enumValues;
    std::function<void(void*, int)> setEnum;
    std::function<int(const void*)> getEnum;

    // Array of `element`.
    const TypeDesc* element = nullptr;
    std::function<std::size_t(const void*)> arraySize;
    std::function<void(void*, std::size_t)> arrayResize;
    std::function<void*(void*, std::size_t)> arrayAt;

    // Record fields, in declaration order.
    std::vector<FieldDesc> fields;

    // Object and component references; acceptsRef checks the target's type.
    std::function<bool(Object*)> acceptsRef;
    std::function<void(void*, Object*)> setRef;
    std::function<Object*(const void*)> getRef;

    // Resources: the loader fills name and pointer.
    std::function<void(void*, std::string, std::shared_ptr<void>)> setResource;
    std::function<std::string(const void*)> getResourceName;

    const FieldDesc* field(std::string_view n) const;
};

struct OpDesc {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Value&)> call;
    // Registered with hostAnswer(): the host's answers may reach it. They reach nothing else.
    bool hostAnswer = false;
};

// One registered component type.
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> factory;
    std::function<bool(const Component&)> isInstance;
    const TypeInfo* base = nullptr;
    TypeDesc record;  // kind Record, the serialised fields
    std::map<std::string, OpDesc, std::less<>> ops;

    const OpDesc* op(std::string_view n) const;      // also looks in the base types
    const FieldDesc* field(std::string_view n) const;  // also looks in the base types
    bool is(std::string_view typeName) const;          // this type or one it derives from
};

class Registry;

template <class T>
class RecordBuilder {
public:
    RecordBuilder(Registry& r, TypeDesc& d) : reg_(r), desc_(d) {}
    template <class F>
    RecordBuilder& field(std::string name, F T::*member);

protected:
    Registry& reg_;
    TypeDesc& desc_;
};

template <class T>
class ComponentBuilder : public RecordBuilder<T> {
public:
    ComponentBuilder(Registry& r, TypeInfo& info) : RecordBuilder<T>(r, info.record), info_(info) {}
    template <class F>
    ComponentBuilder& field(std::string name, F T::*member) {
        RecordBuilder<T>::field(std::move(name), member);
        return *this;
    }
    ComponentBuilder& op(std::string name, void (T::*fn)());
    template <class A>
    ComponentBuilder& op(std::string name, void (T::*fn)(A));
    // An operation the host answers with (see HostService): also an ordinary operation.
    ComponentBuilder& hostAnswer(std::string name, void (T::*fn)());
    template <class A>
    ComponentBuilder& hostAnswer(std::string name, void (T::*fn)(A));
    template <class B>
    ComponentBuilder& base();

private:
    TypeInfo& info_;
};

// Process-wide: type descriptions are fixed facts of the program, not state of a running game.
class Registry {
public:
    static Registry& global();

    template <class T>
    ComponentBuilder<T> component(std::string name);
    template <class T>
    RecordBuilder<T> record(std::string name);
    template <class E>
    void enumeration(std::string name, std::vector<std::pair<std::string, E>> values);

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index t) const;
    template <class T>
    const TypeInfo* find() const { return find(std::type_index(typeid(T))); }
    bool has(std::string_view name) const { return find(name) != nullptr; }

    // The description of a field type; records and enums must be registered first.
    template <class F>
    const TypeDesc* desc();

    // Resource loaders by resource type name, installed by the resource service.
    using ResourceLoader = std::function<std::shared_ptr<void>(const std::string& name)>;
    const TypeDesc* builtin(FieldKind k);

private:
    const TypeDesc* describedRecord(std::type_index t, const char* what);
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<std::type_index, std::unique_ptr<TypeDesc>> descs_;
    std::map<FieldKind, std::unique_ptr<TypeDesc>> builtins_;
};

// The resource type name of a resource class: T::kResourceType.
template <class T>
concept NamedResource = requires { T::kResourceType; };

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Elem = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsRes : std::false_type {};
template <class T>
struct IsRes<Res<T>> : std::true_type {
    using Target = T;
};
template <class A>
constexpr ArgKind argKind() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    else {
        static_assert(std::is_same_v<D, std::string>, "operations take no argument or one bool, int, float or string");
        return ArgKind::String;
    }
}
const std::string& componentTypeNameForRef(std::type_index t, const char* fallback);
}  // namespace detail

}  // namespace mt

#include "engine/core/reflection_impl.h"
