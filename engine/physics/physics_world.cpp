/*
 * Keeps a Bullet world in line with the game's bodies and colliders, steps it, and answers ray
 * casts. Enabling or disabling a component mostly records it and marks the topology dirty; sync()
 * then attaches colliders to bodies, applies changed fields and reads moved transforms. A step
 * runs sync, applies forces and wheels, lets Bullet solve, writes poses back parents first, and
 * last compares the touching pairs with those of the step before to send events. Queries use a
 * lighter sync and walk the broadphase trees directly. PhysicsImpl owns the states, while
 * components hold raw pointers to them that are cleared on removal.
 */
#include "engine/physics/physics_world.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <memory>
#include <cstring>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_impl.h"

namespace mt {

namespace detail {

namespace {

// Bullet allocates when bodies first come near each other (a contact pair, a manifold, child
// algorithms of a compound) and frees when they part. A bike that bounces on and off the ground
// would allocate in its steps; blocks are recycled by size class instead, so once a scene has
// run a while its steps reach the heap no more. Blocks go through operator new, so allocation
// counters see them. Sanitizer builds skip the recycling so that they still see Bullet's misuse.
struct BlockHeader {
    // The free list the block goes back to, or kUnpooled. It has to travel with the block because
    // Bullet's free hook is given the pointer alone, without a size.
    std::uint32_t sizeClass;
    std::uint32_t pad[3];  // keeps the block 16-byte aligned
};
// Marks a block that belongs to no size class; it goes straight back to operator delete.
constexpr std::uint32_t kUnpooled = 0xffffffffu;
constexpr int kSizeClasses = 12;  // 32 bytes … 64 KiB

// One free list per size class behind a single lock. The pool is shared by the worlds of the
// process, so the lock also covers worlds stepped on different threads.
struct BlockPool {
    std::mutex lock;
    std::vector<void*> free[kSizeClasses];
};
#if defined(__SANITIZE_ADDRESS__)
// With recycling off, blocks still carry a header, but each is marked kUnpooled and comes from the
// heap at its exact size.
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

BlockPool& blockPool() {
    // Outlives every world, also at exit. Made with the first world, with blocks ready for what
    // the first ride of a level asks for (contact pairs and manifolds as bodies meet, Bullet's
    // arrays growing to their size), so that even the first ride of a run keeps its steps off
    // the heap; the lists have room for the blocks given back.
    static BlockPool* pool = [] {
        auto* p = new BlockPool;
        if (!kRecycle) return p;
        // Blocks per class, 32 bytes … 64 KiB (about 0.8 MB): as many as a level and a crash with
        // the rider's ragdoll tumbling take (pairs and contact algorithms of 64 and 128 bytes),
        // and a few of the larger ones Bullet's arrays grow into.
        static constexpr int kReady[kSizeClasses] = {64, 320, 384, 64, 64, 64, 16, 16, 4, 4, 4, 4};
        for (int c = 0; c < kSizeClasses; ++c) {
            p->free[c].reserve(1024);
            for (int i = 0; i < kReady[c]; ++i) p->free[c].push_back(::operator new(std::size_t(32) << c));
        }
        return p;
    }();
    return *pool;
}

// Adds the 16-byte header, then takes the smallest class that holds the total. A request for 100
// bytes needs 116 and gets a 128-byte block of class 2. The largest pooled request is 65520 bytes,
// which fills a 64 KiB block exactly; one byte more goes to the heap unpooled.
void* allocThroughNew(size_t n) {
    std::size_t total = n + sizeof(BlockHeader);
    std::uint32_t cls = kUnpooled;
    if (kRecycle)
        for (int c = 0; c < kSizeClasses; ++c)
            if (total <= (std::size_t(32) << c)) {
                cls = static_cast<std::uint32_t>(c);
                break;
            }
    void* block = nullptr;
    if (cls != kUnpooled) {
        BlockPool& pool = blockPool();
        std::lock_guard<std::mutex> g(pool.lock);
        if (!pool.free[cls].empty()) {
            block = pool.free[cls].back();
            pool.free[cls].pop_back();
        }
    }
    // A pooled request that finds its list empty allocates the full class size, not just what was
    // asked, since the block will later serve other requests of that class.
    if (!block) block = ::operator new(cls == kUnpooled ? total : (std::size_t(32) << cls));
    static_cast<BlockHeader*>(block)->sizeClass = cls;
    return static_cast<char*>(block) + sizeof(BlockHeader);
}

// Steps back over the header to find the block and its class. The pointer must come from
// allocThroughNew: anything else has no header in front of it. Null is ignored.
void freeThroughNew(void* p) {
    if (!p) return;
    void* block = static_cast<char*>(p) - sizeof(BlockHeader);
    std::uint32_t cls = static_cast<BlockHeader*>(block)->sizeClass;
    if (cls == kUnpooled) {
        ::operator delete(block);
        return;
    }
    BlockPool& pool = blockPool();
    std::lock_guard<std::mutex> g(pool.lock);
    pool.free[cls].push_back(block);
}

float combine(float a, float b, int modeA, int modeB) {
    switch (static_cast<PhysicMaterialCombine>(std::max(modeA, modeB))) {
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
        default: return (a + b) * 0.5f;
    }
}

// Combine modes ride in the collision objects' spare user indices.
btScalar combinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return combine(a->getFriction(), b->getFriction(), a->getUserIndex2(), b->getUserIndex2());
}
btScalar combinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return combine(a->getRestitution(), b->getRestitution(), a->getUserIndex3(), b->getUserIndex3());
}

// The layer of the game object behind a Bullet object, read afresh on each call. Masking with 31
// keeps it a valid row and bit of the 32 by 32 layer matrix, so layer 33 would count as 1. Objects
// without an owner count as layer 0.
int layerOf(const btCollisionObject* o) {
    switch (o->getUserIndex()) {
        case kOwnerCollider: return static_cast<ColliderState*>(o->getUserPointer())->owner->gameObject().layer() & 31;
        case kOwnerBody: return static_cast<BodyState*>(o->getUserPointer())->owner->gameObject().layer() & 31;
        default: return 0;
    }
}

// For a collider with an object of its own this is the body it rides on, which is null for static
// colliders and for triggers that belong to no body.
const BodyState* ridingBody(const btCollisionObject* o) {
    switch (o->getUserIndex()) {
        case kOwnerCollider: return static_cast<ColliderState*>(o->getUserPointer())->body;
        case kOwnerBody: return static_cast<BodyState*>(o->getUserPointer());
        default: return nullptr;
    }
}

// Decides which pairs the broadphase keeps. Groups and masks must agree in both directions, the
// layers must not be set to ignore each other, and the two objects must not belong to the same
// body. The last rule keeps a trigger from reporting the body that carries it, or a sibling
// trigger.
struct Filter : btOverlapFilterCallback {
    const std::uint32_t* matrix = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // Looking at one direction is enough, because ignoreLayerCollision sets the bit in both
        // rows.
        if (matrix[layerOf(o0)] & (1u << layerOf(o1))) return false;
        const BodyState* b0 = ridingBody(o0);
        return !b0 || b0 != ridingBody(o1);
    }
};

// Beginning and ending at different distances keeps a resting contact from flickering. A solid
// pair at 0.015 does not start a collision, but one that already touches goes on touching there.
constexpr float kSolidEnter = 0.01f;  // contact offset at which a collision begins
constexpr float kSolidStay = 0.02f;   // and ends (Bullet's contact breaking distance)
constexpr float kTriggerEnter = 0.0f;
constexpr float kTriggerStay = 0.01f;

// Packs two ids into one sortable number, the first in the upper half: ids 1 and 2 give
// 0x0000000100000002. Callers put the lower id first, so a pair has one key whichever way round
// Bullet reports it.
std::uint64_t pairKey(int a, int b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

bool nearlyEqual(const Vec3& a, const Vec3& b, float eps) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}
// A quaternion and its negative are the same rotation, so the dot product may be close to 1 or to
// -1.
bool nearlyEqual(const Quat& a, const Quat& b, float eps) {
    return std::fabs(std::fabs(glm::dot(a, b)) - 1.0f) <= eps;
}

}  // namespace

// Installs the allocation hooks and the two material callbacks once per process. The hooks have to
// be in place before Bullet allocates anything: a block from its default allocator has no header,
// and freeThroughNew would read whatever lies in front of it. That is also why PhysicsImpl
// declares its route member ahead of its Bullet members.
BulletAllocationRoute::BulletAllocationRoute() {
    static const bool routed = [] {
        btAlignedAllocSetCustom(allocThroughNew, freeThroughNew);
        gCalculateCombinedFrictionCallback = combinedFriction;
        gCalculateCombinedRestitutionCallback = combinedRestitution;
        return true;
    }();
    (void)routed;
}

namespace {
// Null for an object without an owner among our states; refreshBounds then has nothing to compare
// with and recomputes on each call.
BoundsRecord* boundsOf(btCollisionObject* o) {
    if (!o->getUserPointer()) return nullptr;
    switch (o->getUserIndex()) {
        case kOwnerCollider: return &static_cast<ColliderState*>(o->getUserPointer())->bounds;
        case kOwnerBody: return &static_cast<BodyState*>(o->getUserPointer())->bounds;
        default: return nullptr;
    }
}

// A compound counts its changes, so a body whose children moved is seen as changed even when it
// stands still. Other shapes give 0, and whoever replaces one has to force the refresh.
int shapeRevision(const btCollisionObject* o) {
    const btCollisionShape* shape = o->getCollisionShape();
    return shape && shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getUpdateRevision() : 0;
}

// Compares exactly, without a tolerance: however small a move is, it must reach the bounds, or
// slow drift would leave them behind.
bool sameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] && a.getBasis()[1] == b.getBasis()[1] &&
           a.getBasis()[2] == b.getBasis()[2];
}
}  // namespace

// Skips the work when pose and shape revision match the last computation. Pass `force` when the
// bounds may be out of date for a reason these two do not show.
void DynamicsWorld::refreshBounds(btCollisionObject* o, bool force) {
    BoundsRecord* r = boundsOf(o);
    const int revision = shapeRevision(o);
    if (!force && r && r->known && r->shapeRevision == revision && sameTransform(r->at, o->getWorldTransform())) return;
    updateSingleAabb(o);
    if (r) {
        r->at = o->getWorldTransform();
        r->shapeRevision = revision;
        r->known = true;
    }
}

