/*
 * Ties a component to its world and its type description. Enable changes become enable or disable
 * calls in the world, and operations given by name are looked up in the description, then run at
 * once or handed to the world's schedule. All these look-ups go through type_, so a component of
 * an unregistered type can run none of them. object_ must be set before anything here reaches the
 * world.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace mt {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

const std::string& Component::typeName() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    return type_ ? type_->name : none;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on || isTransform_) return;
    enabled_ = on;
    World& w = world();
    // Before awakening, during destruction or on an inactive object only the flag changes; no
    // enable or disable call is made.
    if (!awoken_ || pendingDestroy_ || !object_->activeInHierarchy()) return;
    CurrentWorld cw(w);
    if (on && !live_)
        w.componentEnable(*this);
    else if (!on && live_)
        w.componentDisable(*this);
}

void Component::invoke(std::string_view operation, float delay) { invokeRepeating(operation, delay, -1.0f); }

void Component::invokeRepeating(std::string_view operation, float delay, float interval) {
    const OpDesc* op = type_ ? type_->op(operation) : nullptr;
    // A delayed call has no value to pass: operations that take one cannot be scheduled.
    if (!op || op->arg != ArgKind::None) {
        world().log().write("Trying to Invoke method: " + typeName() + "." + std::string(operation) +
                            " couldn't be called.");
        return;
    }
    world().scheduleCall(*this, *op, delay, interval);
}

RoutineId Component::startRoutine(Routine r) { return world().startRoutine(*this, std::move(r)); }
void Component::stopRoutine(RoutineId id) { world().stopRoutine(id); }
void Component::stopAllRoutines() { world().stopRoutines(*this); }

bool Component::call(std::string_view operation, const Value& v) {
    const OpDesc* op = type_ ? type_->op(operation) : nullptr;
    if (!op) return false;
    Value arg;
    // A value that cannot become the operation's kind is logged and the operation does not run.
    // True therefore means it ran.
    if (!convertValue(v, op->arg, arg)) {
        world().log().write("Operation " + typeName() + "." + op->name + " takes " + argKindName(op->arg) +
                            ", not " + argKindName(argKindOf(v)));
        return false;
    }
    CurrentWorld cw(world());
    op->call(*this, arg);
    return true;
}

}  // namespace mt
