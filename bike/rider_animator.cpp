#include "bike/rider_animator.h"

#include <cmath>

#include "bike/rider_ik.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace mt {

namespace {

Quat partOf(const Vec3& eulerDegrees, float weight) {
    if (weight <= 0 || eulerDegrees == Vec3(0)) return Quat(1, 0, 0, 0);
    return slerp(Quat(1, 0, 0, 0), euler(eulerDegrees), weight);
}

Vec3 mirrored(const Vec3& v) { return {-v.x, v.y, v.z}; }

bool samePose(const RiderPose& a, const RiderPose& b) {
    return a.pelvisOffset == b.pelvisOffset && a.pelvis == b.pelvis && a.torso == b.torso && a.head == b.head;
}

// Goals this close in the rider's frame give the same figure: a tenth of a millimetre, and a
// turn of about a hundredth of a degree.
constexpr float kSamePosition = 1e-4f;
constexpr float kSameRotation = 1e-4f;

bool near(const Vec3& a, const Vec3& b) {
    const Vec3 d = glm::abs(a - b);
    return d.x <= kSamePosition && d.y <= kSamePosition && d.z <= kSamePosition;
}

bool near(const Quat& a, const Quat& b) {
    auto within = [](const Quat& d) {
        return std::fabs(d.w) <= kSameRotation && std::fabs(d.x) <= kSameRotation && std::fabs(d.y) <= kSameRotation &&
               std::fabs(d.z) <= kSameRotation;
    };
    return within(a - b) || within(a + b);
}

}  // namespace

bool RiderAnimator::setFloat(std::string_view name, float value) {
    if (name == "speed") speed_ = value;
    else if (name == "right") right_ = value;
    else return false;
    return true;
}

bool RiderAnimator::setBool(std::string_view name, bool value) {
    if (name != "grounded") return false;
    grounded_ = value;
    return true;
}

float RiderAnimator::getFloat(std::string_view name) const {
    if (name == "speed") return speed_;
    if (name == "right") return right_;
    return 0;
}

bool RiderAnimator::getBool(std::string_view name) const { return name == "grounded" ? grounded_ : false; }

void RiderAnimator::setIKPositionWeight(AvatarIKGoal goal, float weight) {
    goals_[index(goal)].positionWeight = clamp01(weight);
}
void RiderAnimator::setIKRotationWeight(AvatarIKGoal goal, float weight) {
    goals_[index(goal)].rotationWeight = clamp01(weight);
}
void RiderAnimator::setIKPosition(AvatarIKGoal goal, const Vec3& position) {
    goals_[index(goal)].position = position;
    positionSet_[index(goal)] = true;
}
void RiderAnimator::setIKRotation(AvatarIKGoal goal, const Quat& rotation) {
    goals_[index(goal)].rotation = glm::normalize(rotation);
    rotationSet_[index(goal)] = true;
}

Subscription RiderAnimator::addIKPass(Component& owner, std::function<void(RiderAnimator&)> pass) {
    passes_.push_back({++lastPass_, &owner, std::move(pass)});
    return lastPass_;
}

void RiderAnimator::removeIKPass(Subscription id) {
    for (auto& p : passes_)
        if (p.id == id) p.id = 0;
}

void RiderAnimator::awake() { recordBindPose(); }

void RiderAnimator::recordBindPose() {
    bind_.clear();
    for (const Ref<Transform>* b :
         {&bones.pelvis, &bones.torso, &bones.head, &bones.leftUpperArm, &bones.leftLowerArm, &bones.leftHand,
          &bones.rightUpperArm, &bones.rightLowerArm, &bones.rightHand, &bones.leftUpperLeg, &bones.leftLowerLeg,
          &bones.leftFoot, &bones.rightUpperLeg, &bones.rightLowerLeg, &bones.rightFoot})
        if (Transform* t = b->get()) bind_.push_back({t, t->localPosition(), t->localRotation()});
}

const RiderAnimator::BindPose* RiderAnimator::bindOf(const Transform* t) const {
    for (auto& b : bind_)
        if (b.bone.get() == t) return &b;
    return nullptr;
}