void DynamicsWorld::updateAabbs() {
    if (!bodies) {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            // As Bullet does: objects asleep keep their bounds.
            if (!o->isActive()) continue;
            // Static colliders, triggers and kinematic bodies are placed by the game, which updates
            // their bounds then.
            if (o->isStaticOrKinematicObject() && boundsOf(o)) continue;
            refreshBounds(o);
        }
        return;
    }
    // Only dynamic bodies are moved by a step. Their bounds are updated in the order the world
    // holds them, as a walk over all its objects would: the broadphase's tree, and through it the
    // order in which pairs are found and solved, depends on that order.
    movers_.clear();
    for (const auto& b : *bodies) {
        btRigidBody* body = b->body.get();
        if (!b->inWorld || body->isStaticOrKinematicObject() || !body->isActive()) continue;
        movers_.push_back(body);
    }
    std::sort(movers_.begin(), movers_.end(), [](const btCollisionObject* x, const btCollisionObject* y) {
        // The index is the object's place in Bullet's own list, so sorting by it restores the
        // order of a full walk.
        return x->getWorldArrayIndex() < y->getWorldArrayIndex();
    });
    for (btCollisionObject* o : movers_) refreshBounds(o);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    // A zero step would divide the motion by zero when Bullet derives velocities from it.
    if (timeStep == 0) return;
    const btVector3 zero(0, 0, 0);
    auto save = [&](btRigidBody* body) {
        if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) return;
        // Bullet would find no motion and write the zeros that are already there.
        if (body->getLinearVelocity() == zero && body->getAngularVelocity() == zero &&
            body->getInterpolationLinearVelocity() == zero && body->getInterpolationAngularVelocity() == zero &&
            !body->getMotionState() &&
            std::memcmp(&body->getInterpolationWorldTransform(), &body->getWorldTransform(), sizeof(btTransform)) == 0)
            return;
        body->saveKinematicState(timeStep);
    };
    // Each body's velocities come from its own poses alone: any order gives the same.
    if (bodies) {
        for (const auto& b : *bodies)
            if (b->inWorld) save(b->body.get());
        return;
    }
    for (int i = 0; i < m_collisionObjects.size(); ++i) save(btRigidBody::upcast(m_collisionObjects[i]));
}

namespace {
// Bullet's pools of contact manifolds and pair algorithms: room for 4 096 of each by default, 4 MB
// written through at start-up. A level meets a few hundred pairs at most (the thrown rider's
// limbs, a course of planks and boulders); past the pool Bullet takes blocks from the allocator,
// which recycles them, and plays the same.
btDefaultCollisionConstructionInfo collisionPools() {
    // Only the two pool sizes differ from Bullet's defaults.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}
}  // namespace

// The dispatcher, broadphase and solver are declared before the dynamics world, which keeps
// pointers to them, so they are built before it and destroyed after it.
PhysicsImpl::PhysicsImpl(World& w)
    : world(w),
      config(collisionPools()),
      dispatcher(&config),
      dynamics(&dispatcher, &broadphase, &solver, &config) {
    auto f = std::make_unique<Filter>();
    // The filter reads the live matrix through this pointer, so later calls to
    // ignoreLayerCollision need not tell it. Zeros in every row mean that no layers ignore each
    // other.
    f->matrix = layerMatrix;
    filter = std::move(f);
    std::fill(std::begin(layerMatrix), std::end(layerMatrix), 0u);
    dynamics.getPairCache()->setOverlapFilterCallback(filter.get());
    dynamics.bodies = &bodies;
    dynamics.reserveMovers(64);
    dynamics.setGravity(toBt(gravity));
    dynamics.setForceUpdateAllAabbs(false);
    colliderSlots.reserve(256);
    colliders.reserve(256);
    spareStates.reserve(256);
    bodies.reserve(64);
    wheels.reserve(16);
    tyres.reserve(16);
    // For pairs and lastPairs this room is also a limit: collectPairs adds no record beyond the
    // capacity. The two vectors are swapped each step, so they must be reserved alike.
    pairs.reserve(256);
    lastPairs.reserve(256);
    events.reserve(64);
    queuedExits.reserve(16);
    writeOrder.reserve(64);
    pendingColliders.reserve(64);
    freeIds.reserve(64);
}

PhysicsImpl::~PhysicsImpl() {
    // Components may outlive the physics, so each is told that it is no longer registered.
    // Colliders are detached before the bodies go, because detaching edits the compound and the
    // lists of the body.
    for (auto* w : wheels) w->registered_ = false;
    for (auto* s : colliders) {
        detach(*s);
        s->owner->state_ = nullptr;
    }
    for (auto& b : bodies) {
        removeFromWorld(*b);
        b->owner->state_ = nullptr;
    }
}

// ---------------------------------------------------------------- registration

void PhysicsImpl::addCollider(Collider& c) {
    // Gives the collider an id and a state but no Bullet object yet: the dirty topology makes the
    // next sync find its body and attach it. A collider that already has a state is left alone.
    if (c.state_) return;
    int id;
    if (!freeIds.empty()) {
        // Ids are reused, which keeps colliderSlots as short as the largest number of colliders
        // present at once. removeCollider drops the old pair records first, so a new owner of an
        // id is never matched with them.
        id = freeIds.back();
        freeIds.pop_back();
    } else {
        id = static_cast<int>(colliderSlots.size());
        colliderSlots.emplace_back();
    }
    // The state of a collider that left is kept (emptied) for the next one: the rider's colliders,
    // switched off while seated, come back in a crash without reaching the heap. A collider that
    // had a state kept for it takes one; the others leave the kept ones alone.
    const bool kept = c.stateKept_;
    if (kept) {
        c.stateKept_ = false;
        --statesKept;
    }
    // With three spares and three kept, a collider without a claim allocates a new state. One with
    // a claim has just lowered the count to two and takes a spare.
    if (!spareStates.empty() && (kept || spareStates.size() > statesKept)) {
        colliderSlots[id] = std::move(spareStates.back());
        spareStates.pop_back();
    } else {
        colliderSlots[id] = std::make_unique<ColliderState>();
    }
    ColliderState* s = colliderSlots[id].get();
    s->owner = &c;
    s->id = id;
    s->order = nextOrder++;
    c.state_ = s;
    colliders.push_back(s);
    pendingColliders.push_back(s);
    topologyDirty = true;
}

void PhysicsImpl::expectCollider(Collider& c) {
    // The lists of colliders have room for every one the scenes hold, on or off.
    const std::size_t n = ++expectedColliders;
    // Growing to at least twice the old capacity keeps reallocations rare while colliders are
    // announced one by one. With room for 256, the 257th makes room for 512.
    for (auto* v : {&colliders, &pendingColliders})
        if (v->capacity() < n) v->reserve(std::max(n, 2 * v->capacity()));
    if (colliderSlots.capacity() < n) colliderSlots.reserve(std::max(n, 2 * colliderSlots.capacity()));
    if (spareStates.capacity() < n) spareStates.reserve(std::max(n, 2 * spareStates.capacity()));
    if (freeIds.capacity() < n) freeIds.reserve(std::max(n, 2 * freeIds.capacity()));
    if (standalone.capacity() < n) standalone.reserve(std::max(n, 2 * standalone.capacity()));
    // Bounded: objects with colliders switched off that come and go leave no pile behind.
    if (!c.enabled() && !c.stateKept_ && statesKept < 64) {
        spareStates.push_back(std::make_unique<ColliderState>());
        c.stateKept_ = true;
        ++statesKept;
    }
}

// Gives up the claim but not the state, which stays among the spares and is now open to any
// collider.
void PhysicsImpl::forgetCollider(Collider& c) {
    if (expectedColliders > 0) --expectedColliders;
    if (c.stateKept_) {
        c.stateKept_ = false;
        --statesKept;
    }
}

// The order matters: the state leaves Bullet, the pair records and the lists before it is wiped,
// since all of these point at it. Its id is released last, once nothing refers to it.
void PhysicsImpl::removeCollider(Collider& c) {
    ColliderState* s = c.state_;
    if (!s) return;
    detach(*s);
    dropPairsOf(*s);
    std::erase(colliders, s);
    std::erase(pendingColliders, s);
    c.state_ = nullptr;
    int id = s->id;
    if (kRecycle) {
        // Ended and made anew in place: the next collider finds it as a fresh one.
        std::destroy_at(s);
        std::construct_at(s);
        // The slot is left null until addCollider hands out the id again.
        spareStates.push_back(std::move(colliderSlots[id]));
    } else {
        colliderSlots[id].reset();  // sanitizer builds see a state used after its collider left
    }
    freeIds.push_back(id);
}

// Creates the Bullet body with mass zero and the shared empty shape, outside the world.
// refreshBodyConfig gives it its mass and adds it at the next sync. The state is held by a
// unique_ptr, so the raw pointers to it stay good when the list of bodies grows.
void PhysicsImpl::addBody(Rigidbody& r) {
    if (r.state_) return;
    auto b = std::make_unique<BodyState>();
    b->owner = &r;
    b->compound = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &emptyShape);
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserIndex(kOwnerBody);
    b->body->setUserPointer(b.get());
    // Gyroscopic terms need a finite inertia on every axis, which frozen axes do not have.
    b->body->setFlags(b->body->getFlags() & ~(BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT |
                                               BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD |
                                               BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY));
    // Drag is applied by applyBodyInputs, so Bullet's own damping stays off.
    b->body->setDamping(0, 0);
    // Room for the colliders a body gains in a ride (a wheel's, say) and the triggers it carries.
    b->children.reserve(8);
    b->triggers.reserve(4);
    r.state_ = b.get();
    bodies.push_back(std::move(b));
    topologyDirty = true;
    depthDirty = true;
}

void PhysicsImpl::removeBody(Rigidbody& r) {
    BodyState* b = r.state_;
    if (!b) return;
    // Kept on the component so that a body enabled again goes on with the motion it had:
    // refreshBodyConfig hands these velocities to a newly made Bullet body.
    r.velocity_ = toVec(b->body->getLinearVelocity());
    r.angularVelocity_ = toVec(b->body->getAngularVelocity());
    // Its colliders become static (or join a body further up) at the next step.
    while (!b->children.empty()) {
        // Taking children from the back means that detach has no other child to move into the gap.
        ColliderState* s = b->children.back();
        detach(*s);
        pendingColliders.push_back(s);
    }
    while (!b->triggers.empty()) {
        ColliderState* s = b->triggers.back();
        detach(*s);
        pendingColliders.push_back(s);
    }
    removeFromWorld(*b);
    r.state_ = nullptr;
    // The write order holds raw pointers, so the entry must go before the next line destroys the
    // state.
    std::erase(writeOrder, b);
    std::erase_if(bodies, [&](auto& u) { return u.get() == b; });
    topologyDirty = true;
    depthDirty = true;
}

