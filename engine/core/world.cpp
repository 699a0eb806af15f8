/*
 * Creates objects, calls their components, destroys them and drives delayed calls and routines.
 * frame() sets the order: clock, services, starts, fixed steps, update, calls, waiting routines,
 * late update, rendering, end-of-frame routines, and then the queued destruction. A component
 * passes from awake to enabled to a queued start, and only then into the per-type buckets that
 * runList walks. Such calls can add or remove components in mid-walk, so a removed one leaves a
 * null in its bucket until compactLists closes the gaps.
 */
#include "engine/core/world.h"

#include <unordered_set>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/binding.h"
#include "engine/core/reflection.h"

namespace mt {

int detail::nextServiceSlot() {
    static std::atomic<int> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {
World* gCurrent = nullptr;

void registerCoreTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry::global().component<Transform>("Transform");
    registerBindingType();
}
}  // namespace

struct World::RoutineState {
    RoutineId id = 0;
    Routine::Handle h;
    Component* owner = nullptr;
    std::size_t index = 0;
    bool stopped = false;
};

World* World::current() { return gCurrent; }
void World::setCurrent(World* w) { gCurrent = w; }

World::World() {
    registerCoreTypes();
    for (auto* v : {&waitFrame_, &waitGame_, &waitReal_, &waitEnd_}) v->reserve(64);
    calls_.reserve(64);
    newCalls_.reserve(16);
    startQueue_.reserve(64);
    destroyQueue_.reserve(16);
    routines_.reserve(64);
    spareRoutines_.reserve(64);
    for (int i = 0; i < 16; ++i) spareRoutines_.push_back(std::make_unique<RoutineState>());
}

World::~World() {
    CurrentWorld cw(*this);
    // Keeps closeHoles() from compacting objects_ while the loop below walks it by index; a
    // destroyed object leaves a null that the loop skips.
    inDestroy_ = true;
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (GameObject* o = objects_[i].get(); o && !o->transform().parent()) destroyNow(o);
    objects_.clear();
    for (auto& r : routines_) r->h.destroy();
    routines_.clear();
    while (!services_.empty()) services_.pop_back();
}

// ---------------------------------------------------------------- objects

GameObject* World::createObject(std::string name, Transform* parent) {
    auto o = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = o.get();
    raw->scene_ = activeScene_;
    raw->serial_ = nextSerial_++;
    raw->slot_ = objects_.size();
    objects_.push_back(std::move(o));
    if (parent) {
        // Linked directly, without setParent(): a new object has no world pose worth keeping, and
        // its identity local pose puts it at the parent's origin.
        raw->transform_->parent_ = parent;
        parent->children_.push_back(raw->transform_);
        detail::hierarchyEdited();
        raw->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
        raw->scene_ = parent->gameObject().scene_;
    }
    return raw;
}

void World::attached(GameObject& o, Component& c) {
    makeListRoom(c);
    if (creating()) {
        queueCreation(o);
        return;
    }
    // Only the new component: the object's others are created already, or are being created
    // right now by the call that attached this one.
    if (o.activeInHierarchy_ && !o.pendingDestroy_) {
        CurrentWorld cw(*this);
        createComponent(c);
    }
}

void World::queueCreation(GameObject& o) {
    // created_ is set while the object waits in creationQueue_, so several components attached in
    // one batch queue it once.
    if (!o.created_) {
        o.created_ = true;
        creationQueue_.push_back(&o);
    }
}

void World::beginCreation() { ++creationDepth_; }

void World::endCreation() {
    // Batches nest, and only the outermost end runs the queue, so that awake() finds the whole
    // batch built and linked.
    if (--creationDepth_ > 0) return;
    CurrentWorld cw(*this);
    // The queue may grow while it runs: creation calls can create objects of their own.
    std::vector<Ref<GameObject>> queue;
    queue.reserve(creationQueue_.size());
    // Taken over as Refs, since a creation call may destroy an object further on. Clearing
    // created_ first lets an object be queued again meanwhile.
    for (GameObject* o : creationQueue_) {
        o->created_ = false;
        queue.emplace_back(o);
    }
    creationQueue_.clear();
    for (auto& r : queue)
        if (GameObject* o = r.get(); o && o->activeInHierarchy_ && !o->pendingDestroy_) runCreation(*o);
}

void World::runCreation(GameObject& o) {
    // Each component is woken and enabled before the next one is woken. One attached by these
    // calls lengthens the loop, and createComponent() passes over what has been done already.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        createComponent(*o.components_[i]);
        if (!o.activeInHierarchy_) break;  // deactivated by its own creation
    }
}

