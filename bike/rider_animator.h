// The rider's animation controller: it poses the jointed rider figure every physics step from three
// parameters, then pins hands and feet to their goals by inverse kinematics.
//
// Parameters, set by name: float "speed" (signed, the bike's speed units), float "right" (lean,
// −1 … 1, positive to the right), bool "grounded". The pose is the authored seated pose with the
// rider's own poses blended in: leaning left or right by |right|, tucked in between
// tuckStartSpeed and tuckFullSpeed, standing up while not grounded (fading in and out over
// airBlendTime seconds of game time, as a state change would).
//
// Each step (the figure's bodies are part of the ride's physical state, so its pose follows the
// steps, not the frames): the pose is written to the bones; every goal is reset to where the pose put its
// hand or foot, with weights 0; the IK passes registered with addIKPass run and may set goals and
// weights; then each limb with a position weight is solved as a two-bone chain bent towards its
// pole (elbows out and down, knees forward), and each end with a rotation weight is turned towards
// its goal rotation. A disabled animator leaves the figure alone (the ragdoll moves it then);
// enabled again, it restores the authored bone positions along with the pose.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "bike/rider_pose.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace mt {

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

class RiderAnimator : public Component {
public:
    // The figure's nodes. Arm and leg chains are upper bone, lower bone, end (hand, foot).
    struct Bones {
        Ref<Transform> pelvis;
        Ref<Transform> torso;
        Ref<Transform> head;
        Ref<Transform> leftUpperArm, leftLowerArm, leftHand;
        Ref<Transform> rightUpperArm, rightLowerArm, rightHand;
        Ref<Transform> leftUpperLeg, leftLowerLeg, leftFoot;
        Ref<Transform> rightUpperLeg, rightLowerLeg, rightFoot;
    };

    Bones bones;
    RiderPose leanRight = RiderPose::leanRightDefault();  // leaning left is its mirror image
    RiderPose tuck = RiderPose::tuckDefault();
    RiderPose airborne = RiderPose::airborneDefault();
    float tuckStartSpeed = 40;
    float tuckFullSpeed = 120;
    float airBlendTime = 0.25f;
    // Pole points of the right elbow and knee, from the shoulder and the hip, in the rider root's
    // axes; the left side is mirrored.
    Vec3 elbowPole{0.6f, -0.5f, -0.4f};
    Vec3 kneePole{0.25f, 0.2f, 1.0f};

    // Parameters by name; false (and nothing changes) for a name the controller does not have.
    bool setFloat(std::string_view name, float value);
    bool setBool(std::string_view name, bool value);
    float getFloat(std::string_view name) const;
    bool getBool(std::string_view name) const;

    // Goals, meaningful inside an IK pass.
    void setIKPositionWeight(AvatarIKGoal goal, float weight);
    void setIKRotationWeight(AvatarIKGoal goal, float weight);
    void setIKPosition(AvatarIKGoal goal, const Vec3& position);
    void setIKRotation(AvatarIKGoal goal, const Quat& rotation);
    float getIKPositionWeight(AvatarIKGoal goal) const { return goals_[index(goal)].positionWeight; }
    float getIKRotationWeight(AvatarIKGoal goal) const { return goals_[index(goal)].rotationWeight; }
    Vec3 getIKPosition(AvatarIKGoal goal) const {
        poseForGoals();
        return goals_[index(goal)].position;
    }
    Quat getIKRotation(AvatarIKGoal goal) const {
        poseForGoals();
        return goals_[index(goal)].rotation;
    }

    // `pass` runs in every IK step while `owner` is alive, active and enabled.
    Subscription addIKPass(Component& owner, std::function<void(RiderAnimator&)> pass);
    void removeIKPass(Subscription id);

    // The blend weights of the last pose, 0 … 1.
    float leanWeight() const { return leanWeight_; }
    float tuckWeight() const { return tuckWeight_; }
    float airWeight() const { return airWeight_; }