// The flag makes a second registration harmless; the list itself is not searched.
void PhysicsImpl::addWheel(WheelCollider& w) {
    if (w.registered_) return;
    w.registered_ = true;
    wheels.push_back(&w);
}

void PhysicsImpl::removeWheel(WheelCollider& w) {
    if (!w.registered_) return;
    w.registered_ = false;
    std::erase(wheels, &w);
}

// Picks up what was enabled before the world had a physics. Each component is tried as body,
// collider and wheel in turn, and those already registered are skipped by the add methods.
void PhysicsImpl::adoptExisting() {
    for (auto& o : world.objects()) {
        if (!o || o->destroyed()) continue;
        for (auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* r = componentCast<Rigidbody>(c.get())) addBody(*r);
            else if (auto* col = componentCast<Collider>(c.get())) addCollider(*col);
            else if (auto* w = componentCast<WheelCollider>(c.get())) addWheel(*w);
        }
    }
}

void PhysicsImpl::objectDestroyed(GameObject& o) {
    // Exits wait in the queue until the next step. Those with a partner on the dying object, or
    // with one already gone, are dropped, as there would be nobody to tell or to name.
    std::erase_if(queuedExits, [&](const PendingEvent& e) {
        const Collider* a = e.a.get();
        const Collider* b = e.b.get();
        return !a || !b || &a->gameObject() == &o || &b->gameObject() == &o;
    });
}

// ---------------------------------------------------------------- attachment

Rigidbody* PhysicsImpl::bodyOf(const Collider* c) {
    // Gives the body as of the last attachment, not by searching the hierarchy, so a collider that
    // was moved under another parent changes its body only at a sync that handles the topology.
    if (!c) return nullptr;
    if (ColliderState* s = c->state_; s && s->body) return s->body->owner;
    return nullptr;
}

// Walks from the collider's own object up through its parents and takes the first enabled body
// that is registered here. A body switched off is passed over, so its colliders join one further
// up or become static.
BodyState* PhysicsImpl::resolveBody(const Collider& c) const {
    for (const Transform* t = &c.gameObject().transform(); t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* r = componentCast<Rigidbody>(comp.get()); r && r->state_ && r->isActiveAndEnabled())
                return r->state_;
    return nullptr;
}

Vec3 PhysicsImpl::bodyComWorld(const BodyState& b) { return toVec(b.body->getCenterOfMassPosition()); }

// Builds the shape at the object's present world scale and notes scale, key and revision for later
// comparison, even when no shape comes out. The old shape is destroyed here, so the collider must
// be detached before.
void PhysicsImpl::buildShape(ColliderState& s) {
    Collider& c = *s.owner;
    s.scale = c.transform().lossyScale();
    s.key = c.shapeKey();
    s.revision = c.revision_;
    s.data = ShapeData{};
    c.buildShape(s.data, s.scale);
    if (s.data.shape) s.data.shape->setUserPointer(&s);
}

// Connects a detached collider to Bullet. Solid colliders of a body become children of its
// compound; triggers and colliders without a body get an object of their own. A collider without a
// shape stays out of the world.
void PhysicsImpl::attach(ColliderState& s, BodyState* b) {
    Collider& c = *s.owner;
    s.trigger = c.isTrigger;
    buildShape(s);
    if (!s.data.shape) return;
    const PhysicMaterial* m = c.material();
    if (!m) m = &noMaterial();
    s.friction = m->dynamicFriction;
    s.restitution = m->bounciness;
    s.frictionCombine = static_cast<int>(m->frictionCombine);
    s.bounceCombine = static_cast<int>(m->bounceCombine);

    if (b && !s.trigger) {
        if (s.data.concave) {
            Log::line("MeshCollider on " + c.gameObject().name() +
                      " moves with a rigid body: a concave mesh is used as its convex hull");
            auto* mesh = static_cast<MeshCollider*>(&c);
            bool was = mesh->convex;
            mesh->convex = true;
            buildShape(s);
            mesh->convex = was;
            // The key noted by buildShape was taken with the convex flag raised. It is taken again
            // with the flag as the game set it, or sync would see a difference at each step and
            // rebuild the hull every time.
            s.key = c.shapeKey();
        }
        s.body = b;
        s.child = static_cast<int>(b->children.size());
        b->children.push_back(&s);
        // Forced, this only works out and stores the pose in the body's frame; the child does not
        // yet exist in the compound.
        placeChild(s, true);
        // Bullet places a body by its centre of mass, so the compound's origin lies there and each
        // child is shifted back by it. A shape at x = 3 in a body whose centre of mass is at x = 1
        // sits at x = 2 in the compound.
        btTransform local(toBt(s.bodyLocalRot), toBt(s.bodyLocalPos - b->com));
        b->compound->addChildShape(local, s.data.shape.get());
        b->massDirty = true;
        // The contact algorithms cached for this body's pairs were made for the old set of
        // children; dropping them lets Bullet build them anew.
        if (b->inWorld && b->body->getBroadphaseHandle())
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b->body->getBroadphaseHandle(), &dispatcher);
        s.version = c.transform().version();
        return;
    }
    // For a trigger on a body this is set first, because makeStandalone picks group and mask by it
    // and enters the trigger in the body's list.
    s.body = b;
    makeStandalone(s);
}

// Wraps the shape in a static collision object. The user index and pointer lead from Bullet back
// to the state, and the spare user indices carry the combine modes for the material callbacks.
void PhysicsImpl::makeStandalone(ColliderState& s) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(s.data.shape.get());
    o->setUserIndex(kOwnerCollider);
    o->setUserPointer(&s);
    o->setFriction(s.friction);
    o->setRestitution(s.restitution);
    o->setUserIndex2(s.frictionCombine);
    o->setUserIndex3(s.bounceCombine);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    int group, mask;
    if (s.trigger && s.body) {
        group = kGroupTriggerBody;
        mask = kGroupAll;
        // Bullet skips a pair in which both objects are inactive. A trigger riding on a body stays
        // active so that it notices sleeping or static things; the static ones below rest and rely
        // on the other side being awake.
        o->setActivationState(DISABLE_DEACTIVATION);
        s.body->triggers.push_back(&s);
    } else if (s.trigger) {
        group = kGroupTriggerStatic;
        mask = kGroupDynamic | kGroupKinematic | kGroupTriggerBody;
        o->setActivationState(ISLAND_SLEEPING);
    } else {
        group = kGroupStatic;
        mask = kGroupDynamic | kGroupTriggerBody;
        o->setActivationState(ISLAND_SLEEPING);
    }
    s.object = std::move(o);
    // Placed before it joins the world, since Bullet computes the first bounds from this pose when
    // the object is added.
    placeStandalone(s);
    dynamics.addCollisionObject(s.object.get(), group, mask);
    // Keeps the list sorted by the time the collider was added. One that is detached and attached
    // again returns to its old place instead of the end, so the order of visits does not depend on
    // rebuilds.
    const auto at = std::upper_bound(standalone.begin(), standalone.end(), s.order,
                                     [](std::uint64_t order, const StandaloneEntry& e) { return order < e.state->order; });
    standalone.insert(at, StandaloneEntry{&s.owner->transform(), &s});
}

// Takes the collider out of Bullet but keeps its state and shape, ready for attach. Calling it on
// a collider that is not attached changes nothing.
void PhysicsImpl::detach(ColliderState& s) {
    if (s.object) {
        dynamics.removeCollisionObject(s.object.get());
        s.object.reset();
        std::erase_if(standalone, [&](const StandaloneEntry& e) { return e.state == &s; });
        if (s.body) std::erase(s.body->triggers, &s);
    } else if (s.body && s.child >= 0) {
        BodyState& b = *s.body;
        int i = s.child;
        // Bullet moves the last child into the freed place; so do we.
        b.compound->removeChildShapeByIndex(i);
        // With three children, removing child 0 puts child 2 in its place, and its stored index
        // becomes 0. The two lists must match index by index, because contacts and ray hits name a
        // child by its index.
        b.children[i] = b.children.back();
        b.children[i]->child = i;
        b.children.pop_back();
        b.compound->recalculateLocalAabb();
        b.massDirty = true;
        if (b.inWorld && b.body->getBroadphaseHandle())
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), &dispatcher);
    }
    s.body = nullptr;
    s.child = -1;
}

void PhysicsImpl::dropPairsOf(ColliderState& s) {
    for (auto& p : lastPairs) {
        // Ending a touch is an event for triggers alone, so solid pairs are forgotten without one.
        if ((p.a != &s && p.b != &s) || !p.trigger) continue;
        PendingEvent e;
        e.kind = EventKind::TriggerExit;
        // The exit holds references to the components rather than the states, as the state may be
        // wiped before delivery.
        e.a = p.a->owner;
        e.b = p.b->owner;
        queuedExits.push_back(std::move(e));
    }
    std::erase_if(lastPairs, [&](const PairRecord& p) { return p.a == &s || p.b == &s; });
}

// Finds the collider that a contact or ray hit belongs to. For a body the child index selects it;
// when Bullet gives no usable index, a single child is the sure answer, and with several the
// result is null.
ColliderState* PhysicsImpl::stateOf(const btCollisionObject* o, int child) {
    if (!o) return nullptr;
    switch (o->getUserIndex()) {
        case kOwnerCollider: return static_cast<ColliderState*>(o->getUserPointer());
        case kOwnerBody: {
            auto* b = static_cast<BodyState*>(o->getUserPointer());
            if (child >= 0 && child < static_cast<int>(b->children.size())) return b->children[child];
            if (b->children.size() == 1) return b->children[0];
            return nullptr;
        }
        default: return nullptr;
    }
}

Collider* PhysicsImpl::colliderOf(const btCollisionObject* o, int child) {
    ColliderState* s = stateOf(o, child);
    return s ? s->owner : nullptr;
}

// ---------------------------------------------------------------- placing