void World::createComponent(Component& c) {
    if (c.pendingDestroy_) return;
    if (!c.awoken_) componentAwake(c);
    if (c.enabled_ && !c.live_ && c.object_->activeInHierarchy_ && !c.pendingDestroy_) componentEnable(c);
}

void World::componentAwake(Component& c) {
    c.awoken_ = true;
    c.awake();
}

void World::componentEnable(Component& c) {
    c.live_ = true;
    c.onEnable();
    // onEnable() may have disabled the component again; going on would put a component that is off
    // into the lists.
    if (!c.live_) return;
    if (!c.started_)
        queueStart(c);
    else
        addToLists(c);
}

void World::componentDisable(Component& c) {
    c.live_ = false;
    removeFromLists(c);
    c.onDisable();
}

void World::queueStart(Component& c) {
    if (c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

const unsigned World::kListCalls[3] = {Component::kUpdateCall, Component::kLateCall, Component::kFixedCall};

// Counts, per bucket, the components that could join it and reserves for them now, so that
// enabling many at once seldom has to allocate in the middle of a frame. Capacity at least doubles
// when it grows: the 65th component of a type with room for 64 reserves 128. roomIn_ records which
// lists were counted.
void World::makeListRoom(Component& c) {
    const auto& bits = kListCalls;
    if (!(c.calls_ & (bits[0] | bits[1] | bits[2]))) return;
    const int b = bucketFor(c);
    for (int l = 0; l < 3; ++l) {
        if (!(c.calls_ & bits[l])) continue;
        Bucket& v = *lists_[l][b];
        const std::size_t need = static_cast<std::size_t>(++listRoom_[l][b]);
        if (need > v.capacity()) v.reserve(std::max(need, 2 * v.capacity()));
        c.roomIn_ |= bits[l];
    }
}

// Goes by roomIn_ and not by calls_, whose bits can be cleared after the component was counted.
void World::releaseListRoom(Component& c) {
    const auto& bits = kListCalls;
    for (int l = 0; l < 3; ++l)
        if (c.roomIn_ & bits[l]) --listRoom_[l][c.bucket_];
    c.roomIn_ = 0;
}

void World::runStarts() {
    // start() can enable further components, which then start in this same pass, as the size is
    // read each time round.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        c->startQueued_ = false;
        // One disabled before its turn is skipped; with startQueued_ cleared, enabling it queues
        // it again.
        if (!c->live_ || c->started_) continue;
        c->started_ = true;
        c->start();
        if (c->live_) addToLists(*c);
    }
    startQueue_.clear();
}

// A component type gets one bucket number, valid in all three lists, and types run in the order
// the numbers were given. The number is cached in the component, so the type lookup is done once
// for each.
int World::bucketFor(Component& c) {
    if (c.bucket_ >= 0) return c.bucket_;
    auto [it, added] = bucketOf_.try_emplace(std::type_index(typeid(c)), static_cast<int>(lists_[0].size()));
    if (added)
        for (int l = 0; l < 3; ++l) {
            // Buckets are held by pointer, so a reference to one that is being run stays good when
            // a new type makes the outer vector move.
            lists_[l].push_back(std::make_unique<Bucket>());
            lists_[l].back()->reserve(64);
            listRoom_[l].push_back(0);
        }
    c.bucket_ = it->second;
    return c.bucket_;
}

void World::addToLists(Component& c) {
    const auto& bits = kListCalls;
    if (!(c.calls_ & (bits[0] | bits[1] | bits[2]))) return;
    int b = bucketFor(c);
    for (int l = 0; l < 3; ++l) {
        if ((c.calls_ & bits[l]) && c.listIndex_[l] < 0) {
            Bucket& v = *lists_[l][b];
            c.listIndex_[l] = static_cast<int>(v.size());
            v.push_back(&c);
        }
    }
}

// Leaves a null instead of erasing, because runList() may be walking this bucket by index;
// compactLists() closes the gap at the end of the frame.
void World::removeFromLists(Component& c) {
    for (int l = 0; l < 3; ++l) {
        if (int i = c.listIndex_[l]; i >= 0) {
            (*lists_[l][c.bucket_])[i] = nullptr;
            c.listIndex_[l] = -1;
            listsDirty_ = true;
        }
    }
}

void World::compactLists() {
    if (!listsDirty_) return;
    for (int l = 0; l < 3; ++l) {
        for (auto& bucket : lists_[l]) {
            Bucket& v = *bucket;
            // Keeps the order while closing gaps: A, null, B becomes A, B, and B's index drops
            // from 2 to 1. listIndex_ must follow, or a later removal would blank another
            // component's entry.
            std::size_t j = 0;
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (!v[i]) continue;
                v[i]->listIndex_[l] = static_cast<int>(j);
                v[j++] = v[i];
            }
            v.resize(j);
        }
    }
    listsDirty_ = false;
}

