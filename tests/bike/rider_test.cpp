#include <cmath>
#include <string>
#include <vector>

#include "bike/rider_ik.h"
#include "tests/bike/rider_fixture.h"

namespace mt::ridertest {
namespace {

// ---------------------------------------------------------------- two-bone IK

class TwoBoneIK : public ::testing::Test {
protected:
    TwoBoneIK() {
        world.log().setEcho(false);
        upper = &world.createObject("Shoulder")->transform();
        upper->setPosition({0, 1.5f, 0});
        lower = &world.createObject("Elbow", upper)->transform();
        lower->setLocalPosition({0, -0.3f, 0});
        end = &world.createObject("Hand", lower)->transform();
        end->setLocalPosition({0, -0.28f, 0});
    }
    // How far the elbow sits off the shoulder–hand line, as a direction.
    Vec3 bendDirection() const {
        Vec3 line = glm::normalize(end->position() - upper->position());
        Vec3 off = lower->position() - upper->position();
        return glm::normalize(off - line * glm::dot(off, line));
    }
    float angleAtElbow() const {
        return angleBetween(lower->position() - upper->position(), end->position() - lower->position());
    }

    World world;
    Transform* upper;
    Transform* lower;
    Transform* end;
};

TEST_F(TwoBoneIK, ReachableTargetsAreMetWithTheBendTowardsThePole) {
    struct Case {
        Vec3 target;
        Vec3 pole;
    } cases[] = {
        {{0.2f, 1.3f, 0.35f}, {0.5f, 1.2f, -0.3f}},  // a grip ahead, elbow out and back
        {{-0.3f, 1.1f, 0.1f}, {0, 0.5f, 1}},         // across and down, bent forwards
        {{0.1f, 1.2f, 0.1f}, {1, 1.5f, 0}},          // close in: a tight bend to the side
        {{0, 1.5f, 0.5f}, {0, 3, 0}},                // straight ahead, elbow up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target.x << "," << c.target.y << "," << c.target.z);
        upper->setRotation(Quat(1, 0, 0, 0));
        lower->setLocalRotation(Quat(1, 0, 0, 0));
        solveTwoBoneIK(*upper, *lower, *end, c.target, c.pole);
        EXPECT_LT(glm::length(end->position() - c.target), 0.003f);
        EXPECT_NEAR(glm::length(lower->position() - upper->position()), 0.3f, 1e-4f);
        EXPECT_NEAR(glm::length(end->position() - lower->position()), 0.28f, 1e-4f);
        // The elbow lies on the pole's side of the line, in the plane through the pole.
        Vec3 line = glm::normalize(c.target - upper->position());
        Vec3 toPole = c.pole - upper->position();
        Vec3 poleSide = glm::normalize(toPole - line * glm::dot(toPole, line));
        EXPECT_GT(glm::dot(bendDirection(), poleSide), 0.999f);
    }
}

TEST_F(TwoBoneIK, UnreachableTargetStraightensTheLimbTowardsIt) {
    lower->setLocalRotation(euler(-60, 0, 0));  // start bent
    const Vec3 target{0.4f, 0.2f, 1.2f};
    solveTwoBoneIK(*upper, *lower, *end, target, {1, 1, 0});
    EXPECT_LT(angleAtElbow(), 1.0f);
    EXPECT_LT(angleBetween(end->position() - upper->position(), target - upper->position()), 0.1f);
    EXPECT_NEAR(glm::length(end->position() - upper->position()), 0.58f, 1e-3f);
}

TEST_F(TwoBoneIK, WeightBlendsFromWhereThePosePutTheEnd) {
    const Vec3 start = end->position();
    const Vec3 target{0.2f, 1.2f, 0.3f};
    solveTwoBoneIK(*upper, *lower, *end, target, {0, 1, -1}, 0.5f);
    EXPECT_LT(glm::length(end->position() - (start + target) * 0.5f), 0.003f);
    const Vec3 before = end->position();
    solveTwoBoneIK(*upper, *lower, *end, target, {0, 1, -1}, 0);
    EXPECT_EQ(end->position(), before);
}

// ---------------------------------------------------------------- the figure and its animator

class RiderFigure : public RiderWorld {
protected:
    void SetUp() override {
        ASSERT_TRUE(build(bikeScene()));
        frames(2);
        animator = rider()->animator.get();
        ASSERT_NE(animator, nullptr);
    }
    // The figure alone, driven by the test: the rider component and the bike stay out of it.
    void standAlone() {
        rider()->setEnabled(false);
        bike()->setEnabled(false);
    }
    Vec3 inRoot(Transform* t) const { return animator->transform().inverseTransformPoint(t->position()); }