void PhysicsImpl::placeChild(ColliderState& s, bool force) {
    // Expresses the shape's centre and rotation in the body object's frame, without the centre of
    // mass. Changes below the tolerance are not stored, so slow drift adds up against the old pose
    // until it is large enough to count.
    BodyState& b = *s.body;
    const Transform& bt = b.owner->transform();
    const Transform& ct = s.owner->transform();
    Quat bodyRotInv = glm::inverse(bt.rotation());
    Vec3 pos = bodyRotInv * (ct.transformPoint(s.owner->shapeCenter()) - bt.position());
    Quat rot = glm::normalize(bodyRotInv * ct.rotation());
    if (!force && nearlyEqual(pos, s.bodyLocalPos, 1e-5f) && nearlyEqual(rot, s.bodyLocalRot, 1e-6f)) return;
    s.bodyLocalPos = pos;
    s.bodyLocalRot = rot;
    if (s.child >= 0 && !force) {
        // Changes the child in the compound and recomputes its local bounds at once; the body's
        // bounds in the broadphase follow from them.
        b.compound->updateChildTransform(s.child, btTransform(toBt(rot), toBt(pos - b.com)), true);
        if (b.inWorld) dynamics.refreshBounds(b.body.get(), true);
    }
}

// The interpolation pose is set too, so that Bullet sees a placed object and not one in motion.
// Before the object joins the world it has no broadphase handle and there are no bounds to
// refresh.
void PhysicsImpl::placeStandalone(ColliderState& s) {
    const Transform& ct = s.owner->transform();
    btTransform t(toBt(ct.rotation()), toBt(ct.transformPoint(s.owner->shapeCenter())));
    s.object->setWorldTransform(t);
    s.object->setInterpolationWorldTransform(t);
    s.version = ct.version();
    if (s.object->getBroadphaseHandle()) dynamics.refreshBounds(s.object.get(), true);
}

// ---------------------------------------------------------------- bodies

void PhysicsImpl::addToWorld(BodyState& b) {
    if (b.inWorld) return;
    b.body->setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(&emptyShape) : b.compound.get());
    int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
    // A kinematic body meets dynamic bodies and triggers but neither static colliders nor other
    // kinematic bodies, whose motion it could not change.
    int mask = b.kinematic ? (kGroupDynamic | kGroupTriggerStatic | kGroupTriggerBody) : kGroupAll;
    dynamics.addRigidBody(b.body.get(), group, mask);
    // Adding a body gives it the world's gravity, which has to be taken back for one that does not
    // want any.
    if (!b.useGravity) b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
}

