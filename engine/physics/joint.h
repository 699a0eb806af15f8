// Joints tie a rigid body to another one, or to a fixed point of the world, at an anchor, and limit
// how far it may turn there: the CharacterJoint of a ragdoll's hips, shoulders, spine and neck
// (swing about two axes plus a twist about its own) and the HingeJoint of its knees and elbows (one
// axis with a range).
//
// A joint sits on the object of the body it moves (a Rigidbody on the same object); `connectedBody`
// is the body it hangs from, null for a fixed point of the world. Anchor and axes are in the own
// object's axes; `connectedAnchor` is in the connected object's axes (world axes without one) and
// is worked out from the anchor when `autoConfigureConnectedAnchor` is set.
//
// Rest pose: the limits are measured from the relative pose the two bodies have when the joint
// first knows its connected body: at creation for the joints of a scene or a prefab (so author a
// figure in the pose its limits should centre on), at the first physics step for a joint made in
// code whose body is set afterwards, and again whenever `connectedBody` changes.
//
// A joint acts while both bodies are in the physics (enabled, on active objects) and at least one
// is dynamic; it follows them through kinematic <-> dynamic switches and being disabled and enabled
// again, and lets go at once when either goes away; a connected body that is destroyed leaves the
// joint holding its own body to the world where it was. The two bodies do not touch each other unless
// `enableCollision` is set. Fields are read at every physics step. Angles in degrees.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace mt {

class Rigidbody;
class JointService;
namespace detail {
struct JointState;
}

class Joint : public Component {
public:
    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0, 0, 0};
    Vec3 axis{1, 0, 0};
    bool autoConfigureConnectedAnchor = true;
    Vec3 connectedAnchor{0, 0, 0};
    bool enableCollision = false;

    ~Joint() override;

    // True while the joint holds its bodies (as of the last physics step).
    bool isActing() const { return acting_; }
    // The anchor in world space, on the own body and on the connected body (or the world point):
    // they coincide while the joint holds.
    Vec3 anchorWorld() const;
    Vec3 connectedAnchorWorld() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;

protected:
    enum class Kind { Character, Hinge };
    explicit Joint(Kind k);

    // Rest rotation of the own object in the connected object's axes (world axes without one).
    const Quat& restRotation() const { return restRotation_; }

private:
    friend class JointService;
    void takeRest(Rigidbody* other);
    // The Bullet constraint for this step, built or refreshed as the bodies require; null while
    // the joint cannot act.
    void* prepare();
    void release();
    void joinService();

    Kind kind_;
    std::unique_ptr<detail::JointState> state_;
    Ref<Rigidbody> restBody_;  // the connected body the rest pose was taken with
    Quat restRotation_{1, 0, 0, 0};
    bool restTaken_ = false;
    bool restOnBody_ = false;
    bool acting_ = false;
    bool joined_ = false;
};

// A ball joint with ranges of swing and twist: `axis` is the twist axis (usually along the bone),
// swing1 turns about `swingAxis`, swing2 about the axis normal to both. Twist runs from
// lowTwistLimit to highTwistLimit (either side of the rest pose, right-hand rule about `axis`);
// the swing limits hold either way. The turns are taken twist first, then swing2, then swing1,
// so swing2 stops short of a quarter turn (85 degrees at most); give the wider swing to swing1.
class CharacterJoint : public Joint {
public:
    CharacterJoint() : Joint(Kind::Character) {}

    Vec3 swingAxis{0, 1, 0};
    float lowTwistLimit = -20;
    float highTwistLimit = 70;
    float swing1Limit = 40;
    float swing2Limit = 40;
};

// One axis of turning (`axis`), optionally between limits.min and limits.max (right-hand rule
// about `axis`, 0 at the rest pose).
class HingeJoint : public Joint {
public:
    struct Limits {
        float min = 0;
        float max = 0;
    };

    HingeJoint() : Joint(Kind::Hinge) {}

    bool useLimits = false;
    Limits limits;

    // The present angle of the own body about `axis` relative to the rest pose, in −180 … 180.
    float angle() const;
};

// Registers Joint, CharacterJoint and HingeJoint with the registry. Idempotent.
void registerJointTypes();

}  // namespace mt