std::size_t World::updateListSize() const {
    std::size_t n = 0;
    for (auto& b : lists_[kUpdate])
        for (Component* c : *b) n += c != nullptr;
    return n;
}

template <World::List L>
void World::runList() {
    static constexpr unsigned bit = L == kUpdate ? Component::kUpdateCall
                                    : L == kLate ? Component::kLateCall
                                                 : Component::kFixedCall;
    // By index throughout: calls may enable components (growing a bucket) or bring a new type.
    auto& buckets = lists_[L];
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        Bucket& v = *buckets[b];
        // The size is read again each time, so a component that has already started and is enabled
        // by one of these calls is reached in this same pass if its bucket is not finished yet.
        for (std::size_t i = 0; i < v.size(); ++i) {
            Component* c = v[i];
            if (!c) continue;
            if constexpr (L == kUpdate) c->update();
            else if constexpr (L == kLate) c->lateUpdate();
            else c->fixedUpdate();
            // The base implementation clears the bit: a type that does not override the call
            // leaves the list after its first one.
            if (!(c->calls_ & bit) && c->listIndex_[L] >= 0) {
                v[c->listIndex_[L]] = nullptr;
                c->listIndex_[L] = -1;
                listsDirty_ = true;
            }
        }
    }
}

// Only marks the hierarchy and queues its root; the objects exist until flushDestroyed() runs.
// Marking the children now keeps a later destroy() of one of them from queueing it as well.
void World::destroy(GameObject* o) {
    if (!o || o->pendingDestroy_) return;
    detail::hierarchyEdited();
    o->visit(true, [](const GameObject& g) {
        const_cast<GameObject&>(g).pendingDestroy_ = true;
        return true;
    });
    destroyQueue_.push_back(o);
}

void World::destroy(Component* c) {
    if (!c || c->pendingDestroy_) return;
    if (c->isTransform_) {
        log_.write("Destroying the transform of " + c->gameObject().name() + " is not allowed; destroy the object");
        return;
    }
    c->pendingDestroy_ = true;
    detail::hierarchyEdited();
    destroyQueue_.push_back(c);
}

void World::destroyImmediate(GameObject* o) {
    if (!o) return;
    CurrentWorld cw(*this);
    // The raised count holds back closeHoles() in nested destruction, so slots stay put until the
    // outermost call is done.
    ++flushing_;
    destroyNow(o);
    --flushing_;
    closeHoles();
}