    RiderAnimator* animator = nullptr;
};

TEST_F(RiderFigure, JointedFigureOfAboutSeventyFiveKilograms) {
    const RiderAnimator::Bones& b = animator->bones;
    std::vector<Transform*> bones = {b.pelvis.get(),        b.torso.get(),         b.head.get(),
                                     b.leftUpperArm.get(),  b.leftLowerArm.get(),  b.rightUpperArm.get(),
                                     b.rightLowerArm.get(), b.leftUpperLeg.get(),  b.leftLowerLeg.get(),
                                     b.rightUpperLeg.get(), b.rightLowerLeg.get()};
    float mass = 0;
    for (Transform* t : bones) {
        ASSERT_NE(t, nullptr);
        SCOPED_TRACE(t->gameObject().name());
        auto* body = t->gameObject().getComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
        mass += body->mass;
        EXPECT_NE(t->gameObject().getComponent<CapsuleCollider>(), nullptr);
        // Seated: kinematic, no collider in the way of the bike.
        EXPECT_TRUE(body->isKinematic);
        EXPECT_FALSE(t->gameObject().getComponent<CapsuleCollider>()->enabled());
        if (t == b.pelvis.get()) continue;
        // Every other bone hangs from the body of the bone above it, at its own origin.
        auto* joint = t->gameObject().getComponent<Joint>();
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(joint->connectedBody.get(), t->parent()->gameObject().getComponent<Rigidbody>());
        EXPECT_EQ(joint->anchor, Vec3(0));
    }
    EXPECT_NEAR(mass, 75, 3);
    // Hands and feet end the chains, without bodies of their own.
    for (Transform* e : {b.leftHand.get(), b.rightHand.get(), b.leftFoot.get(), b.rightFoot.get()}) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->gameObject().getComponent<Rigidbody>(), nullptr);
    }
}

TEST_F(RiderFigure, ParametersAreSetByName) {
    EXPECT_TRUE(animator->setFloat("speed", 42));
    EXPECT_TRUE(animator->setFloat("right", -0.5f));
    EXPECT_TRUE(animator->setBool("grounded", false));
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 42);
    EXPECT_FLOAT_EQ(animator->getFloat("right"), -0.5f);
    EXPECT_FALSE(animator->getBool("grounded"));
    EXPECT_FALSE(animator->setFloat("Speed", 1));  // names are exact
    EXPECT_FALSE(animator->setBool("speed", true));
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 42);
}