// With the step, after the rider's parameters: the posed figure's bodies are part of the ride's
// physical state (they leave with the rider in a crash), so they must not depend on the frames.
void RiderAnimator::fixedUpdate() { evaluate(Time::deltaTime()); }

void RiderAnimator::poseForGoals() const {
    if (!inStep_ || posed_) return;
    posed_ = true;
    const_cast<RiderAnimator*>(this)->applyPose();
    const Transform* ends[4] = {bones.leftFoot.get(), bones.rightFoot.get(), bones.leftHand.get(),
                                bones.rightHand.get()};
    for (int i = 0; i < 4; ++i) {
        if (!ends[i]) continue;
        if (!positionSet_[i]) goals_[i].position = ends[i]->position();
        if (!rotationSet_[i]) goals_[i].rotation = ends[i]->rotation();
    }
}

RiderAnimator::Goal RiderAnimator::goalInRoot(int i) const {
    // Offsets along the root's axes, in metres of the world: the root's scale does not matter here.
    Goal g = goals_[i];
    const Transform& root = transform();
    const Quat toRoot = glm::inverse(root.rotation());
    if (positionSet_[i]) g.position = toRoot * (g.position - root.position());
    if (rotationSet_[i]) g.rotation = toRoot * g.rotation;
    return g;
}

bool RiderAnimator::sameAsSolved() const {
    const Solved& s = solved_;
    if (!s.valid || s.bones.size() != bind_.size()) return false;
    if (s.lean != leanWeight_ || s.tuck != tuckWeight_ || s.air != airWeight_ || s.leftLean != (right_ < 0)) return false;
    if (!samePose(s.leanRight, leanRight) || !samePose(s.tuck_, tuck) || !samePose(s.airborne, airborne) ||
        s.elbowPole != elbowPole || s.kneePole != kneePole)
        return false;
    for (std::size_t i = 0; i < bind_.size(); ++i) {
        const Transform* t = bind_[i].bone.get();
        if (!t || t->localPosition() != s.bones[i].first || t->localRotation() != s.bones[i].second) return false;
    }
    for (int i = 0; i < 4; ++i) {
        const Goal& was = s.goals[i];
        const Goal& g = goals_[i];
        if (g.positionWeight != was.positionWeight || g.rotationWeight != was.rotationWeight) return false;
        const bool pinned = g.positionWeight > 0 && positionSet_[i];
        const bool turned = g.rotationWeight > 0 && rotationSet_[i];
        if (pinned != ((s.pinned[i] & 1) != 0) || turned != ((s.pinned[i] & 2) != 0)) return false;
        if (!pinned && !turned) continue;
        const Goal now = goalInRoot(i);
        if (pinned && !near(now.position, was.position)) return false;
        if (turned && !near(now.rotation, was.rotation)) return false;
        // A default rotation goal (where the pose put the end) with a weight is kept by the
        // check on the pose and the bones above.
    }
    return true;
}

void RiderAnimator::recordSolved() {
    Solved& s = solved_;
    s.valid = true;
    s.leftLean = right_ < 0;
    s.lean = leanWeight_;
    s.tuck = tuckWeight_;
    s.air = airWeight_;
    s.leanRight = leanRight;
    s.tuck_ = tuck;
    s.airborne = airborne;
    s.elbowPole = elbowPole;
    s.kneePole = kneePole;
    for (int i = 0; i < 4; ++i) {
        const Goal& g = goals_[i];
        const bool pinned = g.positionWeight > 0 && positionSet_[i];
        const bool turned = g.rotationWeight > 0 && rotationSet_[i];
        s.pinned[i] = (pinned ? 1 : 0) | (turned ? 2 : 0);
        s.goals[i] = goalInRoot(i);
    }
    s.bones.resize(bind_.size());
    for (std::size_t i = 0; i < bind_.size(); ++i)
        if (const Transform* t = bind_[i].bone.get()) s.bones[i] = {t->localPosition(), t->localRotation()};
}

