#include "bike/rider_animator.h"

#include <cmath>

#include "bike/rider_ik.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace mt {

namespace {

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
    // Room for what the first solve records, so that the first frame does not allocate for it.
    solved_.bones.reserve(bind_.size());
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
    auto* self = const_cast<RiderAnimator*>(this);
    self->applyPose();
    constexpr int ends[4] = {11, 14, 5, 8};  // the feet, then the hands
    for (int i = 0; i < 4; ++i) {
        if (!slots_[ends[i]].bone) continue;
        if (!positionSet_[i]) goals_[i].position = self->slotPosition(ends[i]);
        if (!rotationSet_[i]) goals_[i].rotation = self->slotWorld(ends[i]).worldRotation;
    }
}

void RiderAnimator::gatherSlots() {
    Transform* const now[kSlots] = {bones.pelvis.get(),        bones.torso.get(),         bones.head.get(),
                                    bones.leftUpperArm.get(),  bones.leftLowerArm.get(),  bones.leftHand.get(),
                                    bones.rightUpperArm.get(), bones.rightLowerArm.get(), bones.rightHand.get(),
                                    bones.leftUpperLeg.get(),  bones.leftLowerLeg.get(),  bones.leftFoot.get(),
                                    bones.rightUpperLeg.get(), bones.rightLowerLeg.get(), bones.rightFoot.get()};
    bool same = slotEdits_ == GameObject::hierarchyEdits();
    for (int i = 0; i < kSlots; ++i) same &= slots_[i].bone == now[i];
    if (!same) {
        slotEdits_ = GameObject::hierarchyEdits();
        for (int i = 0; i < kSlots; ++i) {
            Slot& s = slots_[i];
            s.bone = now[i];
            s.parent = -1;
            s.below = 0;
        }
        for (int i = 0; i < kSlots; ++i) {
            Slot& s = slots_[i];
            if (!s.bone) continue;
            for (int j = 0; j < kSlots; ++j) {
                if (j == i || !slots_[j].bone || slots_[j].bone == s.bone) continue;
                if (s.bone->parent() == slots_[j].bone) s.parent = j;
                if (slots_[j].bone->isChildOf(s.bone)) s.below |= 1u << j;
            }
        }
    }
    for (Slot& s : slots_) {
        if (!s.bone) continue;
        s.position = s.bone->localPosition();
        s.rotation = s.bone->localRotation();
        s.world = false;
    }
}

const RiderAnimator::Slot& RiderAnimator::slotWorld(int i) {
    Slot& s = slots_[i];
    if (s.world) return s;
    // The bone's pose in the world from its parent's, by rotations and scales along the axes (a
    // figure scaled the same along all three, as the rider is, composes exactly so; the
    // transforms' matrices agree to the last bits of rounding).
    Vec3 position(0), scale(1);
    Quat rotation(1, 0, 0, 0);
    if (s.parent >= 0) {
        const Slot& p = slotWorld(s.parent);
        position = p.worldPosition;
        rotation = p.worldRotation;
        scale = p.worldScale;
    } else if (const Transform* p = s.bone->parent()) {
        position = p->position();
        rotation = p->rotation();
        scale = p->lossyScale();
    }
    s.worldPosition = position + rotation * (scale * s.position);
    s.worldRotation = rotation * s.rotation;
    s.worldScale = scale * s.bone->localScale();
    s.world = true;
    return s;
}

void RiderAnimator::setSlotLocal(int i, const Vec3& position, const Quat& unitRotation) {
    Slot& s = slots_[i];
    s.position = position;
    s.rotation = unitRotation;
    s.world = false;
    for (int j = 0; j < kSlots; ++j)
        if (s.below & (1u << j)) slots_[j].world = false;
    // Written through at once: the figure's transforms are all marked as moved by the first
    // write of the step, so the later ones cost next to nothing; their world poses are composed
    // once, when the physics reads the bodies.
    s.bone->setLocalPose(position, unitRotation);
}