void PhysicsImpl::removeFromWorld(BodyState& b) {
    if (!b.inWorld) return;
    dynamics.removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Compares the component's fields with what was last applied and passes on the differences. Most
// of them only mark the mass dirty, so updateMass runs once for several changes.
void PhysicsImpl::refreshBodyConfig(BodyState& b) {
    Rigidbody& r = *b.owner;
    btRigidBody& body = *b.body;
    // Group and mask are fixed when a body is added, so a switch between kinematic and dynamic
    // takes it out and puts it back.
    if (r.isKinematic != b.kinematic || !b.inWorld) {
        // A negative mass means that updateMass has never run, so this is a new Bullet body, and
        // it receives the velocities waiting on the component.
        bool first = !b.inWorld && b.mass < 0;
        removeFromWorld(b);
        b.kinematic = r.isKinematic;
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        b.massDirty = true;
        // An impossible value, so that the comparison below applies the sleep setting again.
        b.sleepThreshold = -2;
        // The mass must be set before the body is added: Bullet treats a body of zero mass as
        // static and would give it no gravity.
        updateMass(b);
        addToWorld(b);
        if (first) {
            body.setLinearVelocity(toBt(r.velocity_));
            body.setAngularVelocity(toBt(r.angularVelocity_));
        }
    }
    if (r.mass != b.mass || r.constraints != b.constraints) b.massDirty = true;
    // updateMass writes its result to both fields, so a difference can only come from the game.
    // From then on the centre of mass is no longer computed from the colliders.
    if (r.centerOfMass != r.appliedCenterOfMass_) {
        r.customCenterOfMass_ = true;
        b.massDirty = true;
    }
    if (r.inertiaTensor != r.appliedInertia_) {
        r.customInertia_ = true;
        b.massDirty = true;
    }
    if (b.massDirty) updateMass(b);
    if (r.useGravity != b.useGravity) {
        b.useGravity = r.useGravity;
        body.setFlags(r.useGravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(r.useGravity ? toBt(gravity) : btVector3(0, 0, 0));
    }
    float sleep = b.kinematic ? 0.0f : r.sleepThreshold;
    if (sleep != b.sleepThreshold) {
        b.sleepThreshold = sleep;
        if (sleep <= 0) {
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            // Bullet's plain setter refuses to leave DISABLE_DEACTIVATION, hence the forced one.
            if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
            // The threshold is kinetic energy per kilogram, v²/2, while Bullet wants a speed:
            // 0.005 gives 0.1. The same number serves for linear and angular speed.
            float v = std::sqrt(2.0f * sleep);
            body.setSleepingThresholds(v, v);
        }
    }
    if (r.continuousCollision != b.ccd) {
        b.ccd = r.continuousCollision;
        b.massDirty = true;
        updateMass(b);
    }
}

// Derives centre of mass, inertia, surface and swept-sphere settings from the component and its
// solid children, and hands them to Bullet. The centre of mass comes first, since the inertia is
// taken about it.
void PhysicsImpl::updateMass(BodyState& b) {
    b.massDirty = false;
    Rigidbody& r = *b.owner;
    btRigidBody& body = *b.body;
    b.mass = r.mass;
    b.constraints = r.constraints;
    float mass = std::max(r.mass, 1e-6f);

    // Mass spread over the solid colliders by volume.
    float volume = 0;
    // The small floor keeps the total above zero, so that shapes without volume still share the
    // mass.
    for (auto* s : b.children) volume += std::max(s->data.volume, 1e-9f);
    Vec3 com(0);
    if (r.customCenterOfMass_) {
        com = r.centerOfMass;
    } else if (!b.children.empty()) {
        // An average weighted by volume: volumes 1 and 3 at x = 0 and x = 4 put the centre at x =
        // 3.
        for (auto* s : b.children) com += s->bodyLocalPos * (std::max(s->data.volume, 1e-9f) / volume);
    }
    // Used as it stands for a body with neither colliders nor an inertia set by the game.
    Vec3 inertia(0.1f * mass);
    if (r.customInertia_) {
        inertia = r.inertiaTensor;
    } else if (!b.children.empty()) {
        inertia = Vec3(0);
        for (auto* s : b.children) {
            float m = mass * std::max(s->data.volume, 1e-9f) / volume;
            btVector3 li(0, 0, 0);
            s->data.shape->calculateLocalInertia(m, li);
            glm::mat3 rot = glm::mat3_cast(s->bodyLocalRot);
            // Turns the shape's inertia from its own axes into the body's.
            glm::mat3 own = rot * glm::mat3(glm::vec3(li.x(), 0, 0), glm::vec3(0, li.y(), 0), glm::vec3(0, 0, li.z())) *
                            glm::transpose(rot);
            Vec3 d = s->bodyLocalPos - com;
            float d2 = glm::dot(d, d);
            // The parallel axis theorem, of which the diagonal alone is kept. A part of mass 2
            // lying 3 up the y axis adds 18 about x and z and nothing about y.
            inertia += Vec3(own[0][0] + m * (d2 - d.x * d.x), own[1][1] + m * (d2 - d.y * d.y),
                            own[2][2] + m * (d2 - d.z * d.z));
        }
    }
    // Written back for the game to read, and remembered so that refreshBodyConfig can tell a later
    // change by the game from this result.
    r.centerOfMass = r.appliedCenterOfMass_ = com;
    r.inertiaTensor = r.appliedInertia_ = inertia;

    // Moving the centre of mass keeps the object where it is and the material's velocities.
    if (com != b.com) {
        btTransform t = body.getWorldTransform();
        Quat rot = toQuat(t.getRotation());
        Vec3 objectPos = toVec(t.getOrigin()) - rot * b.com;
        Vec3 shift = rot * (com - b.com);
        // The point that becomes the new centre of mass already moves because the body turns, so
        // its velocity includes the spin. Keeping the old velocity would change the motion of the
        // whole object.
        btVector3 v = body.getLinearVelocity() + body.getAngularVelocity().cross(toBt(shift));
        b.com = com;
        // The object's position was found with the old centre of mass and stays fixed; only
        // Bullet's origin moves.
        t.setOrigin(toBt(objectPos + rot * com));
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        body.setLinearVelocity(v);
        body.setInterpolationLinearVelocity(v);
        for (auto* s : b.children)
            b.compound->updateChildTransform(s->child, btTransform(toBt(s->bodyLocalRot), toBt(s->bodyLocalPos - com)), false);
        b.compound->recalculateLocalAabb();
    }
    b.inertia = inertia;

    btCollisionShape* shape = b.children.empty() ? static_cast<btCollisionShape*>(&emptyShape) : b.compound.get();
    // A body that gains its first child or loses its last one changes between the compound and the
    // empty shape, and it leaves the world while its shape is replaced.
    if (body.getCollisionShape() != shape) {
        bool was = b.inWorld;
        removeFromWorld(b);
        body.setCollisionShape(shape);
        if (was) addToWorld(b);
    }
    if (!b.children.empty()) {
        // Bullet keeps one friction and one bounce per body, so the first child's material stands
        // for all of them. sync marks the mass dirty when a child's material changes, which leads
        // here.
        const PhysicMaterial* m = b.children[0]->owner->material();
        if (!m) m = &noMaterial();
        body.setFriction(m->dynamicFriction);
        body.setRestitution(m->bounciness);
        body.setUserIndex2(static_cast<int>(m->frictionCombine));
        body.setUserIndex3(static_cast<int>(m->bounceCombine));
    }

    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearFactor(btVector3(1, 1, 1));
    } else {
        body.setMassProps(mass, toBt(inertia));
        auto frozen = [&](RigidbodyConstraints f) { return hasFlag(r.constraints, f); };
        // An inverse inertia of zero means that no torque turns the body about that axis. Rotation
        // is frozen along the body's own axes, position below along the world's.
        btVector3 inv = body.getInvInertiaDiagLocal();
        if (frozen(RigidbodyConstraints::FreezeRotationX)) inv.setX(0);
        if (frozen(RigidbodyConstraints::FreezeRotationY)) inv.setY(0);
        if (frozen(RigidbodyConstraints::FreezeRotationZ)) inv.setZ(0);
        body.setInvInertiaDiagLocal(inv);
        body.setLinearFactor(btVector3(frozen(RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                       frozen(RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                       frozen(RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
    }
    body.updateInertiaTensor();
    if (b.inWorld) dynamics.refreshBounds(&body, true);

    if (b.ccd && !b.children.empty()) {
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 e = hi - lo;
        // Sweeping starts when a step moves the body further than half its thinnest side. With a
        // side of 0.2 the threshold is 0.1 and the swept sphere has a radius of 0.08, which fits
        // inside the body.
        float thin = std::max(0.01f, std::min({e.x(), e.y(), e.z()}));
        body.setCcdMotionThreshold(thin * 0.5f);
        body.setCcdSweptSphereRadius(thin * 0.4f);
    } else {
        body.setCcdMotionThreshold(0);
    }
}

// Takes over a pose set through the transform or a pending move, then the poses of children that
// moved within the body. A body nobody touched since the write-back keeps Bullet's own pose.
void PhysicsImpl::readBodyPose(BodyState& b) {
    Rigidbody& r = *b.owner;
    Transform& t = r.transform();
    btRigidBody& body = *b.body;
    const bool moving = r.hasMovePosition_ || r.hasMoveRotation_;
    b.moved = b.moved || moving;  // until the write-back after the step
    if (t.version() != b.writtenVersion || moving) {
        // A move request wins over the transform. With a request for position alone, the rotation
        // comes from the transform, and the other way round.
        Vec3 p = r.hasMovePosition_ ? r.movePosition_ : t.position();
        Quat q = glm::normalize(r.hasMoveRotation_ ? r.moveRotation_ : t.rotation());
        r.hasMovePosition_ = r.hasMoveRotation_ = false;
        // With the centre of mass at the object's origin the offset is a zero (of either sign),
        // which leaves any coordinate but a zero as it is.
        const bool atOrigin = b.com == Vec3(0) && p.x != 0 && p.y != 0 && p.z != 0;
        btTransform bt(toBt(q), toBt(atOrigin ? p : p + q * b.com));
        body.setWorldTransform(bt);
        // A kinematic body's inertia is zero in any pose.
        if (!b.kinematic) {
            // A kinematic body keeps its old interpolation pose on purpose: Bullet finds its
            // velocity from the difference between that pose and the new one.
            body.setInterpolationWorldTransform(bt);
            body.updateInertiaTensor();
        }
        wake(body);
        b.writtenVersion = t.version();
    }
    for (auto* s : b.children) {
        const Transform& ct = s->owner->transform();
        if (ct.version() == s->version) continue;
        s->version = ct.version();
        if (!nearlyEqual(ct.lossyScale(), s->scale, 1e-5f)) {
            detach(*s);
            pendingColliders.push_back(s);
            topologyDirty = true;
            break;  // the children list changed; the rest is looked at next step
        }
        placeChild(*s, false);
    }
    // A body without shapes (a seated rider's limbs) has nothing in the broadphase worth moving.
    if (b.inWorld && !b.children.empty()) dynamics.refreshBounds(&body);
}

// Removes spin about frozen axes, limits the rest to maxAngularVelocity and clears velocity along
// frozen positions. It runs before and after Bullet's step, as the solver may bring such motion
// back.
void PhysicsImpl::constrainAngular(BodyState& b) {
    if (b.kinematic) return;
    btRigidBody& body = *b.body;
    btVector3 w = body.getAngularVelocity();
    int frozen = static_cast<int>(b.constraints) & static_cast<int>(RigidbodyConstraints::FreezeRotation);
    if (frozen) {
        const btMatrix3x3& basis = body.getWorldTransform().getBasis();
        // The frozen axes belong to the body, so the spin is turned into its frame, cleared there
        // and turned back.
        btVector3 local = basis.transpose() * w;
        if (frozen & static_cast<int>(RigidbodyConstraints::FreezeRotationX)) local.setX(0);
        if (frozen & static_cast<int>(RigidbodyConstraints::FreezeRotationY)) local.setY(0);
        if (frozen & static_cast<int>(RigidbodyConstraints::FreezeRotationZ)) local.setZ(0);
        w = basis * local;
    }
    float maxW = b.owner->maxAngularVelocity;
    float len = w.length();
    // Scaling the whole vector keeps the axis of spin: a speed of 14 with a limit of 7 is halved.
    // A negative limit switches the cap off.
    if (maxW >= 0 && len > maxW) w *= maxW / len;
    body.setAngularVelocity(w);
    btVector3 v = body.getLinearVelocity() * body.getLinearFactor();
    body.setLinearVelocity(v);
}

// Hands the forces collected since the last step to Bullet and empties the collectors. Velocity
// changes act directly on the velocities, forces and torques through Bullet's integration in the
// coming step.
void PhysicsImpl::applyBodyInputs(BodyState& b, float dt) {
    Rigidbody& r = *b.owner;
    btRigidBody& body = *b.body;
    // Impact speeds are worked out after the solver has changed the velocities, so the earlier
    // ones are kept here.
    b.preVelocity = body.getLinearVelocity();
    b.preAngular = body.getAngularVelocity();
    if (b.kinematic) {
        // Emptied for a kinematic body too, or pushes saved up meanwhile would all act at once
        // when it becomes dynamic.
        r.force_ = r.acceleration_ = r.velocityChange_ = Vec3(0);
        r.torque_ = r.angularAcceleration_ = r.angularImpulse_ = r.angularVelocityChange_ = Vec3(0);
        return;
    }
    const Vec3 zero(0);
    bool pushed = r.force_ != zero || r.acceleration_ != zero || r.velocityChange_ != zero || r.torque_ != zero ||
                  r.angularAcceleration_ != zero || r.angularImpulse_ != zero || r.angularVelocityChange_ != zero;
    btVector3 v = body.getLinearVelocity();
    btVector3 w = body.getAngularVelocity();
    if (pushed) {
        float mass = std::max(r.mass, 1e-6f);
        v += toBt(r.velocityChange_) * body.getLinearFactor();
        w += body.getInvInertiaTensorWorld() * toBt(r.angularImpulse_) + toBt(r.angularVelocityChange_);
        // An acceleration is turned into a force by the mass, so that Bullet's division by the
        // mass gives it back.
        body.applyCentralForce(toBt(r.force_ + r.acceleration_ * mass));
        // Torque for an angular acceleration, through the inertia in the body's own axes.
        const btMatrix3x3& basis = body.getWorldTransform().getBasis();
        btVector3 alpha = basis.transpose() * toBt(r.angularAcceleration_);
        btVector3 tau = basis * (alpha * toBt(b.inertia));
        body.applyTorque(toBt(r.torque_) + tau);
        r.force_ = r.acceleration_ = r.velocityChange_ = Vec3(0);
        r.torque_ = r.angularAcceleration_ = r.angularImpulse_ = r.angularVelocityChange_ = Vec3(0);
        body.activate(true);
    }
    // A sleeping body that nobody pushed has no motion to damp. The test comes after the push,
    // which wakes it.
    if (!body.isActive()) return;
    // A drag of 5 over a step of 0.02 keeps 0.9 of the velocity. The floor at zero stops a very
    // large drag from turning the motion round.
    v *= std::max(0.0f, 1.0f - r.drag * dt);
    w *= std::max(0.0f, 1.0f - r.angularDrag * dt);
    body.setLinearVelocity(v);
    body.setAngularVelocity(w);
    constrainAngular(b);
}

// ---------------------------------------------------------------- the step

void PhysicsImpl::sync() {
    // The flag is cleared before the work, since readBodyPose further down may raise it again for
    // the next sync. Colliders already placed with the right body are left as they are.
    if (topologyDirty) {
        topologyDirty = false;
        for (ColliderState* s : colliders) {
            BodyState* want = resolveBody(*s->owner);
            bool placed = s->object || s->child >= 0;
            if (placed && want == s->body) continue;
            detach(*s);
            attach(*s, want);
        }
        pendingColliders.clear();
        depthDirty = true;
    }
    // Fields the game may have written since the last step.
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        ColliderState& s = *colliders[i];
        Collider& c = *s.owner;
        if (!s.data.shape) {
            if (c.shapeKey() != s.key || c.revision_ != s.revision) {
                BodyState* b = s.body;
                detach(s);
                attach(s, b);
            }
            continue;
        }
        // A change of trigger, key or revision cannot be applied to an existing shape, so the
        // collider is detached and attached again to the same body.
        if (c.isTrigger != s.trigger || c.shapeKey() != s.key || c.revision_ != s.revision) {
            BodyState* b = s.body;
            detach(s);
            attach(s, b);
            continue;
        }
        const PhysicMaterial* m = c.material();
        if (!m) m = &noMaterial();
        // A material can change without a rebuild. A standalone object takes the values here,
        // while a body collects them in updateMass.
        if (m->dynamicFriction != s.friction || m->bounciness != s.restitution ||
            static_cast<int>(m->frictionCombine) != s.frictionCombine ||
            static_cast<int>(m->bounceCombine) != s.bounceCombine) {
            s.friction = m->dynamicFriction;
            s.restitution = m->bounciness;
            s.frictionCombine = static_cast<int>(m->frictionCombine);
            s.bounceCombine = static_cast<int>(m->bounceCombine);
            if (s.object) {
                s.object->setFriction(s.friction);
                s.object->setRestitution(s.restitution);
                s.object->setUserIndex2(s.frictionCombine);
                s.object->setUserIndex3(s.bounceCombine);
            } else if (s.body) {
                s.body->massDirty = true;
            }
        }
        if (s.object && c.transform().version() != s.version) {
            // The scale is built into the shape, so a new scale needs a rebuild, while a mere move
            // only needs placing.
            if (!nearlyEqual(c.transform().lossyScale(), s.scale, 1e-5f)) {
                BodyState* b = s.body;
                detach(s);
                attach(s, b);
            } else {
                placeStandalone(s);
            }
        }
    }
    // Sorted by depth, parents come before their children. writeBack relies on it: moving a parent
    // carries its children along, and a child body must get its own world pose after that.
    if (depthDirty) {
        depthDirty = false;
        writeOrder.clear();
        for (auto& b : bodies) {
            int d = 0;
            for (const Transform* t = b->owner->transform().parent(); t; t = t->parent()) ++d;
            b->depth = d;
            writeOrder.push_back(b.get());
        }
        std::sort(writeOrder.begin(), writeOrder.end(), [](const BodyState* a, const BodyState* b) {
            return a->depth < b->depth;
        });
    }
    // Bodies come after the colliders, so that mass and inertia are computed from the final set of
    // children. The settings are applied before the pose is read, because the pose needs the
    // current centre of mass.
    for (auto& b : bodies) {
        refreshBodyConfig(*b);
        readBodyPose(*b);
    }
}

// Does as little as a ray cast can do with. Anything that alters attachment, scale, the centre of
// mass or the kind of a body hands over to the full sync.
void PhysicsImpl::syncForQuery() {
    if (topologyDirty) return sync();
    // A query sees colliders where their objects stand now. Their fields (shape, trigger,
    // material) are read by the step's own sync and take effect at the next step, so a query
    // need not look at them: it only looks for standalone colliders that moved.
    for (const StandaloneEntry& e : standalone) {
        const Transform& t = *e.transform;
        if (t.version() == e.state->version) continue;
        if (!nearlyEqual(t.lossyScale(), e.state->scale, 1e-5f)) return sync();
        placeStandalone(*e.state);
    }
    for (auto& b : bodies) {
        const Rigidbody& r = *b->owner;
        if (r.isKinematic != b->kinematic || !b->inWorld || r.centerOfMass != r.appliedCenterOfMass_) return sync();
        // A kinematic body without shapes (a seated rider's limb) is nothing a query can meet; the
        // step's own sync places it, and only the last pose before a step counts for its motion.
        if (b->kinematic && b->children.empty() && !r.hasMovePosition_ && !r.hasMoveRotation_) continue;
        readBodyPose(*b);
    }
}

// Runs one step in a fixed order. Inputs and wheels change velocities before Bullet solves, and
// finite states are noted after them, just before the solver runs. Events go out last, when the
// transforms already show the result, so handlers see the world as it is after the step.
void PhysicsImpl::step(float dt) {
    lastDt = dt;
    sync();
    for (auto& b : bodies) applyBodyInputs(*b, dt);
    simulateWheels(dt);
    for (auto& b : bodies) keepFiniteState(*b);
    // With no sub-steps allowed Bullet advances by exactly dt in a single step, instead of saving
    // up time and interpolating.
    dynamics.stepSimulation(dt, 0, dt);
    ++steps;
    for (auto& b : bodies) {
        if (b->body->isActive()) constrainAngular(*b);
        restoreIfNotFinite(*b);
    }
    writeBack();
    // Bullet updates bounds at the start of its step, before it moves the bodies. Doing it again
    // here lets ray casts between steps find the bodies where they are now.
    dynamics.updateAabbs();
    collectPairs();
    deliverEvents();
}

namespace {
// Any infinity or NaN among the numbers turns its product with zero into a NaN: one test for
// all of them instead of one branch each (three numbers a vector, the fourth is padding).
#if defined(__SSE2__)
inline int finiteLanes(const btVector3& v) {
    // The ordered comparison fails for NaN alone, so the result has one bit set for each finite
    // lane. Callers mask with 7 to leave out the padding lane.
    const __m128 z = _mm_mul_ps(_mm_loadu_ps(v.m_floats), _mm_setzero_ps());
    return _mm_movemask_ps(_mm_cmpord_ps(z, z));
}
// The pose's own numbers: a rotation basis with finite entries has a finite quaternion.
bool finite(const btTransform& t) {
    const btMatrix3x3& m = t.getBasis();
    return (finiteLanes(t.getOrigin()) & finiteLanes(m[0]) & finiteLanes(m[1]) & finiteLanes(m[2]) & 7) == 7;
}
bool finite(const btVector3& a, const btVector3& b) { return (finiteLanes(a) & finiteLanes(b) & 7) == 7; }
#else
// Finite numbers give a sum of zero. One infinity or NaN makes the sum NaN, which equals nothing,
// and the test fails.
bool finite(const btVector3& v) { return v.x() * 0.0f + v.y() * 0.0f + v.z() * 0.0f == 0.0f; }
bool finite(const btTransform& t) {
    const btMatrix3x3& m = t.getBasis();
    const btVector3& o = t.getOrigin();
    float sum = o.x() * 0.0f + o.y() * 0.0f + o.z() * 0.0f;
    for (int i = 0; i < 3; ++i) sum += m[i].x() * 0.0f + m[i].y() * 0.0f + m[i].z() * 0.0f;
    return sum == 0.0f;
}
bool finite(const btVector3& a, const btVector3& b) { return finite(a) && finite(b); }
#endif
}  // namespace

// Notes pose and velocities together, and only when all of them are finite, so that a later
// restore never mixes two moments.
void PhysicsImpl::keepFiniteState(BodyState& b) {
    const btRigidBody& body = *b.body;
    b.finiteBefore = finite(body.getWorldTransform());
    if (!b.finiteBefore || !finite(body.getLinearVelocity(), body.getAngularVelocity())) return;
    b.lastFinite = body.getWorldTransform();
    b.lastFiniteLinear = body.getLinearVelocity();
    b.lastFiniteAngular = body.getAngularVelocity();
    b.hasLastFinite = true;
}

void PhysicsImpl::restoreIfNotFinite(BodyState& b) {
    btRigidBody& body = *b.body;
    // Bullet's step leaves a kinematic body's pose as it found it, and sets its velocities only.
    const bool poseFinite = (b.kinematic && b.finiteBefore) || finite(body.getWorldTransform());
    if (poseFinite && finite(body.getLinearVelocity(), body.getAngularVelocity())) return;
    if (!b.nanReported) {
        b.nanReported = true;
        world.log().write("Physics: " + b.owner->gameObject().path() +
                          " left the finite numbers; put back to its last finite state");
    }
    const btTransform t = b.hasLastFinite ? b.lastFinite : btTransform::getIdentity();
    // The interpolation state is replaced along with the real one, as it may hold the same broken
    // numbers and would feed them into a later step.
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    if (body.getMotionState()) body.getMotionState()->setWorldTransform(t);
    body.setLinearVelocity(b.hasLastFinite ? b.lastFiniteLinear : btVector3(0, 0, 0));
    body.setAngularVelocity(b.hasLastFinite ? b.lastFiniteAngular : btVector3(0, 0, 0));
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    body.clearForces();
    body.activate(true);
    // Written back to the object like any move, also for a kinematic body.
    b.moved = true;
}

void PhysicsImpl::writeBack() {
    // Copies Bullet's poses to the transforms. Sleeping bodies have not moved, and a kinematic
    // body stands where its transform put it unless a move request or a restore placed it.
    for (BodyState* b : writeOrder) {
        btRigidBody& body = *b->body;
        if (!b->inWorld) continue;
        if (b->kinematic ? !b->moved : !body.isActive()) continue;
        b->moved = false;
        const btTransform& t = body.getWorldTransform();
        Quat q = toQuat(t.getRotation());
        // Bullet's origin is the centre of mass, so its offset, turned with the body, is taken off
        // to get the object's position.
        Vec3 p = toVec(t.getOrigin()) - q * b->com;
        Transform& tr = b->owner->transform();
        tr.setPositionAndRotation(p, q);
        // Noting the version after our own write tells readBodyPose that this was not a move by
        // the game.
        b->writtenVersion = tr.version();
        // The children rode along with the body and keep their place in it, so their new versions
        // are marked as seen.
        for (auto* s : b->children) s->version = s->owner->transform().version();
    }
}

// ---------------------------------------------------------------- events

void PhysicsImpl::collectPairs() {
    // Folds Bullet's contact points into one record per pair of colliders, then compares these
    // with the records of the last step to find what began and what ended.
    pairs.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int nc = m->getNumContacts();
        if (nc == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < nc; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // The contact's index names the child of a compound, so two bodies with several
            // colliders can yield several pairs from one manifold.
            ColliderState* s0 = stateOf(o0, pt.m_index0);
            ColliderState* s1 = stateOf(o1, pt.m_index1);
            if (!s0 || !s1 || s0 == s1) continue;
            const float d = pt.getDistance();
            const bool trigger = s0->trigger || s1->trigger;
            if (d > (trigger ? kTriggerStay : kSolidStay)) continue;
            // The lower id becomes `a`. Bullet may swap the two objects from one step to the next,
            // and the normal and impulse are turned below to match.
            const bool flip = s1->id < s0->id;
            ColliderState* a = flip ? s1 : s0;
            ColliderState* b = flip ? s0 : s1;
            const std::uint64_t key = pairKey(a->id, b->id);
            PairRecord* rec = nullptr;
            // Searched from the back, because the points of a manifold often belong to the record
            // made last.
            for (std::size_t k = pairs.size(); k-- > 0;) {
                if (pairs[k].key == key) {
                    rec = &pairs[k];
                    break;
                }
            }
            if (!rec) {
                // Staying within the capacity also keeps the step off the heap.
                if (pairs.size() == pairs.capacity()) continue;  // more pairs than we ever expected; drop
                pairs.emplace_back();
                rec = &pairs.back();
                rec->key = key;
                rec->a = a;
                rec->b = b;
                rec->trigger = trigger;
                rec->minDistance = d;
                rec->count = 0;
                rec->impulseOnA.setZero();
            }
            rec->minDistance = std::min(rec->minDistance, d);
            // Bullet's normal points from body 1 towards body 0.
            btVector3 normal = flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            rec->impulseOnA += normal * pt.getAppliedImpulse();
            // The impulse above is summed over all points of the pair, while only the first
            // kMaxContacts points are stored.
            if (rec->count < Collision::kMaxContacts) {
                rec->points[rec->count] = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
                rec->normals[rec->count] = normal;
                rec->distances[rec->count] = d;
                ++rec->count;
            }
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; });

    events.clear();
    for (auto& e : queuedExits) events.push_back(std::move(e));
    queuedExits.clear();
    // Both lists are sorted by key, so one walk over the two is enough. A key in the new list
    // alone may begin a touch, one in the old list alone ends it, and one in both goes on without
    // an event.
    std::size_t i = 0, j = 0, out = 0;
    while (i < pairs.size() || j < lastPairs.size()) {
        if (j >= lastPairs.size() || (i < pairs.size() && pairs[i].key < lastPairs[j].key)) {
            PairRecord& p = pairs[i++];
            // A pair dropped here is not remembered, so it counts as new again at the next step
            // and can begin once it comes closer.
            if (p.minDistance > (p.trigger ? kTriggerEnter : kSolidEnter)) continue;  // near, not touching yet
            if (events.size() < events.capacity()) {
                PendingEvent e;
                e.kind = p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter;
                e.a = p.a->owner;
                e.b = p.b->owner;
                e.data = p;
                events.push_back(std::move(e));
            }
            // Keeps the touching pairs by moving them to the front of the same vector; `out` never
            // passes `i`, so nothing unread is overwritten.
            pairs[out++] = p;
        } else if (i >= pairs.size() || lastPairs[j].key < pairs[i].key) {
            PairRecord& p = lastPairs[j++];
            if (p.trigger && events.size() < events.capacity()) {
                PendingEvent e;
                e.kind = EventKind::TriggerExit;
                e.a = p.a->owner;
                e.b = p.b->owner;
                events.push_back(std::move(e));
            }
        } else {
            pairs[out++] = pairs[i++];
            ++j;
        }
    }
    pairs.resize(out);
    // After the swap lastPairs holds the pairs that touch now, and the old records lie in the
    // other vector until the next step clears it.
    std::swap(pairs, lastPairs);
}

namespace {

template <class F>
void sendToObject(GameObject& o, F&& f) {
    if (o.destroyed() || !o.activeInHierarchy()) return;
    const auto& comps = o.components();
    // Walked by index with the size read each time, so a handler that adds components does not
    // leave the loop with a stale iterator. Each component is checked just before its call, as an
    // earlier handler may have switched it off.
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c && c->isActiveAndEnabled()) f(*c);
    }
}

// The collider's own object, then the object of its rigid body when that is another one.
template <class F>
void sendToSide(Collider& self, F&& f) {
    GameObject& own = self.gameObject();
    sendToObject(own, f);
    if (Rigidbody* r = PhysicsImpl::bodyOf(&self); r && &r->gameObject() != &own) sendToObject(r->gameObject(), f);
}

// For a dynamic body this uses the velocity from before the step, since the solver has already
// taken the impact out of the current one. A kinematic body uses its present velocity, and no body
// at all means zero.
Vec3 pointVelocity(const BodyState* b, const btVector3& p) {
    if (!b || b->kinematic) return b ? toVec(b->body->getVelocityInLocalPoint(p - b->body->getCenterOfMassPosition())) : Vec3(0);
    return toVec(b->preVelocity + b->preAngular.cross(p - b->body->getCenterOfMassPosition()));
}

// Describes the collision as one side sees it. Normals and impulse are stored as acting on `a`, so
// they change sign for `b`.
void fillCollision(Collision& c, Collider& self, Collider& other, const PairRecord& r, bool selfIsA) {
    c.collider = &other;
    c.rigidbody = PhysicsImpl::bodyOf(&other);
    c.contactCount = r.count;
    float sign = selfIsA ? 1.0f : -1.0f;
    for (int k = 0; k < r.count; ++k) {
        c.contacts[k].point = toVec(r.points[k]);
        c.contacts[k].normal = toVec(r.normals[k]) * sign;
        c.contacts[k].separation = r.distances[k];
        c.contacts[k].thisCollider = &self;
        c.contacts[k].otherCollider = &other;
    }
    c.impulse = toVec(r.impulseOnA) * sign;
    const btVector3 at = r.count > 0 ? r.points[0] : btVector3(0, 0, 0);
    const ColliderState* ss = PhysicsImpl::colliderState(&self);
    const ColliderState* os = PhysicsImpl::colliderState(&other);
    Vec3 vs = pointVelocity(ss ? ss->body : nullptr, at);
    Vec3 vo = pointVelocity(os ? os->body : nullptr, at);
    // The other side's velocity minus this one's, at the first contact point. An object falling at
    // (0, -5, 0) onto static ground reads (0, 5, 0), and the ground reads the opposite.
    c.relativeVelocity = vo - vs;
}

}  // namespace

void PhysicsImpl::deliver(const PendingEvent& e) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) return;
    switch (e.kind) {
        case EventKind::TriggerEnter:
            sendToSide(*a, [&](Component& c) { c.onTriggerEnter(*b); });
            // The handlers of the first side may have destroyed either collider, so both
            // references are read again before the second side is told.
            if ((b = e.b.get()) && (a = e.a.get())) sendToSide(*b, [&](Component& c) { c.onTriggerEnter(*a); });
            break;
        case EventKind::TriggerExit:
            sendToSide(*a, [&](Component& c) { c.onTriggerExit(*b); });
            if ((b = e.b.get()) && (a = e.a.get())) sendToSide(*b, [&](Component& c) { c.onTriggerExit(*a); });
            break;
        case EventKind::CollisionEnter: {
            Collision ca;
            fillCollision(ca, *a, *b, e.data, true);
            sendToSide(*a, [&](Component& c) { c.onCollisionEnter(ca); });
            if (!(b = e.b.get()) || !(a = e.a.get())) break;
            Collision cb;
            fillCollision(cb, *b, *a, e.data, false);
            sendToSide(*b, [&](Component& c) { c.onCollisionEnter(cb); });
            break;
        }
    }
}