TEST_F(RiderFigure, PosesFollowLeanSpeedAndAir) {
    standAlone();
    Transform* head = animator->bones.head.get();
    Transform* pelvis = animator->bones.pelvis.get();
    auto pose = [&](float speed, float right, bool grounded, float seconds) {
        animator->setFloat("speed", speed);
        animator->setFloat("right", right);
        animator->setBool("grounded", grounded);
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) animator->evaluate(kFrame);
    };
    pose(0, 0, true, 0.5f);
    const Vec3 neutralHead = inRoot(head);
    const Vec3 neutralPelvis = inRoot(pelvis);

    // Leaning follows "right", either way, as far as |right| says.
    pose(0, 1, true, 0.1f);
    EXPECT_GT(inRoot(head).x - neutralHead.x, 0.08f);
    pose(0, -1, true, 0.1f);
    EXPECT_LT(inRoot(head).x - neutralHead.x, -0.08f);
    pose(0, -0.5f, true, 0.1f);
    EXPECT_NEAR(animator->leanWeight(), 0.5f, 1e-6f);

    // Tucked in at speed: the head goes lower and further forward; the same backwards.
    pose(150, 0, true, 0.1f);
    EXPECT_LT(inRoot(head).y, neutralHead.y - 0.05f);
    EXPECT_GT(inRoot(head).z, neutralHead.z + 0.03f);
    pose(-150, 0, true, 0.1f);
    EXPECT_FLOAT_EQ(animator->tuckWeight(), 1);
    pose(30, 0, true, 0.1f);
    EXPECT_FLOAT_EQ(animator->tuckWeight(), 0);

    // In the air the rider stands up on the pegs, fading in over airBlendTime, and sits down again.
    pose(0, 0, false, 2 * kFrame);
    EXPECT_GT(animator->airWeight(), 0.05f);
    EXPECT_LT(animator->airWeight(), 0.5f);
    pose(0, 0, false, animator->airBlendTime + 0.05f);
    EXPECT_FLOAT_EQ(animator->airWeight(), 1);
    EXPECT_NEAR(inRoot(pelvis).y - neutralPelvis.y, animator->airborne.pelvisOffset.y, 0.01f);
    pose(0, 0, true, animator->airBlendTime + 0.05f);
    EXPECT_LT(glm::length(inRoot(pelvis) - neutralPelvis), 1e-4f);
    EXPECT_LT(glm::length(inRoot(head) - neutralHead), 1e-4f);
}

TEST_F(RiderFigure, IKPassPinsHandsAndFeetToTheirGoals) {
    standAlone();
    const RiderAnimator::Bones& b = animator->bones;
    // Goals a few centimetres off the authored pose, as grips on a moving handlebar are.
    std::vector<std::pair<AvatarIKGoal, Transform*>> ends = {{AvatarIKGoal::LeftHand, b.leftHand.get()},
                                                              {AvatarIKGoal::RightHand, b.rightHand.get()},
                                                              {AvatarIKGoal::LeftFoot, b.leftFoot.get()},
                                                              {AvatarIKGoal::RightFoot, b.rightFoot.get()}};
    animator->evaluate(kFrame);
    std::vector<Vec3> goals;
    for (auto& [g, t] : ends) goals.push_back(t->position() + Vec3(0.03f, 0.05f, -0.04f));
    GameObject* owner = world.createObject("Pinner");
    auto* pinner = owner->addComponent<LevelControllerStub>();
    int passes = 0;
    Subscription id = animator->addIKPass(*pinner, [&](RiderAnimator& a) {
        ++passes;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            a.setIKPositionWeight(ends[i].first, 1);
            a.setIKPosition(ends[i].first, goals[i]);
            a.setIKRotationWeight(ends[i].first, 1);
            a.setIKRotation(ends[i].first, euler(0, 30, 0));
        }
    });
    animator->evaluate(kFrame);
    EXPECT_EQ(passes, 1);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        SCOPED_TRACE(ends[i].second->gameObject().name());
        EXPECT_LT(glm::length(ends[i].second->position() - goals[i]), 0.003f);
        EXPECT_LT(angleBetween(ends[i].second->rotation(), euler(0, 30, 0)), 0.1f);
    }
    // Knees bend forwards, elbows outwards, as the poles say.
    EXPECT_GT(inRoot(b.rightLowerLeg.get()).z, inRoot(b.rightUpperLeg.get()).z + 0.15f);
    EXPECT_GT(inRoot(b.rightLowerArm.get()).x, inRoot(b.rightUpperArm.get()).x + 0.05f);
    EXPECT_LT(inRoot(b.leftLowerArm.get()).x, inRoot(b.leftUpperArm.get()).x - 0.05f);

    // A disabled owner's pass does not run; a removed one never again; the goals reset each frame.
    pinner->setEnabled(false);
    animator->evaluate(kFrame);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(animator->getIKPositionWeight(AvatarIKGoal::LeftHand), 0);
    pinner->setEnabled(true);
    animator->removeIKPass(id);
    animator->evaluate(kFrame);
    EXPECT_EQ(passes, 1);
}

