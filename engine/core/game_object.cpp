/*
 * Holds an object's components, passes activation down the hierarchy and delivers operations by
 * name. Both ways of adding a component end in attach, which completes its links before the world
 * hears of it. Loops that call into components go by index and read the size again each time,
 * since such a call may add components to the same list.
 */
#include "engine/core/game_object.h"

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

#include <mutex>
#include <unordered_map>

namespace mt {

int detail::componentClassId(std::type_index type) {
    static std::mutex mutex;
    static std::unordered_map<std::type_index, int> ids;
    std::lock_guard lock(mutex);
    // The size is read before the insertion, so the first class gets 0, the next 1, and a known
    // class keeps its id. Cast tables are indexed by these ids, so an id must never change.
    return ids.try_emplace(type, static_cast<int>(ids.size())).first->second;
}

// The transform bypasses attach: it is marked awoken and started by hand and takes part in no
// update calls. It is the first entry of the component list.
GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->object_ = this;
    t->type_ = Registry::global().find<Transform>();
    t->isTransform_ = true;
    static const int transformClass = detail::componentClassId(typeid(Transform));
    t->classId_ = transformClass;
    t->calls_ = 0;
    t->awoken_ = true;
    t->started_ = true;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    CurrentWorld cw(*world_);
    activeSelf_ = on;
    Transform* p = transform_->parent();
    // A root has no parent to hold it back, so its own switch decides.
    refreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // An unchanged state ends the walk. If a parent goes on but this child is itself switched off,
    // now stays false and its whole subtree is left alone.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (!pendingDestroy_) {
        if (now) {
            // Inside a batch the creation waits for the batch's end, with the others.
            if (world_->creating())
                world_->queueCreation(*this);
            else
                world_->runCreation(*this);
        } else {
            // Live components go quiet at once, batch or not.
            for (std::size_t i = 0; i < components_.size(); ++i) {
                Component& c = *components_[i];
                // Routines stop even on components that are not live; only live ones get the
                // disable call.
                world_->stopRoutines(c);
                if (c.live_) world_->componentDisable(c);
            }
        }
    }
    for (std::size_t i = 0; i < transform_->children().size(); ++i)
        transform_->children()[i]->gameObject().refreshActive(now);
}

void GameObject::setSurvivesSceneLoads(bool s) {
    // Only whole hierarchies survive: the mark goes to the root.
    Transform* r = transform_->root();
    r->gameObject().survive_ = s;
}

Component* GameObject::attach(std::unique_ptr<Component> c, std::type_index type) {
    Component* raw = c.get();
    raw->object_ = this;
    // addComponent by name has already set the description; otherwise it is found by the static
    // type, and stays null if unregistered.
    if (!raw->type_) raw->type_ = Registry::global().find(type);
    raw->classId_ = detail::componentClassId(typeid(*raw));
    components_.push_back(std::move(c));
    // Counted before the world is told, so a list gathered during the creation calls already sees
    // the new component.
    detail::hierarchyEdited();
    world_->attached(*this, *raw);
    return raw;
}

Component* GameObject::addComponent(std::string_view typeName) {
    const TypeInfo* info = Registry::global().find(typeName);
    if (!info || !info->factory) {
        world_->log().write("Unknown component type " + logSafe(typeName));
        return nullptr;
    }
    auto c = info->factory();
    c->type_ = info;
    return attach(std::move(c), info->type);
}

Component* GameObject::getComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->pendingDestroy_ && c->type_ && c->type_->is(typeName)) return c.get();
    return nullptr;
}

int GameObject::sendMessage(std::string_view operation, const Value& v) {
    CurrentWorld cw(*world_);
    int ran = 0;
    bool known = false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // A plain pointer to the component stays good if the operation grows the list, whereas a
        // reference to the list's entry would not.
        Component* c = components_[i].get();
        if (c->pendingDestroy_ || !c->type_ || !c->type_->op(operation)) continue;
        // Known and ran differ: a receiver that rejects the argument counts as known, so the
        // result can be 0 without the "no receiver" line.
        known = true;
        if (c->call(operation, v)) ++ran;
    }
    if (!known) world_->log().write("SendMessage " + logSafe(operation) + " has no receiver!");
    return ran;
}

int GameObject::receiveHostAnswer(std::string_view operation, const Value& v) {
    CurrentWorld cw(*world_);
    int ran = 0;
    bool taken = false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->pendingDestroy_ || !c->type_) continue;
        const OpDesc* op = c->type_->op(operation);
        // An operation registered without the host answer mark is treated as absent. If two
        // components register the name and one marks it, only that one is called.
        if (!op || !op->hostAnswer) continue;
        taken = true;
        if (c->call(operation, v)) ++ran;
    }
    if (!taken) world_->log().write("Host answer " + logSafe(name_) + "." + logSafe(operation) + " refused: not a host answer");
    return ran;
}

std::string GameObject::path() const {
    std::string p;
    // Walks upwards and prepends: "/Child" first, then "/Root/Child".
    for (const Transform* t = transform_; t; t = t->parent()) p = "/" + t->gameObject().name() + p;
    return p;
}

}  // namespace mt
