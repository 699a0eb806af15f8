// A component belongs to one game object and receives the lifecycle calls of the world.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"

namespace mt {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
struct TypeInfo;

// A configuration fault of a component: the field at fault ("bikeSetting.MainBody") and why.
struct ConfigError {
    std::string field;
    std::string message;
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    const TypeInfo* typeInfo() const { return type_; }
    // The registered name of the type, or "" for unregistered types.
    const std::string& typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, its object active in the hierarchy, and its enable call made.
    bool isActiveAndEnabled() const { return live_; }
    bool destroyed() const { return pendingDestroy_; }
    // The dense id of the component's own class (−1 before it is attached); see componentCast.
    int classId() const { return classId_; }

    // Lifecycle, overridden as needed.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() { calls_ &= ~kUpdateCall; }
    virtual void lateUpdate() { calls_ &= ~kLateCall; }
    virtual void fixedUpdate() { calls_ &= ~kFixedCall; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    // What the component does when it is first attached while a scene is authored.
    virtual void reset() {}
    // Checks what a scene configured, after the fields are set and before the creation call, so
    // that a missing required reference fails the load instead of the game later. Nothing: fine.
    virtual std::optional<ConfigError> validate() const { return std::nullopt; }

    // Finding on the own object and its hierarchy.
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

    // Delayed calls of one of this component's registered operations, in game time.
    // They are never cancelled; they end with the component.
    void invoke(std::string_view operation, float delay);
    void invokeRepeating(std::string_view operation, float delay, float interval);

    // Routines; see routine.h.
    RoutineId startRoutine(Routine r);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Runs a registered operation of this component by name.
    bool call(std::string_view operation, const Value& v = {});

private:
    friend class GameObject;
    friend class World;
    enum : unsigned { kUpdateCall = 1, kLateCall = 2, kFixedCall = 4 };

    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    unsigned calls_ = kUpdateCall | kLateCall | kFixedCall;
    int listIndex_[3] = {-1, -1, -1};
    int bucket_ = -1;  // the world's call lists group components by their type
    unsigned roomIn_ = 0;  // the call lists that have room kept for it
    int classId_ = -1;  // the dense id of the component's own class; see componentCast
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;
    bool startQueued_ = false;
    bool pendingDestroy_ = false;
    bool isTransform_ = false;
};

}  // namespace mt