void PhysicsImpl::deliverEvents() {
    // Handlers may disable colliders, which queues exits for the next step; never touch `events`
    // from there.
    for (std::size_t i = 0; i < events.size(); ++i) deliver(events[i]);
    events.clear();
}

// ---------------------------------------------------------------- ray casts

namespace {

// Bullet casts rays against convex shapes iteratively, a millimetre or so off; a wheel's spring
// turns that into force noise. Boxes and balls get their exact crossing instead.
bool exactCrossing(const btCollisionShape* shape, const btTransform& t, const btVector3& from, const btVector3& to,
                   float& fraction, btVector3& normal) {
    // The ray is moved into the shape's own frame. The transform has no scale, so a fraction along
    // the ray means the same in both frames.
    const btTransform inv = t.inverse();
    const btVector3 a = inv * from;
    const btVector3 d = inv.getBasis() * (to - from);
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        float enter = -1e30f, leave = 1e30f;
        int axis = -1;
        for (int i = 0; i < 3; ++i) {
            // Running parallel to this pair of faces, the ray either misses the box or is not
            // limited by them; dividing by d[i] would overflow.
            if (std::fabs(d[i]) < 1e-12f) {
                if (a[i] < -h[i] || a[i] > h[i]) return false;
                continue;
            }
            float t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
            if (t0 > t1) std::swap(t0, t1);
            // The box is entered where the last of the three slabs is entered, and that axis gives
            // the normal. For half extents of 1 and a ray from x = -5 to x = 5, the fraction is
            // 0.4 and the normal (-1, 0, 0).
            if (t0 > enter) {
                enter = t0;
                axis = i;
            }
            leave = std::min(leave, t1);
        }
        // A negative entry means that the ray starts inside or past the box, and neither counts as
        // a hit.
        if (axis < 0 || enter > leave || enter < 0 || enter > 1) return false;
        btVector3 n(0, 0, 0);
        n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
        fraction = enter;
        normal = t.getBasis() * n;
        return true;
    }
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const float r = static_cast<const btSphereShape*>(shape)->getRadius();
        const float qa = d.length2(), qb = 2 * a.dot(d), qc = a.length2() - r * r;
        const float disc = qb * qb - 4 * qa * qc;
        if (qa <= 0 || disc < 0) return false;
        // The smaller root is where the ray goes in. For radius 1 and a ray from x = -5 to x = 5,
        // the terms are 100, -100 and 24, and the fraction is 0.4. From inside the ball it is
        // negative and counts as no hit.
        const float f = (-qb - std::sqrt(disc)) / (2 * qa);
        if (f < 0 || f > 1) return false;
        fraction = f;
        normal = t.getBasis() * (a + d * f).normalized();
        return true;
    }
    return false;
}