void World::closeHoles() {
    if (!holes_ || flushing_ > 0 || inDestroy_) return;
    std::erase_if(objects_, [](auto& u) { return !u; });
    for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
    holes_ = false;
}

void World::flushDestroyed() {
    struct Closing {
        World& w;
        explicit Closing(World& world) : w(world) { ++w.flushing_; }
        ~Closing() {
            --w.flushing_;
            w.closeHoles();
        }
    } closing(*this);
    // Destroying can queue more (onDestroy destroying other objects): run until quiet.
    while (!destroyQueue_.empty()) {
        // Swapping gives new requests an empty queue while this batch is walked, and lets both
        // vectors keep their capacity.
        destroyBatch_.swap(destroyQueue_);
        for (auto& r : destroyBatch_) {
            Object* obj = r.get();
            if (!obj) continue;
            if (auto* o = dynamic_cast<GameObject*>(obj))
                destroyNow(o);
            else if (auto* c = dynamic_cast<Component*>(obj))
                destroyComponentNow(c);
        }
        destroyBatch_.clear();
    }
}

// Works in passes over the whole hierarchy: services are told, then routines are stopped and
// components disabled, then onDestroy() runs, and memory is freed last. An onDestroy() can
// therefore still reach the other objects of the hierarchy, whichever comes first.
void World::destroyNow(GameObject* root) {
    detail::hierarchyEdited();
    std::vector<GameObject*> all;
    root->visit(true, [&](const GameObject& g) {
        all.push_back(const_cast<GameObject*>(&g));
        return true;
    });
    for (GameObject* o : all) {
        o->pendingDestroy_ = true;
        for (std::size_t si = 0; si < services_.size(); ++si) services_[si]->objectDestroyed(*this, *o);
    }
    for (GameObject* o : all)
        for (auto& c : o->components_) {
            stopRoutines(*c);
            if (c->live_) componentDisable(*c);
        }
    bool startsQueued = false;
    bool creationsQueued = false;
    for (GameObject* o : all) {
        creationsQueued = creationsQueued || o->created_;
        for (auto& c : o->components_) {
            c->pendingDestroy_ = true;
            if (c->awoken_ && !c->isTransform_) c->onDestroy();
            startsQueued = startsQueued || c->startQueued_;
        }
    }
    // One pass over each queue for the whole hierarchy, and only when it holds some of it.
    if (startsQueued)
        for (Component*& c : startQueue_)
            if (c && c->pendingDestroy_ && c->object_->pendingDestroy_) c = nullptr;
    if (creationsQueued && !creationQueue_.empty()) {
        std::unordered_set<const GameObject*> dying(all.begin(), all.end());
        std::erase_if(creationQueue_, [&](GameObject* g) { return dying.count(g) > 0; });
    }
    // Unlinked before anything is freed, or the parent's child list would point at freed memory.
    if (Transform* p = root->transform_->parent_) std::erase(p->children_, root->transform_);
    root->transform_->parent_ = nullptr;
    root->transform_->touch();
    // Free children before parents so no transform outlives the one it points at.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        GameObject* o = *it;
        // Confirms that the slot still holds this object before emptying it. The hole left behind
        // moves no other object, so their slots stay right.
        if (o->slot_ < objects_.size() && objects_[o->slot_].get() == o) {
            objects_[o->slot_].reset();
            holes_ = true;
        }
    }
    closeHoles();
}

void World::destroyComponentNow(Component* c) {
    detail::hierarchyEdited();
    GameObject& o = *c->object_;
    stopRoutines(*c);
    if (c->live_) componentDisable(*c);
    if (c->awoken_) c->onDestroy();
    if (c->startQueued_) std::replace(startQueue_.begin(), startQueue_.end(), c, (Component*)nullptr);
    removeFromLists(*c);
    releaseListRoom(*c);
    // Frees the component, so the steps that read c have to come before.
    std::erase_if(o.components_, [&](auto& u) { return u.get() == c; });
}

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && !o->transform().parent() && !o->pendingDestroy_) out.push_back(o.get());
    return out;
}

