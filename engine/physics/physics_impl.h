// Inside the physics module only: the Bullet side of bodies, colliders and the step.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/physics/physics.h"

namespace mt::detail {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// The material of a collider that has none of its own.
inline const PhysicMaterial& noMaterial() {
    static const PhysicMaterial none;
    return none;
}

// What Bullet's activate(true) does, without the call when it would change nothing: a body awake
// (or never sleeping) whose time at rest is already zero stays as it is.
inline void wake(const btCollisionObject& o) {
    const int state = o.getActivationState();
    if ((state == ACTIVE_TAG || state == DISABLE_DEACTIVATION || state == DISABLE_SIMULATION) &&
        o.getDeactivationTime() == 0)
        return;
    o.activate(true);
}

// Broadphase groups. Static colliders meet only what moves; kinematic bodies push dynamic ones
// and wake triggers; triggers riding on a body also notice static ground.
enum Group : int {
    kGroupDynamic = 1,
    kGroupStatic = 2,
    kGroupKinematic = 4,
    kGroupTriggerStatic = 8,
    kGroupTriggerBody = 16,
    kGroupAll = 31,
};

// What a Bullet collision object's user index says it belongs to.
enum OwnerKind : int { kOwnerNone = 0, kOwnerCollider = 1, kOwnerBody = 2 };

// Where an object's bounds in the broadphase were last computed: an object that has not moved
// since, and whose shape has not changed, keeps them.
struct BoundsRecord {
    btTransform at;
    int shapeRevision = -1;
    bool known = false;
};

// Bullet's world, with bounds updated only for what moved: static colliders, triggers and
// kinematic bodies when the game places them, dynamic bodies when a step moved them.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
    // Kinematic bodies' velocities from their last two poses, as Bullet does, but a body that
    // stands where it stood and is already at rest is left alone (a row of cones waiting).
    void saveKinematicState(btScalar timeStep) override;
    // Recomputes one object's bounds (when it moved or changed) and notes where.
    void refreshBounds(btCollisionObject* o, bool force = false);

    // The game's bodies, so that the step's passes over bodies look at those alone instead of at
    // every collision object of the world (most of a level's are static colliders).
    const std::vector<std::unique_ptr<BodyState>>* bodies = nullptr;

    void reserveMovers(std::size_t n) { movers_.reserve(n); }

private:
    std::vector<btCollisionObject*> movers_;  // scratch: the dynamic bodies, in the world's order
};

struct ShapeData {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<float> floats;  // vertices or heights the shape reads in place
    std::vector<int> indices;
    float volume = 0;
    bool concave = false;
};

struct BodyState;

struct ColliderState {
    Collider* owner = nullptr;
    int id = -1;
    ShapeData data;
    Collider::ShapeKey key{};
    int revision = -1;
    Vec3 scale{1, 1, 1};
    bool trigger = false;
    float friction = -1;  // as applied from the material
    float restitution = -1;
    int frictionCombine = -1;
    int bounceCombine = -1;
    // Part of a body: a child of its compound (solid) or a standalone object riding on it (trigger).
    BodyState* body = nullptr;
    int child = -1;
    Vec3 bodyLocalPos{0, 0, 0};  // shape centre in the body object's frame
    Quat bodyLocalRot{1, 0, 0, 0};
    // Standalone: static colliders and triggers.
    std::unique_ptr<btCollisionObject> object;
    unsigned version = ~0u;  // transform version last read
    BoundsRecord bounds;
    std::uint64_t order = 0;  // when it was added: standalone colliders are looked at in this order
};

// A standalone collider as a query looks at it: where its transform lives, so that the look for
// moved colliders reads the version without going through the owner.
struct StandaloneEntry {
    const Transform* transform = nullptr;
    ColliderState* state = nullptr;
};

struct BodyState {
    Rigidbody* owner = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderState*> children;
    std::vector<ColliderState*> triggers;
    bool inWorld = false;
    bool kinematic = false;
    bool massDirty = true;
    float mass = -1;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    bool useGravity = true;
    float sleepThreshold = -2;
    Vec3 com{0, 0, 0};
    Vec3 inertia{1, 1, 1};
    unsigned writtenVersion = ~0u;
    int depth = 0;
    bool moved = false;  // moved by movePosition / moveRotation this step
    bool ccd = false;
    btVector3 preVelocity{0, 0, 0};  // before the step, for impact speeds
    btVector3 preAngular{0, 0, 0};
    BoundsRecord bounds;
    // The last pose and motion with only finite numbers in them, to fall back to when a step
    // turns the body into NaN (reported once per body).
    btTransform lastFinite = btTransform::getIdentity();
    btVector3 lastFiniteLinear{0, 0, 0};
    btVector3 lastFiniteAngular{0, 0, 0};
    bool hasLastFinite = false;
    bool finiteBefore = false;  // this step's pose, before Bullet's step, had only finite numbers
    bool nanReported = false;
};

struct PairRecord {
    std::uint64_t key = 0;
    ColliderState* a = nullptr;  // the lower id
    ColliderState* b = nullptr;
    bool trigger = false;
    float minDistance = 0;
    int count = 0;
    btVector3 points[Collision::kMaxContacts];
    btVector3 normals[Collision::kMaxContacts];  // from b towards a
    float distances[Collision::kMaxContacts] = {};
    btVector3 impulseOnA{0, 0, 0};
};

enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter };

struct PendingEvent {
    EventKind kind = EventKind::TriggerEnter;
    Ref<Collider> a;
    Ref<Collider> b;
    PairRecord data;  // contacts, for collisions
};