bool exactShape(const btCollisionShape* shape) {
    const int type = shape->getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE;
}

// Boxes and balls are crossed exactly right here, before Bullet's own ray test (which also misses
// them outright when they are very large); everything else goes through Bullet.
struct RayCallback : btCollisionWorld::RayResultCallback {
    btVector3 from{0, 0, 0}, to{0, 0, 0};
    LayerMask mask;
    bool hitTriggers = true;
    const BodyState* skip = nullptr;
    ColliderState* state = nullptr;
    btVector3 normal{0, 1, 0};

    // Leaves out the given body and bodies whose objects lie below it in the hierarchy. Static
    // colliders have no body and are never skipped.
    bool skipped(const BodyState* b) const {
        return skip && b && (b == skip || b->owner->transform().isChildOf(&skip->owner->transform()));
    }
    bool usable(const ColliderState* s) const {
        if (!s || !s->data.shape) return false;
        if (s->trigger && !hitTriggers) return false;
        if (skipped(s->body)) return false;
        return mask.contains(s->owner->gameObject().layer());
    }
    // Takes the crossing only when it is strictly closer, so of two equal hits the first one found
    // stays.
    void cross(ColliderState* s, const btTransform& t) {
        float f = 1;
        btVector3 n;
        if (!exactCrossing(s->data.shape.get(), t, from, to, f, n) || f >= m_closestHitFraction) return;
        m_closestHitFraction = f;
        m_collisionObject = s->object ? s->object.get() : s->body->body.get();
        state = s;
        normal = n;
    }
    // Does more than answer the question: boxes and balls are crossed here and their hits
    // recorded, which is why constness is cast away. It returns true only when some shape is left
    // for Bullet to test.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* self = const_cast<RayCallback*>(this);
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        switch (o->getUserIndex()) {
            case kOwnerCollider: {
                auto* s = static_cast<ColliderState*>(o->getUserPointer());
                if (!usable(s)) return false;
                if (!exactShape(s->data.shape.get())) return true;
                self->cross(s, o->getWorldTransform());
                return false;
            }
            case kOwnerBody: {
                auto* b = static_cast<const BodyState*>(o->getUserPointer());
                if (skipped(b)) return false;
                bool others = false;
                for (ColliderState* s : b->children) {
                    if (!usable(s)) continue;
                    if (!exactShape(s->data.shape.get())) {
                        others = true;
                        continue;
                    }
                    // A child's place in the world is the body's pose followed by the child's pose
                    // in the compound.
                    self->cross(s, o->getWorldTransform() * b->compound->getChildTransform(s->child));
                }
                return others;
            }
            default: return false;
        }
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet puts the child's index in this field. For a mesh it is a triangle,
        // which stateOf ignores on an object with a single owner.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* s = PhysicsImpl::stateOf(r.m_collisionObject, child);
        // When a body mixes shapes Bullet tests all its children, so boxes and balls already
        // crossed exactly come by again and are passed over. Returning the old fraction leaves the
        // best hit as it was.
        if (!usable(s) || exactShape(s->data.shape.get())) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A ray starting inside a solid meets its surface at once with no usable normal; it passes.
        if (r.m_hitFraction <= 0 && n.length2() < 1e-8f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        state = s;
        normal = n.length2() > 0 ? n.normalized() : btVector3(0, 1, 0);
        return r.m_hitFraction;
    }
};