// A name without a slash matches an object at any depth, the earliest in objects_ winning. A path
// starts at a root: "a/b/c" looks for roots named a and, below each, for "b/c". If one root gives
// no usable match, the next root of that name is tried.
GameObject* World::findImpl(std::string_view path, bool includeInactive) const {
    auto usable = [&](const GameObject& o) {
        return !o.pendingDestroy_ && (includeInactive || o.activeInHierarchy());
    };
    if (path.find('/') == std::string_view::npos) {
        for (auto& o : objects_)
            if (o && o->name() == path && usable(*o)) return o.get();
        return nullptr;
    }
    if (path.front() == '/') path.remove_prefix(1);
    auto slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& o : objects_) {
        if (!o || o->transform().parent() || o->name() != rootName) continue;
        GameObject* hit = rest.empty() ? o.get() : nullptr;
        if (!hit)
            if (Transform* t = o->transform().find(rest)) hit = &t->gameObject();
        if (hit && usable(*hit)) return hit;
    }
    return nullptr;
}

GameObject* World::find(std::string_view p) const { return findImpl(p, false); }
GameObject* World::findIncludingInactive(std::string_view p) const { return findImpl(p, true); }

GameObject* World::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o && !o->pendingDestroy_ && o->activeInHierarchy() && o->tag() == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && !o->pendingDestroy_ && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
    return out;
}

void World::notifySceneLoaded(int scene) {
    // A new scene starts its fixed steps afresh, so that its first frames step the physics alike
    // however the game got there: a recorded ride replays the same from the menus as on its own.
    accumulator_ = 0;
    for (std::size_t si = 0; si < services_.size(); ++si) services_[si]->sceneLoaded(*this, scene);
}

// ---------------------------------------------------------------- delayed calls

void World::scheduleCall(Component& c, const OpDesc& op, float delay, float interval) {
    // The clock is chosen by where the call is made: inside a fixed step it counts in fixed time,
    // elsewhere in game time. A negative interval means it runs once.
    const bool fixed = time_.inFixedStep;
    DelayedCall call{Ref<Component>(&c), &op, (fixed ? time_.fixedTime : time_.time) + std::max(0.0f, delay), interval,
                     time_.frameCount, fixed};
    (runningCalls_ ? newCalls_ : calls_).push_back(std::move(call));
}

void World::runCalls() { runDueCalls(false); }
void World::runFixedCalls() { runDueCalls(true); }

// Runs the calls of one clock that are due: the frame's calls by game time (never in the frame
// that made them), or the fixed step's by fixed time. Fixed time is a sum of float step lengths, a
// little short of the round figure: a call due 3 s on runs in the step that is within a quarter
// step of it, not in the one after.
void World::runDueCalls(bool fixed) {
    const double now = fixed ? time_.fixedTime : time_.time;
    const double slack = fixed ? 0.25 * time_.fixedDeltaTime : 0.0;
    // While this is set, scheduleCall() adds to newCalls_, so calls_ does not grow and the
    // reference held below stays valid.
    runningCalls_ = true;
    bool removed = false;
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        DelayedCall& call = calls_[i];
        if (call.fixed != fixed) continue;
        Component* c = call.target.get();
        if (!c || c->pendingDestroy_) {
            call.target = nullptr;
            removed = true;
            continue;
        }
        if (call.due > now + slack || (!fixed && call.frame >= time_.frameCount)) continue;
        if (call.interval < 0) {
            call.target = nullptr;
            removed = true;
        } else {
            // Missed repeats are not made up after a stall. Due at 1.0 with an interval of 0.5 and
            // found at time 3.0, the call runs once and its next time is lifted from 1.5 to 3.0,
            // which the next frame meets.
            call.due += std::max(call.interval, 1e-6f);
            if (call.due < now) call.due = now;
        }
        call.op->call(*c, Value{});
    }
    runningCalls_ = false;
    if (removed) std::erase_if(calls_, [](const DelayedCall& d) { return !d.target; });
    for (auto& n : newCalls_) calls_.push_back(std::move(n));
    newCalls_.clear();
}