// Routes Bullet's own allocations through operator new, so that allocation counts see them;
// constructed before any Bullet object of the physics.
struct BulletAllocationRoute {
    BulletAllocationRoute();
};

// One wheel's share of the step's tyre solve.
struct TyreScratch {
    WheelCollider* wheel = nullptr;
    BodyState* body = nullptr;  // the dynamic body it pushes, or null
    bool done = false;
    bool grounded = false;
    bool locked = false;      // the brake holds the wheel still
    float brake = 0;          // N·m, the brake's hold
    float held = 0;           // N·m the brake absorbs to keep it still: motor and stored spin, signed
    float omega = 0;          // spin after motor, damping and brake
    float inertia = 1;
    float radius = 1;
    btVector3 fwd{0, 0, 1}, side{1, 0, 0}, arm{0, 0, 0};
    btVector3 groundVelocity{0, 0, 0};
    float massL = 0, massS = 0;      // inverse effective masses along fwd and side
    float solveL = 0;                // what a push along fwd answers to: massL and the wheel's own spin
    float budgetL = 0, budgetS = 0;  // N·s this step
    float limitL = 0, limitS = 0;    // friction ellipse axes, N·s
    float impulseL = 0, impulseS = 0;
};

class PhysicsImpl {
public:
    explicit PhysicsImpl(World& w);
    ~PhysicsImpl();

    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    // A collider of the scene, on or off, that may join the world: room for it is made now.
    void expectCollider(Collider& c);
    void forgetCollider(Collider& c);
    void addBody(Rigidbody& r);
    void removeBody(Rigidbody& r);
    void addWheel(WheelCollider& w);
    void removeWheel(WheelCollider& w);
    void adoptExisting();
    void objectDestroyed(GameObject& o);

    // Brings Bullet up to date with the game: attachments, fields, moved transforms.
    void sync();
    // What a query (a ray cast) needs of a sync: the poses of what moved since. Shape, trigger
    // or body changes fall back to the whole sync; materials and body settings wait for the step.
    void syncForQuery();
    void step(float dt);

    bool raycast(const btVector3& from, const btVector3& to, RaycastHit* hit, LayerMask mask, bool hitTriggers,
                 const BodyState* skipBody, float* fraction = nullptr, ColliderState** hitState = nullptr);

    static Collider* colliderOf(const btCollisionObject* o, int child);
    static ColliderState* stateOf(const btCollisionObject* o, int child);
    static Rigidbody* bodyOf(const Collider* c);
    static BodyState* bodyState(Rigidbody* r) { return r ? r->state_ : nullptr; }
    static ColliderState* colliderState(const Collider* c) { return c ? c->state_ : nullptr; }
    static Vec3 bodyComWorld(const BodyState& b);

    BulletAllocationRoute route;
    World& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld dynamics;
    std::unique_ptr<btOverlapFilterCallback> filter;
    btEmptyShape emptyShape;
    std::uint32_t layerMatrix[32];
    Vec3 gravity{0, -9.81f, 0};
    long long steps = 0;
    float lastDt = 0.02f;

    std::vector<std::unique_ptr<ColliderState>> colliderSlots;  // by id
    std::vector<int> freeIds;
    // States made ahead for new slots: one for each collider that was built switched off (a
    // wheel's, switched on at a stage of the bike).
    std::vector<std::unique_ptr<ColliderState>> spareStates;
    std::size_t expectedColliders = 0;
    std::size_t statesKept = 0;  // of the spare states, those kept for colliders not yet on
    std::vector<ColliderState*> colliders;
    // The colliders with an object of their own (static ones and triggers), in the order they were
    // added, as the list above holds them.
    std::vector<StandaloneEntry> standalone;
    std::uint64_t nextOrder = 0;
    std::vector<std::unique_ptr<BodyState>> bodies;
    std::vector<WheelCollider*> wheels;
    std::vector<ColliderState*> pendingColliders;
    bool topologyDirty = false;
    bool depthDirty = true;

    std::vector<PairRecord> pairs;      // this step, sorted by key
    std::vector<PairRecord> lastPairs;  // the step before
    std::vector<PendingEvent> events;
    std::vector<PendingEvent> queuedExits;  // partners that went away between steps
    std::vector<BodyState*> writeOrder;
    std::vector<TyreScratch> tyres;

private:
    BodyState* resolveBody(const Collider& c) const;
    void attach(ColliderState& s, BodyState* b);
    void detach(ColliderState& s);
    void makeStandalone(ColliderState& s);
    void buildShape(ColliderState& s);
    void refreshBodyConfig(BodyState& b);
    void updateMass(BodyState& b);
    void placeChild(ColliderState& s, bool force);
    void placeStandalone(ColliderState& s);
    void readBodyPose(BodyState& b);
    void applyBodyInputs(BodyState& b, float dt);
    void constrainAngular(BodyState& b);
    void writeBack();
    void keepFiniteState(BodyState& b);
    void restoreIfNotFinite(BodyState& b);
    void collectPairs();
    void deliverEvents();
    void deliver(const PendingEvent& e);
    void simulateWheels(float dt);
    void wheelSuspension(WheelCollider& w, float dt);
    void wheelSpin(TyreScratch& t, float dt);
    void tyreSetUp(TyreScratch& t, const btVector3& v, const btVector3& w, float dt);
    void solveTyres(std::size_t first, float dt);
    void finishWheel(TyreScratch& t, float dt);
    void addToWorld(BodyState& b);
    void removeFromWorld(BodyState& b);
    void dropPairsOf(ColliderState& s);
};

}  // namespace mt::detail