void RiderAnimator::evaluate(float dt) {
    if (bind_.empty()) recordBindPose();
    blendWeights(dt);
    inStep_ = true;
    posed_ = false;
    for (int i = 0; i < 4; ++i) {
        goals_[i] = Goal{};
        positionSet_[i] = rotationSet_[i] = false;
    }
    bool removed = false;
    for (std::size_t i = 0; i < passes_.size(); ++i) {
        if (passes_[i].id == 0) continue;
        Component* owner = passes_[i].owner.get();
        if (!owner) {
            passes_[i].id = 0;
            continue;
        }
        if (owner->isActiveAndEnabled()) passes_[i].fn(*this);
    }
    for (auto& p : passes_) removed |= p.id == 0;
    if (removed) std::erase_if(passes_, [](const Pass& p) { return p.id == 0; });
    // The same inputs as the last solve: the figure already stands as they would put it.
    if (!posed_ && sameAsSolved()) {
        inStep_ = false;
        return;
    }
    poseForGoals();
    inStep_ = false;
    solveLimbs();
    recordSolved();
}

void RiderAnimator::blendWeights(float dt) {
    leanWeight_ = clamp01(std::fabs(right_));
    const float span = tuckFullSpeed - tuckStartSpeed;
    tuckWeight_ = span > 0 ? clamp01((std::fabs(speed_) - tuckStartSpeed) / span) : (std::fabs(speed_) >= tuckStartSpeed ? 1.0f : 0.0f);
    const float airTarget = grounded_ ? 0.0f : 1.0f;
    airWeight_ = airBlendTime > 0 ? moveTowards(airWeight_, airTarget, dt / airBlendTime) : airTarget;
}

void RiderAnimator::applyPose() {
    const RiderPose lean = right_ >= 0 ? leanRight : leanRight.mirrored();

    for (auto& b : bind_) {
        if (Transform* t = b.bone.get()) {
            t->setLocalPosition(b.position);
            t->setLocalRotation(b.rotation);
        }
    }
    auto turn = [&](Transform* t, const Vec3& l, const Vec3& k, const Vec3& a) {
        const BindPose* b = t ? bindOf(t) : nullptr;
        if (!b) return;
        t->setLocalRotation(glm::normalize(b->rotation * partOf(l, leanWeight_) * partOf(k, tuckWeight_) *
                                           partOf(a, airWeight_)));
    };
    turn(bones.pelvis.get(), lean.pelvis, tuck.pelvis, airborne.pelvis);
    turn(bones.torso.get(), lean.torso, tuck.torso, airborne.torso);
    turn(bones.head.get(), lean.head, tuck.head, airborne.head);
    if (Transform* p = bones.pelvis.get())
        if (const BindPose* b = bindOf(p))
            p->setLocalPosition(b->position + lean.pelvisOffset * leanWeight_ + tuck.pelvisOffset * tuckWeight_ +
                                airborne.pelvisOffset * airWeight_);
}

void RiderAnimator::solveLimbs() {
    struct Chain {
        Transform* upper;
        Transform* lower;
        Transform* end;
        Vec3 pole;
    };
    const Chain chains[4] = {
        {bones.leftUpperLeg.get(), bones.leftLowerLeg.get(), bones.leftFoot.get(), mirrored(kneePole)},
        {bones.rightUpperLeg.get(), bones.rightLowerLeg.get(), bones.rightFoot.get(), kneePole},
        {bones.leftUpperArm.get(), bones.leftLowerArm.get(), bones.leftHand.get(), mirrored(elbowPole)},
        {bones.rightUpperArm.get(), bones.rightLowerArm.get(), bones.rightHand.get(), elbowPole},
    };
    const Quat rootRotation = transform().rotation();
    for (int i = 0; i < 4; ++i) {
        const Chain& c = chains[i];
        const Goal& g = goals_[i];
        if (!c.upper || !c.lower || !c.end) continue;
        if (g.positionWeight > 0)
            solveTwoBoneIK(*c.upper, *c.lower, *c.end, g.position, c.upper->position() + rootRotation * c.pole,
                           g.positionWeight);
        if (g.rotationWeight > 0) c.end->setRotation(slerp(c.end->rotation(), g.rotation, g.rotationWeight));
    }
}

}  // namespace mt