// The solve works the bones' world poses out itself rather than reading back the transforms it
// writes: on a figure scaled and turned as a whole, what it takes for the pose agrees with the
// transforms, and the pinned ends still meet their goals.
TEST_F(RiderFigure, AScaledAndTurnedFigureAgreesWithItsTransforms) {
    standAlone();
    Transform& root = animator->transform();
    root.setLocalScale(Vec3(1.5f));
    root.setLocalRotation(root.localRotation() * euler(10, 35, -20));
    const RiderAnimator::Bones& b = animator->bones;
    animator->evaluate(kFrame);
    const Vec3 goal = b.rightHand->position() + Vec3(0.04f, -0.03f, 0.05f);
    Vec3 footGoal(0);
    GameObject* owner = world.createObject("Pinner");
    auto* pinner = owner->addComponent<LevelControllerStub>();
    animator->addIKPass(*pinner, [&](RiderAnimator& a) {
        a.setIKPositionWeight(AvatarIKGoal::RightHand, 1);
        a.setIKPosition(AvatarIKGoal::RightHand, goal);
        footGoal = a.getIKPosition(AvatarIKGoal::LeftFoot);  // where the pose puts the foot
    });
    animator->setFloat("right", 0.6f);  // a new pose, so that the figure is solved again
    animator->evaluate(kFrame);
    EXPECT_LT(glm::length(b.rightHand->position() - goal), 0.004f);
    EXPECT_LT(glm::length(b.leftFoot->position() - footGoal), 1e-5f);
}

TEST_F(RiderFigure, AFrameLikeTheLastKeepsTheFigureAndAnyChangeIsFollowed) {
    standAlone();
    Transform* hand = animator->bones.rightHand.get();
    Transform* arm = animator->bones.rightLowerArm.get();
    animator->evaluate(kFrame);
    Vec3 goal = hand->position() + Vec3(0.02f, 0.04f, -0.03f);
    GameObject* owner = world.createObject("Pinner");
    auto* pinner = owner->addComponent<LevelControllerStub>();
    animator->addIKPass(*pinner, [&](RiderAnimator& a) {
        a.setIKPositionWeight(AvatarIKGoal::RightHand, 1);
        a.setIKPosition(AvatarIKGoal::RightHand, goal);
    });
    animator->evaluate(kFrame);
    EXPECT_LT(glm::length(hand->position() - goal), 0.003f);
    const Quat held = arm->localRotation();
    animator->evaluate(kFrame);
    EXPECT_EQ(arm->localRotation(), held);

    // The goal moves a centimetre: the hand follows.
    goal += Vec3(0, 0.01f, 0);
    animator->evaluate(kFrame);
    EXPECT_LT(glm::length(hand->position() - goal), 0.003f);
    // The whole figure moves with its goal, as on a riding bike: the hand stays on it.
    Transform& root = animator->transform();
    const Vec3 shift(1.5f, 0.2f, -3);
    root.setPosition(root.position() + shift);
    goal += shift;
    animator->evaluate(kFrame);
    EXPECT_LT(glm::length(hand->position() - goal), 0.003f);
    // A bone moved by something else with the same goals: the figure is posed again.
    arm->setLocalRotation(euler(10, 20, 30));
    animator->evaluate(kFrame);
    EXPECT_LT(glm::length(hand->position() - goal), 0.003f);
    // A new lean with the same goals: the torso turns.
    Transform* torso = animator->bones.torso.get();
    const Quat upright = torso->localRotation();
    animator->setFloat("right", 1);
    animator->evaluate(kFrame);
    EXPECT_GT(angleBetween(torso->localRotation(), upright), 1.0f);
}

TEST_F(RiderFigure, DisabledAnimatorLeavesTheFigureToThePhysics) {
    standAlone();
    Transform* arm = animator->bones.rightLowerArm.get();
    animator->setEnabled(false);
    arm->setLocalRotation(euler(10, 20, 30));
    frames(5);
    EXPECT_LT(angleBetween(arm->localRotation(), euler(10, 20, 30)), 1e-3f);
    // Enabled again, the authored pose comes back whole.
    animator->setEnabled(true);
    frames(1);
    EXPECT_GT(angleBetween(arm->localRotation(), euler(10, 20, 30)), 5.0f);
}

}  // namespace
}  // namespace mt::ridertest