// ---------------------------------------------------------------- routines

void detail::WaitAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = kind;
    World* w = World::current();
    const TimeState& t = w->time();
    // The frame number keeps a timed wait from ending in the frame that asked for it, even one of
    // zero seconds.
    p.frame = t.frameCount;
    p.until = (kind == WaitKind::RealSeconds ? t.realTime : t.time) + amount;
}

RoutineId World::startRoutine(Component& owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return 0;
    if (!owner.gameObject().activeInHierarchy() || owner.pendingDestroy_) {
        log_.write("Coroutine couldn't be started because the game object '" + owner.gameObject().name() +
                  "' is inactive!");
        h.destroy();
        return 0;
    }
    std::unique_ptr<RoutineState> s;
    if (spareRoutines_.empty()) {
        s = std::make_unique<RoutineState>();
    } else {
        s = std::move(spareRoutines_.back());
        spareRoutines_.pop_back();
        *s = RoutineState{};
    }
    s->id = ++lastRoutine_;
    s->h = h;
    s->owner = &owner;
    s->index = routines_.size();
    RoutineState* raw = s.get();
    routines_.push_back(std::move(s));
    // Kept before the first step runs, because a routine that ends in it hands its state to the
    // spares, where another routine may take it.
    RoutineId id = raw->id;
    resume(raw);
    return id;
}

void World::resume(RoutineState* s) {
    // The wait a step ends on reads this world's clock, also when a routine starts outside a frame.
    CurrentWorld cw(*this);
    RoutineState* prev = resuming_;
    resuming_ = s;
    s->h.promise().wait = WaitKind::None;
    s->h.resume();
    resuming_ = prev;
    // A routine that stops itself is only marked while its step runs; its frame can be destroyed
    // now that it is suspended.
    if (s->stopped || s->h.done())
        killRoutine(s);
    else
        file(s);
}

void World::file(RoutineState* s) {
    switch (s->h.promise().wait) {
        case WaitKind::GameSeconds: waitGame_.push_back(s); break;
        case WaitKind::RealSeconds: waitReal_.push_back(s); break;
        case WaitKind::EndOfFrame: waitEnd_.push_back(s); break;
        default: waitFrame_.push_back(s); break;
    }
}

void World::killRoutine(RoutineState* s) {
    s->h.destroy();
    std::size_t i = s->index;
    spareRoutines_.push_back(std::move(routines_[i]));
    // Fills the gap with the last routine instead of shifting: killing index 1 of 5 moves the one
    // at 4 to 1. Its index must follow, or its own end would remove the wrong entry.
    if (i + 1 != routines_.size()) {
        routines_[i] = std::move(routines_.back());
        routines_[i]->index = i;
    }
    routines_.pop_back();
}

void World::stopRoutine(RoutineId id) {
    // Only marks it: the routine may be the one running, and a wait list may still point at its
    // state. resumeWaiting() or resume() frees it.
    for (auto& r : routines_)
        if (r->id == id) r->stopped = true;
}

void World::stopRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r->owner == &owner) r->stopped = true;
}

std::size_t World::runningRoutines() const {
    std::size_t n = 0;
    for (auto& r : routines_) n += !r->stopped;
    return n;
}