    void awake() override;
    void fixedUpdate() override;

    // Poses the figure for the present parameters and runs the IK step, as each physics step does.
    void evaluate(float dt);

private:
    struct Goal {
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        float positionWeight = 0;
        float rotationWeight = 0;
    };
    struct BindPose {
        Ref<Transform> bone;
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
    };
    // What the last solve started from, in the rider root's frame, and the bones' local poses it
    // left: a frame whose inputs match it (a bike riding straight on, feet and hands pinned to the
    // same points of the bike) keeps the figure as it stands.
    struct Solved {
        bool valid = false;
        bool leftLean = false;
        float lean = 0, tuck = 0, air = 0;
        RiderPose leanRight, tuck_, airborne;
        Vec3 elbowPole{0}, kneePole{0};
        Goal goals[4];
        unsigned char pinned[4] = {};  // 1: position pinned, 2: rotation turned
        std::vector<std::pair<Vec3, Quat>> bones;
    };
    // The figure's bones as this step poses them: the local pose (written to the bone as soon as
    // it is set) and the world pose worked out from it, so that the solve never reads back a
    // transform it has just moved.
    static constexpr int kSlots = 15;
    struct Slot {
        Transform* bone = nullptr;
        int parent = -1;           // the slot of the bone's parent, or -1
        unsigned below = 0;        // the slots under this one, one bit each
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        Vec3 worldPosition{0, 0, 0};
        Quat worldRotation{1, 0, 0, 0};
        Vec3 worldScale{1, 1, 1};
        bool world = false;        // the world pose is up to date
    };
    // A limb's three slots as the solver sees them.
    struct SlotChain {
        RiderAnimator* animator;
        int slot[3];
        Vec3 position(int k) const { return animator->slotPosition(slot[k]); }
        Quat rotation(int k) const { return animator->slotWorld(slot[k]).worldRotation; }
        void setRotation(int k, const Quat& q) { animator->setSlotRotation(slot[k], q); }
    };
    // A turn of one of the rider's poses, kept while its angles stay the same: half its angle and
    // its axis.
    struct Turn {
        Vec3 angles{0, 0, 0};
        float halfAngle = 0;
        Vec3 axis{0, 0, 0};
        bool known = false;
    };
    struct Pass {
        Subscription id;
        Ref<Component> owner;
        std::function<void(RiderAnimator&)> fn;
    };
    static int index(AvatarIKGoal g) { return static_cast<int>(g); }
    void recordBindPose();
    void blendWeights(float dt);
    void applyPose();
    // Writes the pose to the bones and fills the goals no pass has set from it, once per frame,
    // before anything reads them.
    void poseForGoals() const;
    void solveLimbs();
    Goal goalInRoot(int i) const;
    bool sameAsSolved() const;
    void recordSolved();
    const BindPose* bindOf(const Transform* t) const;
    void gatherSlots();
    const Slot& slotWorld(int i);
    Vec3 slotPosition(int i) { return slotWorld(i).worldPosition; }
    void setSlotLocal(int i, const Vec3& position, const Quat& unitRotation);
    void setSlotRotation(int i, const Quat& worldRotation);
    Quat partOf(int turn, const Vec3& eulerDegrees, float weight);

    float speed_ = 0;
    float right_ = 0;
    bool grounded_ = true;
    float leanWeight_ = 0, tuckWeight_ = 0, airWeight_ = 0;
    mutable Goal goals_[4];
    // Goal positions and rotations set by a pass this frame (the others are where the pose put them).
    bool positionSet_[4] = {}, rotationSet_[4] = {};
    mutable bool posed_ = false;
    bool inStep_ = false;
    Solved solved_;
    Slot slots_[kSlots];
    std::uint64_t slotEdits_ = ~0ull;
    Turn turns_[9];
    std::vector<BindPose> bind_;
    std::vector<Pass> passes_;
    Subscription lastPass_ = 0;
};

}  // namespace mt
