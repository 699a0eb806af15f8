// A named object in a scene: tag, layer, activation, a transform and components.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/core/value.h"

namespace mt {

class World;
struct TypeInfo;

namespace detail {
// A dense id for each class of component, handed out when one of its objects is first attached.
int componentClassId(std::type_index type);
constexpr int kMaxComponentClasses = 1024;
// Grows with every change to which objects hang under which and which components they hold
// (a parent set, an object made under a parent, a component attached, anything marked for
// destruction), so that a list gathered from a hierarchy knows when to gather it again.
inline std::atomic<std::uint64_t> hierarchyEdits{0};
inline void hierarchyEdited() { hierarchyEdits.fetch_add(1, std::memory_order_relaxed); }
// For one type T looked for: per component class, how to reach T from the Component, found by one
// dynamic_cast the first time. 0: not known yet; 1: not a T; otherwise 4 × offset + 2.
template <class T>
inline std::atomic<std::ptrdiff_t> castTable[kMaxComponentClasses];
}  // namespace detail

// The component as a T, or null: by the identity of its class, so a look-up in a frame costs a
// table read, not a search of the class hierarchy.
template <class T>
T* componentCast(Component* c);
template <class T>
const T* componentCast(const Component* c) {
    return componentCast<T>(const_cast<Component*>(c));
}

class GameObject : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }

    // The scene this object belongs to (0 = none); survivors keep theirs across loads.
    int scene() const { return scene_; }
    void setScene(int s) { scene_ = s; }
    bool survivesSceneLoads() const { return survive_; }
    void setSurvivesSceneLoads(bool s);
    bool destroyed() const { return pendingDestroy_; }
    // Grows with each object the world makes: the order of creation.
    std::uint64_t serial() const { return serial_; }

    // Components. Adding one to an active object runs its creation (and enable) at once.
    template <class T>
    T* addComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(attach(std::make_unique<T>(), typeid(T)));
    }
    // By registered type name; null (and a log line) when the name is unknown.
    Component* addComponent(std::string_view typeName);
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get()); t && !c->pendingDestroy_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get()); t && !c->pendingDestroy_) out.push_back(t);
        return out;
    }
    Component* getComponent(std::string_view typeName) const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        visit(includeInactive, [&](const GameObject& o) {
            if (!found) found = o.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachComponentInChildren<T>(includeInactive, [&](T* t) { out.push_back(t); });
        return out;
    }
    // Calls `f(T*)` for every T of this object and its descendants, in the order of
    // getComponentsInChildren, without making a list.
    template <class T, class F>
    void forEachComponentInChildren(bool includeInactive, F&& f) const {
        visit(includeInactive, [&](const GameObject& o) {
            for (auto& c : o.components_)
                if (auto* t = componentCast<T>(c.get()); t && !c->pendingDestroy_) f(t);
            return true;
        });
    }
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (auto* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The count of hierarchy edits so far, in every world (see detail::hierarchyEdits).
    static std::uint64_t hierarchyEdits() { return detail::hierarchyEdits.load(std::memory_order_relaxed); }

    // Every component that registers `operation` runs it; a name none registers is logged and dropped.
    // Returns how many components ran it.
    int sendMessage(std::string_view operation, const Value& v = {});
    // A host's answer: only components that registered `operation` as a host answer run it. An
    // answer no component takes is refused with one log line. Returns how many ran it.
    int receiveHostAnswer(std::string_view operation, const Value& v = {});

    // Depth-first over this object and its descendants; the visitor returns false to stop.
    template <class F>
    bool visit(bool includeInactive, F&& f) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!f(*this)) return false;
        for (Transform* c : transform_->children())
            if (!c->gameObject().visit(includeInactive, f)) return false;
        return true;
    }
    // The object's path from its root, as "/Root/Child".
    std::string path() const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    Component* attach(std::unique_ptr<Component> c, std::type_index type);
    void refreshActive(bool parentActive);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool survive_ = false;
    bool pendingDestroy_ = false;
    std::size_t slot_ = 0;  // where the world keeps this object, so that destroying it finds it at once
    bool created_ = false;  // creation calls made for the components present so far
    int scene_ = 0;
    std::uint64_t serial_ = 0;
    Transform* transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* componentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        const int id = c->classId();
        if (id < 0 || id >= detail::kMaxComponentClasses) return dynamic_cast<T*>(c);
        std::atomic<std::ptrdiff_t>& slot = detail::castTable<T>[id];
        std::ptrdiff_t v = slot.load(std::memory_order_relaxed);
        if (v == 0) {
            T* t = dynamic_cast<T*>(c);
            v = t ? 4 * (reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c)) + 2 : 1;
            slot.store(v, std::memory_order_relaxed);
            return t;
        }
        if (v == 1) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + (v - 2) / 4);
    }
}

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return object_->getComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::getComponentsInChildren(bool includeInactive) const {
    return object_->getComponentsInChildren<T>(includeInactive);
}

}  // namespace mt