void World::resumeWaiting(std::vector<RoutineState*>& list, WaitKind kind) {
    // In place, so that every list keeps its own capacity: a steady frame allocates nothing.
    // Routines that wait again file themselves at the end and are left for the next pass.
    const std::size_t n = list.size();
    bool taken = false;
    for (std::size_t i = 0; i < n; ++i) {
        RoutineState* s = list[i];
        // Tested before the wait, so a stopped routine is freed at the next pass over its list
        // however long it had left.
        if (s->stopped) {
            list[i] = nullptr;
            taken = true;
            killRoutine(s);
            continue;
        }
        const auto& p = s->h.promise();
        // The end of the frame comes in the very frame the routine asked for it.
        bool due = kind == WaitKind::EndOfFrame || p.frame < time_.frameCount;
        if (kind == WaitKind::GameSeconds) due = due && p.until <= time_.time;
        if (kind == WaitKind::RealSeconds) due = due && p.until <= time_.realTime;
        if (!due) continue;
        // Blanked first: resuming may append to this very list and move its storage.
        list[i] = nullptr;
        taken = true;
        resume(s);
    }
    if (taken) std::erase(list, nullptr);
}

// ---------------------------------------------------------------- the frame

void World::frame(float dt) {
    CurrentWorld cw(*this);
    // Written this way round so that NaN becomes 0 as well as negative values.
    if (!(dt >= 0)) dt = 0;
    TimeState& t = time_;
    ++t.frameCount;
    t.unscaledDeltaTime = dt;
    t.unscaledTime += dt;
    t.realTime += dt;
    // Only game time is clamped and scaled: dt 0.5 with a cap of 0.333 at scale 1 moves it by
    // 0.333, while unscaled time moves by 0.5.
    t.deltaTime = std::min(dt, t.maxDeltaTime) * t.timeScale;
    t.time += t.deltaTime;

    for (std::size_t si = 0; si < services_.size(); ++si) services_[si]->frameStart(*this);
    runStarts();

    // A frame adds its time and takes out whole steps: 0.05 with steps of 0.02 gives two steps and
    // leaves 0.01 for the next frame.
    accumulator_ += t.deltaTime;
    // With the defaults 0.333 / 0.02 is 16.65, so at most 16 steps run. The small addition keeps a
    // ratio that rounding puts just under a whole number from losing a step.
    const int maxSteps = std::max(1, static_cast<int>(t.maxDeltaTime / t.fixedDeltaTime + 1e-4));
    int steps = 0;
    bool held = false;
    // Frozen time makes no step, not even one that held frames still owe.
    while (t.timeScale > 0 && accumulator_ + 1e-9 >= t.fixedDeltaTime && steps < maxSteps) {
        // The call stands before the "or", so every service is asked even when an earlier one has
        // said to hold.
        for (std::size_t si = 0; si < services_.size(); ++si) held = services_[si]->holdFixedSteps(*this) || held;
        if (held) break;
        accumulator_ -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        runList<kFixed>();
        for (std::size_t si = 0; si < services_.size(); ++si) services_[si]->fixedStep(*this, t.fixedDeltaTime);
        runFixedCalls();
        t.inFixedStep = false;
        ++steps;
        // The finish, a failure or a pause decided in this step freezes time at this step; the
        // time the frame still held is left for when time runs again.
        if (t.timeScale == 0) {
            held = true;
            break;
        }
    }
    // A held frame owes its remaining steps to the next ones; a stall beyond the cap is dropped.
    if (!held && accumulator_ >= t.fixedDeltaTime) accumulator_ = std::fmod(accumulator_, (double)t.fixedDeltaTime);
    // Components enabled during the fixed steps get their start() before their first update().
    runStarts();

    runList<kUpdate>();
    runCalls();
    resumeWaiting(waitFrame_, WaitKind::NextFrame);
    resumeWaiting(waitGame_, WaitKind::GameSeconds);
    resumeWaiting(waitReal_, WaitKind::RealSeconds);

    runList<kLate>();

    for (std::size_t si = 0; si < services_.size(); ++si) services_[si]->render(*this);

    resumeWaiting(waitEnd_, WaitKind::EndOfFrame);
    // Comes after rendering and the end-of-frame routines, so that what they destroy also goes in
    // this frame, before the services close it.
    flushDestroyed();
    for (std::size_t si = 0; si < services_.size(); ++si) services_[si]->endOfFrame(*this);
    // Last, when no list is being walked any more and indices may change.
    compactLists();
}

}  // namespace mt