void RiderAnimator::setSlotRotation(int i, const Quat& q) {
    const Slot& s = slots_[i];
    Quat local;
    if (s.parent >= 0) local = glm::normalize(glm::inverse(slotWorld(s.parent).worldRotation) * q);
    else if (const Transform* p = s.bone->parent()) local = glm::normalize(glm::inverse(p->rotation()) * q);
    else local = glm::normalize(q);
    setSlotLocal(i, s.position, local);
}

Quat RiderAnimator::partOf(int turn, const Vec3& eulerDegrees, float weight) {
    if (weight <= 0 || eulerDegrees == Vec3(0)) return Quat(1, 0, 0, 0);
    Turn& t = turns_[turn];
    if (t.angles != eulerDegrees || !t.known) {
        // The turn as an angle about an axis, so that a part of it is one sine and one cosine:
        // the same as a spherical blend from no turn, without its arc cosine and three sines.
        Quat q = euler(eulerDegrees);
        if (q.w < 0) q = -q;
        const Vec3 v(q.x, q.y, q.z);
        const float s = glm::length(v);
        t.known = true;
        t.angles = eulerDegrees;
        t.halfAngle = std::atan2(s, q.w);
        t.axis = s > 0 ? v / s : Vec3(0);
    }
    if (weight >= 1) weight = 1;
    const float a = t.halfAngle * weight;
    return Quat(std::cos(a), t.axis * std::sin(a));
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
    gatherSlots();
    auto slotOf = [this](const Transform* t) {
        for (int i = 0; i < kSlots; ++i)
            if (slots_[i].bone == t) return i;
        return -1;
    };
    // The authored pose first, with the rotations kept of unit length as a transform keeps them.
    for (auto& b : bind_) {
        Transform* t = b.bone.get();
        if (!t) continue;
        if (const int i = slotOf(t); i >= 0) setSlotLocal(i, b.position, glm::normalize(b.rotation));
        else {
            t->setLocalPosition(b.position);
            t->setLocalRotation(b.rotation);
        }
    }
    auto turn = [&](int i, const Vec3& l, const Vec3& k, const Vec3& a) {
        const BindPose* b = slots_[i].bone ? bindOf(slots_[i].bone) : nullptr;
        if (!b) return;
        setSlotLocal(i, slots_[i].position,
                     glm::normalize(b->rotation * partOf(3 * i, l, leanWeight_) * partOf(3 * i + 1, k, tuckWeight_) *
                                    partOf(3 * i + 2, a, airWeight_)));
    };
    turn(0, lean.pelvis, tuck.pelvis, airborne.pelvis);
    turn(1, lean.torso, tuck.torso, airborne.torso);
    turn(2, lean.head, tuck.head, airborne.head);
    if (slots_[0].bone)
        if (const BindPose* b = bindOf(slots_[0].bone))
            setSlotLocal(0,
                         b->position + lean.pelvisOffset * leanWeight_ + tuck.pelvisOffset * tuckWeight_ +
                             airborne.pelvisOffset * airWeight_,
                         slots_[0].rotation);
}

void RiderAnimator::solveLimbs() {
    struct Limb {
        int upper, lower, end;
        Vec3 pole;
    };
    const Limb limbs[4] = {
        {9, 10, 11, mirrored(kneePole)},
        {12, 13, 14, kneePole},
        {3, 4, 5, mirrored(elbowPole)},
        {6, 7, 8, elbowPole},
    };
    const Quat rootRotation = transform().rotation();
    for (int i = 0; i < 4; ++i) {
        const Limb& l = limbs[i];
        const Goal& g = goals_[i];
        if (!slots_[l.upper].bone || !slots_[l.lower].bone || !slots_[l.end].bone) continue;
        if (g.positionWeight > 0) {
            SlotChain chain{this, {l.upper, l.lower, l.end}};
            ik::solveTwoBone(chain, g.position, slotPosition(l.upper) + rootRotation * l.pole, g.positionWeight);
        }
        if (g.rotationWeight > 0)
            setSlotRotation(l.end, slerp(slotWorld(l.end).worldRotation, g.rotation, g.rotationWeight));
    }
}

}  // namespace mt
