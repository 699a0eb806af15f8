// A World owns everything of one running game: objects, time, delayed calls, routines, services.
//
// One frame (frame(dt)):
//   1. services' frame start (input, host callbacks)
//   2. before-first-frame (start) of every component that has not had it
//   3. fixed steps as the accumulated scaled time holds: before each, the services may end the
//      frame's steps there (input that must reach the per-frame work first); each step is the
//      fixed updates, then services' fixed step, then the delayed calls made in a fixed step that
//      are due by then. A step that freezes time (time scale 0) is the frame's last.
//   4. per-frame updates, then due delayed calls and routines waiting on frames or seconds
//   5. late per-frame updates
//   6. services' rendering
//   7. end-of-frame routines, deferred destruction, services' end of frame (storage, scene loads)
//
// Within one kind of call, components are called type by type (types in the order they first came
// alive), and the components of one type in the order they were enabled.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/service.h"
#include "engine/core/time.h"

namespace mt {

struct OpDesc;

namespace detail {
// A dense number for each service type, handed out the first time the type is named, so that
// finding a service is an index into a vector and not a hash of the type's name.
int nextServiceSlot();
template <class T>
std::size_t serviceSlot() {
    static const int slot = nextServiceSlot();
    return static_cast<std::size_t>(slot);
}
}  // namespace detail

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the static facades (Time, Log, Prefs, Input…) read. Set by whoever runs it.
    static World* current();
    static void setCurrent(World* w);

    // Runs one frame of `dt` real seconds.
    void frame(float dt);

