// The joints of one world's physics. Joints join it when they are enabled while the world has a
// physics; it is made on demand (always after the physics, so it goes first at shutdown). It also
// lets two bodies that start out inside each other (a rider thrown off the bike he sat in) pass
// through each other until they have come apart.
//
// Bullet keeps references from a constraint to its bodies, and a body of ours may go away at any
// moment between steps (disabled, deactivated, destroyed). So the constraints are in Bullet's
// world only during its step: they are added just before Bullet solves and taken out right after
// it, each joint checking first that both of its bodies are still there. Nothing can remove a body
// while Bullet steps, so no constraint ever sees a body that is gone.
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/service.h"

namespace mt {

class Joint;
class PhysicsWorld;
class Rigidbody;
class World;

class JointService : public Service {
public:
    explicit JointService(PhysicsWorld& physics);
    ~JointService() override;
    JointService(const JointService&) = delete;
    JointService& operator=(const JointService&) = delete;

    // The joint service of `w`, made if `w` has a physics; null without one.
    static JointService* of(World& w);

    void add(Joint& j);
    void remove(Joint& j);
    std::size_t jointCount() const { return joints_.size(); }
    // Joints that held their bodies in the last step.
    std::size_t actingCount() const { return acting_; }

    // `a` and `b` do not touch each other until their bounding boxes no longer overlap; from then
    // on they collide as usual. Either going away ends it.
    void letApart(Rigidbody& a, Rigidbody& b);
    std::size_t apartCount() const { return apart_.size(); }

    // Bullet's step hooks.
    void beforeSolve();
    void afterSolve();

private:
    PhysicsWorld& physics_;
    std::vector<Joint*> joints_;
    std::vector<void*> added_;  // constraints in Bullet's world during this step
    struct Apart {
        Ref<Rigidbody> a, b;
        bool ignoring = false;
    };
    std::vector<Apart> apart_;
    std::size_t acting_ = 0;
};

}  // namespace mt