// A ray's walk through one of the broadphase's trees. A node is opened only when the segment
// meets its bounds (grown by a millimetre against rounding) before the closest hit found so far:
// a shape lies inside its node's bounds, so nothing the walk skips could have been closer. Nodes
// are visited in the order Bullet's own ray test takes, so that of two hits at the very same
// distance the same one wins.
class RayWalk {
public:
    RayWalk(const btVector3& from, const btVector3& to) {
        const btVector3 d = to - from;
        const float length = d.length();
        // A hit fraction and a node's entry are computed in different frames; a node is given up
        // only when it starts a centimetre past the closest hit.
        slack_ = length > 0 ? 0.01f / length : 1.0f;
        for (int i = 0; i < 4; ++i) {
            // The fourth lane is padding: it meets everything.
            const bool along = i < 3 && std::fabs(d[i]) > 1e-9f;
            // With an inverse of zero both slab distances come out as zero, and the huge idle
            // value then widens the interval so far that this axis never decides.
            const float inv = along ? 1.0f / d[i] : 0.0f;
            from_[i] = i < 3 ? from[i] : 0.0f;
            lo_[i] = i < 3 ? std::min(from[i], to[i]) - kGrow : -kHuge;
            hi_[i] = i < 3 ? std::max(from[i], to[i]) + kGrow : kHuge;
            inv_[i] = inv;
            grow_[i] = kGrow * std::fabs(inv);
            // Within the slab of an axis the ray does not run along already (the bounds test
            // sees to it), so that axis sets no limit.
            idle_[i] = along ? 0.0f : kHuge;
        }
        fromTrans_.setIdentity();
        fromTrans_.setOrigin(from);
        toTrans_.setIdentity();
        toTrans_.setOrigin(to);
    }

    void visit(const btDbvtNode* root, RayCallback& cb) {
        if (!root) return;
        const btDbvtNode* stack[kStack];
        int depth = 0;
        stack[depth++] = root;
        while (depth > 0) {
            // Also covers a hit recorded by an earlier tree, as the callback is shared between
            // walks.
            if (cb.m_closestHitFraction == 0.0f) return;  // nothing can be closer than the start
            const btDbvtNode* node = stack[--depth];
            if (!meets(node->volume, cb.m_closestHitFraction)) continue;
            if (node->isinternal()) {
                if (depth + 2 > kStack) {
                    // Child 1 goes first, as it does when both are pushed and the last one is
                    // popped, so the order of visits stays the same.
                    visit(node->childs[1], cb);  // a tree deeper than any scene's: go down in place
                    visit(node->childs[0], cb);
                    continue;
                }
                stack[depth++] = node->childs[0];
                stack[depth++] = node->childs[1];
                continue;
            }
            auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // This call may itself shorten the ray through an exact crossing, which narrows the
            // rest of the walk even when it returns false.
            if (!cb.needsCollision(proxy)) continue;
            btCollisionWorld::rayTestSingle(fromTrans_, toTrans_, object, object->getCollisionShape(),
                                            object->getWorldTransform(), cb);
        }
    }

private:
    static constexpr float kGrow = 1e-3f;  // bounds grown against rounding, metres
    static constexpr float kHuge = 1e30f;
    static constexpr int kStack = 128;

    // Whether the segment meets the bounds before the closest hit so far: first the segment's own
    // bounds (most nodes of a level lie wholly beside a short ray), then the slabs.
    bool meets(const btDbvtVolume& v, float closest) const {
        const float* mi = v.Mins().m_floats;
        const float* mx = v.Maxs().m_floats;
#if defined(__SSE2__)
        const __m128 lo = _mm_load_ps(lo_), hi = _mm_load_ps(hi_);
        const __m128 vmi = _mm_loadu_ps(mi), vmx = _mm_loadu_ps(mx);
        if (_mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(lo, vmx), _mm_cmplt_ps(hi, vmi))) & 7) return false;
        const __m128 from = _mm_load_ps(from_), inv = _mm_load_ps(inv_), grow = _mm_load_ps(grow_);
        const __m128 idle = _mm_load_ps(idle_);
        // Whatever the bounds' padding lane holds, it takes no part.
        const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
        const __m128 t0 = _mm_mul_ps(_mm_sub_ps(_mm_and_ps(vmi, xyz), from), inv);
        const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_and_ps(vmx, xyz), from), inv);
        __m128 enter = _mm_sub_ps(_mm_sub_ps(_mm_min_ps(t0, t1), grow), idle);
        __m128 leave = _mm_add_ps(_mm_add_ps(_mm_max_ps(t0, t1), grow), idle);
        // Two shuffles bring the largest of the four lanes into the first one; the pair below does
        // the same with the smallest leaving value.
        enter = _mm_max_ps(enter, _mm_shuffle_ps(enter, enter, _MM_SHUFFLE(2, 3, 0, 1)));
        enter = _mm_max_ps(enter, _mm_shuffle_ps(enter, enter, _MM_SHUFFLE(1, 0, 3, 2)));
        leave = _mm_min_ps(leave, _mm_shuffle_ps(leave, leave, _MM_SHUFFLE(2, 3, 0, 1)));
        leave = _mm_min_ps(leave, _mm_shuffle_ps(leave, leave, _MM_SHUFFLE(1, 0, 3, 2)));
        const float in = std::max(_mm_cvtss_f32(enter), 0.0f);
        const float out = std::min(_mm_cvtss_f32(leave), 1.0f);
#else
        for (int i = 0; i < 3; ++i)
            if (lo_[i] > mx[i] || hi_[i] < mi[i]) return false;
        float in = 0.0f, out = 1.0f;
        for (int i = 0; i < 3; ++i) {
            const float t0 = (mi[i] - from_[i]) * inv_[i], t1 = (mx[i] - from_[i]) * inv_[i];
            in = std::max(in, std::min(t0, t1) - grow_[i] - idle_[i]);
            out = std::min(out, std::max(t0, t1) + grow_[i] + idle_[i]);
        }
#endif
        // The interval is clamped to the ray's own 0 to 1. The slack is a centimetre as a fraction
        // of the ray, 0.001 for one of 10 metres.
        return in <= out && in <= closest + slack_;
    }

    // Aligned because meets() loads these arrays with the aligned SSE instruction.
    alignas(16) float from_[4];
    alignas(16) float lo_[4];
    alignas(16) float hi_[4];
    alignas(16) float inv_[4];
    alignas(16) float grow_[4];
    alignas(16) float idle_[4];
    float slack_ = 1.0f;
    btTransform fromTrans_, toTrans_;
};

}  // namespace

// Expects Bullet to be in sync already. Finds the closest usable hit between the two points;
// without one it returns false and leaves the output arguments untouched. Each output may be null.
bool PhysicsImpl::raycast(const btVector3& from, const btVector3& to, RaycastHit* hit, LayerMask mask, bool hitTriggers,
                          const BodyState* skipBody, float* fraction, ColliderState** hitState) {
    RayCallback cb;
    cb.from = from;
    cb.to = to;
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    cb.skip = skipBody;
    // One callback serves both trees, so a hit among the moving objects already cuts short the
    // walk through the resting ones.
    RayWalk walk(from, to);
    // The moving objects first, then the resting ones, as Bullet's own ray test visits them.
    walk.visit(broadphase.m_sets[0].m_root, cb);
    walk.visit(broadphase.m_sets[1].m_root, cb);
    if (!cb.state) return false;
    if (fraction) *fraction = cb.m_closestHitFraction;
    if (hitState) *hitState = cb.state;
    if (hit) {
        hit->point = toVec(from.lerp(to, cb.m_closestHitFraction));
        hit->normal = toVec(cb.normal);
        hit->distance = (to - from).length() * cb.m_closestHitFraction;
        hit->collider = cb.state->owner;
        hit->rigidbody = cb.state->body ? cb.state->body->owner : nullptr;
    }
    return true;
}

}  // namespace detail

// ---------------------------------------------------------------- the service

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<detail::PhysicsImpl>(world)) {}

// Defined here, where PhysicsImpl is a complete type, as destroying the unique_ptr requires.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::of(const World& w) { return w.service<PhysicsWorld>(); }

// Can be called again at will: an existing physics is returned as it is. A new one takes in the
// components that were enabled before it was made.
PhysicsWorld& PhysicsWorld::install(World& w) {
    if (PhysicsWorld* p = of(w)) return *p;
    PhysicsWorld& p = w.addService<PhysicsWorld>(w);
    p.impl_->adoptExisting();
    return p;
}

void PhysicsWorld::fixedStep(World&, float dt) { impl_->step(dt); }

// Attaches what the scene brought in without advancing time or sending events.
void PhysicsWorld::sceneLoaded(World&, int) { impl_->sync(); }

void PhysicsWorld::objectDestroyed(World&, GameObject& o) { impl_->objectDestroyed(o); }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

// Bullet keeps gravity per body, so bodies already in the world need it set one by one. They are
// woken, since a sleeping body would otherwise hang where it is under the new pull.
void PhysicsWorld::setGravity(const Vec3& g) {
    impl_->gravity = g;
    impl_->dynamics.setGravity(detail::toBt(g));
    for (auto& b : impl_->bodies) {
        if (!b->useGravity) continue;
        b->body->setGravity(detail::toBt(g));
        b->body->activate(true);
    }
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                           LayerMask mask, bool hitTriggers) {
    float len = glm::length(direction);
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(len > 0) || !(maxDistance > 0)) return false;
    impl_->syncForQuery();
    // The default distance is infinite, which would make the end point infinite or NaN. The cut
    // keeps it finite; the direction may have any length, as it is normalised in the next line.
    float dist = std::min(maxDistance, 1e5f);
    Vec3 to = origin + direction / len * dist;
    return impl_->raycast(detail::toBt(origin), detail::toBt(to), hit, mask, hitTriggers, nullptr);
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                           LayerMask mask, const Rigidbody* ignore, bool hitTriggers) {
    float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0)) return false;
    impl_->syncForQuery();
    float dist = std::min(maxDistance, 1e5f);
    Vec3 to = origin + direction / len * dist;
    // Without a body to ignore, or with one that is not registered, this is null and nothing is
    // skipped.
    const detail::BodyState* skip = detail::PhysicsImpl::bodyState(const_cast<Rigidbody*>(ignore));
    return impl_->raycast(detail::toBt(origin), detail::toBt(to), hit, mask, hitTriggers, skip);
}

// Sets the bit in both rows: ignoring layers 8 and 9 marks bit 9 in row 8 and bit 8 in row 9.
// Layers outside 0 to 31 are ignored, since they would index past the matrix.
void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto set = [&](int x, int y) {
        if (ignore)
            impl_->layerMatrix[x] |= 1u << y;
        else
            impl_->layerMatrix[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
}

// An invalid layer reads as not ignored, in line with the setter, which refuses it.
bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (impl_->layerMatrix[a] >> b) & 1u;
}

long long PhysicsWorld::stepCount() const { return impl_->steps; }

}  // namespace mt