    // Objects.
    GameObject* createObject(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the frame; children go with their parent.
    void destroy(GameObject* o);
    void destroy(Component* c);
    // At once, for scene unloading and shutdown; never from inside a component's own call.
    void destroyImmediate(GameObject* o);
    // Objects created between begin and end get their creation calls together at the end, all of
    // them before any before-first-frame; scene loading and prefab instancing use it.
    void beginCreation();
    void endCreation();
    bool creating() const { return creationDepth_ > 0; }

    // Root objects in creation order.
    std::vector<GameObject*> roots() const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // Finding. By name: active objects only; a name with '/' is a path from a root.
    GameObject* find(std::string_view nameOrPath) const;
    // Inactive ones too (for tools and tests).
    GameObject* findIncludingInactive(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (!o || o->pendingDestroy_ || (!includeInactive && !o->activeInHierarchy())) continue;
            if (auto* c = o->getComponent<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (!o || o->pendingDestroy_ || (!includeInactive && !o->activeInHierarchy())) continue;
            for (auto* c : o->getComponents<T>()) out.push_back(c);
        }
        return out;
    }

    // Services, one per type, called in the order they were added. Adding one is safe at any
    // moment, also from inside another service's hook; it joins the hooks from then on.
    template <class T, class... A>
    T& addService(A&&... args) {
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *s;
        services_.push_back(std::move(s));
        const std::size_t slot = detail::serviceSlot<T>();
        if (serviceBySlot_.size() <= slot) serviceBySlot_.resize(slot + 1, nullptr);
        serviceBySlot_[slot] = &ref;
        return ref;
    }
    template <class T>
    T* service() const {
        const std::size_t slot = detail::serviceSlot<T>();
        return slot < serviceBySlot_.size() ? static_cast<T*>(serviceBySlot_[slot]) : nullptr;
    }
    // Lets engine services tell the others that a scene's objects now exist.
    void notifySceneLoaded(int scene);

    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    LogSink& log() { return log_; }

    // Scenes: the active scene's id; objects created now join it.
    int activeScene() const { return activeScene_; }
    void setActiveScene(int s) { activeScene_ = s; }

    // Delayed calls and routines (components use their own invoke / startRoutine).
    void scheduleCall(Component& c, const OpDesc& op, float delay, float interval);
    RoutineId startRoutine(Component& owner, Routine r);
    void stopRoutine(RoutineId id);
    void stopRoutines(const Component& owner);
    std::size_t pendingCalls() const { return calls_.size(); }
    std::size_t runningRoutines() const;

    // Number of components reached by the per-frame, late and fixed lists (for diagnostics).
    std::size_t updateListSize() const;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend struct detail::WaitAwaiter;

    enum List { kUpdate = 0, kLate = 1, kFixed = 2 };

    struct DelayedCall {
        Ref<Component> target;
        const OpDesc* op;
        double due;
        float interval;  // < 0: once
        long long frame;  // scheduled in this frame
        // Made in a fixed step: timed in fixed time and run between steps, so that what it
        // decides falls on the same step at any frame length.
        bool fixed = false;
    };
    struct RoutineState;

    void attached(GameObject& o, Component& c);
    void queueCreation(GameObject& o);
    void runCreation(GameObject& o);
    void createComponent(Component& c);
    void componentAwake(Component& c);
    void componentEnable(Component& c);
    void componentDisable(Component& c);
    void queueStart(Component& c);
    void runStarts();
    void addToLists(Component& c);
    void makeListRoom(Component& c);
    void releaseListRoom(Component& c);
    void removeFromLists(Component& c);
    void compactLists();
    template <List L>
    void runList();
    int bucketFor(Component& c);
    void runCalls();
    void runFixedCalls();
    void runDueCalls(bool fixed);
    void resumeWaiting(std::vector<RoutineState*>& list, WaitKind kind);
    void resume(RoutineState* s);
    void file(RoutineState* s);
    void killRoutine(RoutineState* s);
    void flushDestroyed();
    void destroyNow(GameObject* o);
    void destroyComponentNow(Component* c);
    GameObject* findImpl(std::string_view nameOrPath, bool includeInactive) const;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::uint64_t nextSerial_ = 1;
    std::vector<std::unique_ptr<Service>> services_;
    std::vector<Service*> serviceBySlot_;  // by detail::serviceSlot of the service's type
    // Per call kind, one bucket per component type, in the order the types first came alive.
    // Calling all components of one type in a row keeps the indirect calls predictable, which is
    // most of the cost of a call.
    using Bucket = std::vector<Component*>;
    std::vector<std::unique_ptr<Bucket>> lists_[3];
    // The component's call bit of each of the three lists, in their order.
    static const unsigned kListCalls[3];
    std::unordered_map<std::type_index, int> bucketOf_;
    // Per call kind and bucket: the components attached that may join it. Its list has room for
    // all of them from the moment they are attached (when a scene is built), so that the frame
    // that starts one, or shows a panel first, does not reach the heap.
    std::vector<int> listRoom_[3];
    bool listsDirty_ = false;
    std::vector<Component*> startQueue_;
    std::vector<GameObject*> creationQueue_;
    int creationDepth_ = 0;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Object>> destroyBatch_;
    std::vector<DelayedCall> calls_;
    std::vector<DelayedCall> newCalls_;
    bool runningCalls_ = false;
    std::vector<std::unique_ptr<RoutineState>> routines_;
    // States of ended routines, kept for the next ones so that starting one does not reach the heap.
    std::vector<std::unique_ptr<RoutineState>> spareRoutines_;
    std::vector<RoutineState*> waitFrame_, waitGame_, waitReal_, waitEnd_;
    RoutineState* resuming_ = nullptr;
    RoutineId lastRoutine_ = 0;
    double accumulator_ = 0;
    TimeState time_;
    LogSink log_;
    int activeScene_ = 0;
    bool inDestroy_ = false;
    // While destruction runs, freed objects leave empty slots in objects_ (readers skip them);
    // the list is closed up once at the end, so that destroying N objects costs O(N).
    int flushing_ = 0;
    bool holes_ = false;
    void closeHoles();
};

// Sets the current world for a scope and restores the previous one.
class CurrentWorld {
public:
    explicit CurrentWorld(World& w) : prev_(World::current()) { World::setCurrent(&w); }
    ~CurrentWorld() { World::setCurrent(prev_); }

private:
    World* prev_;
};

}  // namespace mt
