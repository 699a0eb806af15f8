#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/bike/rider_fixture.h"

namespace mt::ridertest {
namespace {

// The rider on the bike prefab. In most tests the bike's own control is switched off, so that a
// test sets the speed, ground contact and gear the rider reads.
struct BikeScene : RiderScene {
    void start(const std::string& extra = "", bool driven = false) {
        ASSERT_TRUE(build(bikeScene(extra)));
        r = rider();
        b = bike();
        ASSERT_NE(r, nullptr);
        ASSERT_NE(b, nullptr);
        frames(2);
        if (!driven) b->setEnabled(false);
    }
    bool seated() const { return r->player->parent() == b->bikeSetting.MainBody.get(); }
    bool crashed() const { return std::isinf(r->timer); }
    std::vector<Rigidbody*> bodies() const {
        return r->player->gameObject().getComponentsInChildren<Rigidbody>(true);
    }
    // A box ahead of the probe, which starts 0.68 above the ground, 1.05 ahead of the bike's origin.
    static std::string box(const std::string& name, float height, float z, const std::string& tag = "Untagged") {
        return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "transform": {"position": [0, )" +
               std::to_string(height / 2) + ", " + std::to_string(z) +
               R"(]}, "components": [{"type": "BoxCollider", "fields": {"size": [1.5, )" + std::to_string(height) +
               R"(, 0.3]}}]})";
    }

    BikeAnimation* r = nullptr;
    BikeControl* b = nullptr;
};

class RiderOnBike : public ::testing::Test, public BikeScene {};

TEST_F(RiderOnBike, SeatedOnTheMainBodyInTheAuthoredPose) {
    start();
    EXPECT_EQ(BikeAnimation::instance.get(), r);
    EXPECT_TRUE(seated());
    EXPECT_EQ(r->timer, 0);
    EXPECT_EQ(r->BikeScript.get(), b);
    EXPECT_EQ(r->bikeRigidbody.get(), b->getComponent<Rigidbody>());
    EXPECT_EQ(r->animator.get(), r->player->getComponent<RiderAnimator>());
    EXPECT_LT(glm::length(r->player->localPosition() - r->myPosition), 1e-6f);
    EXPECT_LT(angleBetween(r->player->localRotation(), r->myRotation), 1e-3f);
    for (Rigidbody* body : bodies()) EXPECT_TRUE(body->isKinematic);
}

TEST(RiderProbe, CrashProbe) {
    struct Case {
        const char* name;
        float speed;
        bool grounded;
        std::string obstacle;
        bool crash;
    } cases[] = {
        {"speed 12 is not enough", 12, true, BikeScene::box("Wall", 1.2f, 1.8f), false},
        {"speed 12.1 crashes", 12.1f, true, BikeScene::box("Wall", 1.2f, 1.8f), true},
        {"the finish is no obstacle", 40, true, BikeScene::box("Finish", 1.2f, 1.8f, "FinishPoint"), false},
        {"nor a bridge", 40, true, BikeScene::box("Bridge", 1.2f, 1.8f, "bri"), false},
        {"beyond the probe's metre", 40, true, BikeScene::box("Wall", 1.2f, 2.3f), false},
        {"nothing ahead", 40, true, "", false},
        {"a low box is missed on the ground", 40, true, BikeScene::box("Low", 0.55f, 1.8f), false},
        {"and met by the downward probe in the air", 40, false, BikeScene::box("Low", 0.55f, 1.8f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BikeScene t;  // a fresh world per case
        t.start(c.obstacle);
        t.b->speed = c.speed;
        t.b->grounded = c.grounded;
        t.frames(1);
        EXPECT_EQ(t.crashed(), c.crash);
        EXPECT_EQ(t.seated(), !c.crash);
    }
}

TEST_F(RiderOnBike, TheBikeDoesNotCrashIntoItsOwnParts) {
    // A part of the bike's own hierarchy in front of the probe.
    start();
    GameObject* part = world.createObject("Mudguard", &b->transform());
    part->transform().setPosition(r->eventPoint->position() + r->eventPoint->forward() * 0.5f);
    part->addComponent<BoxCollider>()->size = {1, 1, 0.2f};
    b->speed = 40;
    frames(2);
    EXPECT_FALSE(crashed());
    // The same box on its own is an obstacle.
    part->transform().setParent(nullptr, true);
    frames(1);
    EXPECT_TRUE(crashed());
}

TEST_F(RiderOnBike, ACrashThrowsTheRiderOffAndHandsOverOncePerCrashFrame) {
    start(box("Wall", 1.2f, 1.8f));
    world.createObject("GameManager")->addComponent("game_Manager");
    // The chase camera of the level, reached by its registered name: the rider silences its
    // breathing sound.
    GameObject* breathing = world.createObject("Breathing");
    Component* cam = world.createObject("Camera")->addComponent("BikeCamera");
    ASSERT_NE(cam, nullptr);
    const FieldDesc* f = cam->typeInfo()->field("BreathingSound");
    ASSERT_NE(f, nullptr);
    f->type->setRef(f->access(cam), breathing);
    frames(1);
    breathing->setActive(true);  // the rider is panting
    AudioSource* crashSound = r->crashSound->getComponent<AudioSource>();
    ASSERT_NE(crashSound, nullptr);
    EXPECT_FALSE(crashSound->isPlaying());
    b->speed = 20;
    const double crashAt = world.time().time + kFrame;

    // Four frames against the wall: each raises the crash flag; sound, vibration and detaching
    // happen on the first only.
    for (int i = 0; i < 4; ++i) {
        frames(1);
        SCOPED_TRACE(i);
        EXPECT_TRUE(b->crash);
        EXPECT_TRUE(crashed());
        EXPECT_EQ(r->player->parent(), nullptr);
        EXPECT_FALSE(r->animator->enabled());
        EXPECT_EQ(Device::vibrationCount(), 1);
        if (i == 0) {
            EXPECT_TRUE(crashSound->isPlaying());
            crashSound->stop();  // so that a second play would show
        }
    }
    EXPECT_FALSE(crashSound->isPlaying());
    EXPECT_FALSE(breathing->activeSelf());
    for (Rigidbody* body : bodies()) {
        EXPECT_FALSE(body->isKinematic);
        EXPECT_TRUE(body->gameObject().getComponent<Collider>()->enabled());
    }

    // The wall goes: the next frame consumes the flag and raises it no more.
    world.find("Wall")->setActive(false);
    frames(1);
    EXPECT_FALSE(b->crash);
    frames(1);
    EXPECT_FALSE(b->crash);
    EXPECT_TRUE(crashed());  // thrown off until revived
    EXPECT_FALSE(seated());

    // One hand-over per crash frame, the first 3 s of game time after the first crash frame.
    while (world.time().time < crashAt + 2.95) frames(1);
    EXPECT_EQ(LevelControllerStub::calls, 0);
    seconds(0.2f);
    EXPECT_EQ(LevelControllerStub::calls, 4);
    EXPECT_NEAR(LevelControllerStub::firstAt, crashAt + 3, kFrame + 1e-6);
}

TEST_F(RiderOnBike, HandOverReachesTheLevelControllerByItsRegisteredName) {
    start();
    GameObject* manager = world.createObject("GameManager");
    manager->setTag("GamePlayManger");
    manager->addComponent("game_Manager");
    r->showRewardPanelShow();
    EXPECT_EQ(LevelControllerStub::calls, 1);
    // Without a level controller the hand-over does nothing.
    world.destroyImmediate(manager);
    r->showRewardPanelShow();
    EXPECT_EQ(LevelControllerStub::calls, 1);
}

TEST(RiderProbe, NoVibrationUnlessThePlayerAllowsIt) {
    for (const char* setting : {"OFF", ""}) {
        SCOPED_TRACE(setting);
        BikeScene t;
        if (*setting) t.prefs->setString(prefkey::vibrationStatus, setting);
        else t.prefs->deleteKey(prefkey::vibrationStatus);
        t.start(BikeScene::box("Wall", 1.2f, 1.8f));
        t.b->speed = 20;
        t.frames(1);
        EXPECT_TRUE(t.crashed());
        EXPECT_EQ(Device::vibrationCount(), 0);
    }
}

TEST_F(RiderOnBike, RagdollSwitchCoversTheActiveHierarchy) {
    start();
    Transform* head = r->animator->bones.head.get();
    head->gameObject().setActive(false);
    r->DisableRagdoll(true);
    for (Rigidbody* body : bodies()) {
        SCOPED_TRACE(body->gameObject().name());
        bool skipped = &body->transform() == head;
        EXPECT_EQ(body->isKinematic, skipped);
        EXPECT_EQ(body->gameObject().getComponent<Collider>()->enabled(), !skipped);
    }
    r->DisableRagdoll(false);
    head->gameObject().setActive(true);
    for (Rigidbody* body : bodies()) {
        EXPECT_TRUE(body->isKinematic);
        EXPECT_FALSE(body->gameObject().getComponent<Collider>()->enabled());
    }
    // A rigid body on the rider's root is part of the switch too.
    auto* rootBody = r->player->gameObject().addComponent<Rigidbody>();
    rootBody->isKinematic = true;
    r->DisableRagdoll(true);
    EXPECT_FALSE(rootBody->isKinematic);
}

TEST(RiderRevive, GiveRewardReseatsAndRightsABikeStillMarkedCrashed) {
    struct Case {
        bool crashFlag;
        bool pushed;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crashFlag);
        BikeScene t;
        t.start(BikeScene::box("Wall", 1.2f, 1.8f));
        t.b->speed = 20;
        t.frames(1);
        ASSERT_TRUE(t.crashed());
        t.world.find("Wall")->setActive(false);
        t.seconds(1);
        ASSERT_FALSE(t.seated());

        // The bike lies tilted; the revive comes.
        Rigidbody* bikeBody = t.b->getComponent<Rigidbody>();
        t.b->transform().setRotation(euler(10, 40, 35));
        bikeBody->setVelocity(Vec3(0));
        bikeBody->setAngularVelocity(Vec3(0));
        t.b->crash = c.crashFlag;
        const float yaw = t.r->transform().eulerAngles().y;
        t.r->GiveReward();
        EXPECT_TRUE(t.world.log().contains("here reachedddddd"));
        EXPECT_EQ(t.r->timer, 0);
        EXPECT_TRUE(t.seated());
        EXPECT_TRUE(t.r->animator->enabled());
        EXPECT_LT(glm::length(t.r->player->localPosition() - t.r->myPosition), 1e-6f);
        EXPECT_FALSE(t.b->crash);
        for (Rigidbody* body : t.bodies()) EXPECT_TRUE(body->isKinematic);

        t.world.frame(0.02f);  // one physics step
        Vec3 e = t.b->transform().eulerAngles();
        if (c.pushed) {
            // 10000 N for one step: what it gives the bike's mass, against a step of gravity.
            const float push = 10000 * 0.02f / bikeBody->mass;
            EXPECT_GT(bikeBody->velocity().y, 0.5f * push - 9.81f * 0.02f);
            EXPECT_NEAR(std::fabs(deltaAngle(e.x, 0)) + std::fabs(deltaAngle(e.z, 0)), 0, 2.0f);
            EXPECT_NEAR(deltaAngle(e.y, yaw), 0, 2.0f);
        } else {
            EXPECT_LT(bikeBody->velocity().y, 0.05f);
            EXPECT_GT(std::fabs(deltaAngle(e.z, 0)), 20.0f);
        }
        // Held seated from then on.
        t.frames(30);
        EXPECT_TRUE(t.seated());
    }
}

TEST_F(RiderOnBike, SetBikeEnableSeatsAtTheNextFrameWithoutAHit) {
    start(box("Wall", 1.2f, 1.8f));
    b->speed = 20;
    frames(1);
    ASSERT_TRUE(crashed());
    r->SetBikeEnable();
    frames(1);  // the wall is still there: thrown off again at once
    EXPECT_TRUE(crashed());
    EXPECT_FALSE(seated());
    world.find("Wall")->setActive(false);
    r->SetBikeEnable();
    frames(1);
    EXPECT_FALSE(crashed());
    EXPECT_TRUE(seated());
}

TEST_F(RiderOnBike, AirborneOnlyAfterAFifthOfASecond) {
    start();
    RiderAnimator* a = r->animator.get();
    b->grounded = false;
    seconds(0.1f);
    EXPECT_TRUE(a->getBool("grounded"));
    seconds(0.1f);
    frames(1);
    EXPECT_FALSE(a->getBool("grounded"));
    b->grounded = true;
    frames(1);
    EXPECT_TRUE(a->getBool("grounded"));
}

TEST_F(RiderOnBike, LeanFollowsTheSteeringOnlyFastOnTheGround) {
    start();
    RiderAnimator* a = r->animator.get();
    b->steer = 1;
    b->speed = 60;
    frames(1);
    EXPECT_FLOAT_EQ(a->getFloat("right"), 1);
    // Slower than 50: back to upright within 0.1 s.
    b->speed = 40;
    frames(3);
    EXPECT_GT(a->getFloat("right"), 0.4f);
    seconds(0.1f);
    EXPECT_FLOAT_EQ(a->getFloat("right"), 0);
    // Fast, but the rider counts as airborne: no lean either.
    b->speed = 60;
    b->grounded = false;
    seconds(0.3f);
    b->grounded = true;  // grounded again, the rider's own flag follows this frame: lean next frame
    frames(1);
    EXPECT_FLOAT_EQ(a->getFloat("right"), 0);
    frames(1);
    EXPECT_FLOAT_EQ(a->getFloat("right"), 1);
}

class PinnedRider : public RiderOnBike {
protected:
    // Grip and peg points on the bike, 10 cm off where the figure's own pose has its hands and feet.
    void SetUp() override {
        start();
        r->ikActive = true;
        RiderAnimator::Bones& bones = r->animator->bones;
        Transform* handlebar = b->bikeSetting.bikeSteer.get();
        Transform* mainBody = b->bikeSetting.MainBody.get();
        auto point = [&](const char* name, Transform* parent, Transform* end) {
            Transform& t = world.createObject(name, parent)->transform();
            t.setPosition(end->position() + b->transform().rotation() * Vec3(0.02f, 0.06f, -0.08f));
            t.setRotation(b->transform().rotation());
            return &t;
        };
        r->IKPoints.rightHand = point("GripRight", handlebar, bones.rightHand.get());
        r->IKPoints.leftHand = point("GripLeft", handlebar, bones.leftHand.get());
        r->IKPoints.rightFoot = point("PegRight", mainBody, bones.rightFoot.get());
        r->IKPoints.leftFoot = point("PegLeft", mainBody, bones.leftFoot.get());
    }
    float miss(Transform* end, const Ref<Transform>& point) const { return glm::length(end->position() - point->position()); }
};

TEST_F(PinnedRider, HandsAndFeetOnTheGripsAtSpeed) {
    b->speed = 35;
    b->currentGear = 2;
    b->Backward = false;
    frames(1);
    const RiderAnimator::Bones& bones = r->animator->bones;
    EXPECT_LT(miss(bones.rightHand.get(), r->IKPoints.rightHand), 0.003f);
    EXPECT_LT(miss(bones.leftHand.get(), r->IKPoints.leftHand), 0.003f);
    EXPECT_LT(miss(bones.rightFoot.get(), r->IKPoints.rightFoot), 0.003f);
    EXPECT_LT(miss(bones.leftFoot.get(), r->IKPoints.leftFoot), 0.003f);
    EXPECT_LT(angleBetween(bones.rightHand->rotation(), r->IKPoints.rightHand->rotation()), 0.1f);

    // The handlebar turns: the hands go with it.
    b->bikeSetting.bikeSteer->setLocalRotation(euler(0, 20, 0));
    frames(1);
    EXPECT_LT(miss(bones.rightHand.get(), r->IKPoints.rightHand), 0.003f);
    EXPECT_LT(miss(bones.leftHand.get(), r->IKPoints.leftHand), 0.003f);
}

TEST_F(PinnedRider, WhichGoalsArePinned) {
    struct Case {
        const char* name;
        float speed;
        int gear;
        bool backward;
        bool ik;
        bool rightHand, leftHand, rightFoot, leftFoot;
    } cases[] = {
        {"fast forward", 35, 2, false, true, true, true, true, true},
        {"slow: the left foot is free", 20, 1, false, true, true, true, true, false},
        {"rolling back in gear 0", 5, 0, true, true, false, true, false, false},
        {"IK off", 35, 2, false, false, false, false, false, false},
    };
    const RiderAnimator::Bones& bones = r->animator->bones;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b->speed = c.speed;
        b->currentGear = c.gear;
        b->Backward = c.backward;
        r->ikActive = c.ik;
        frames(2);
        EXPECT_FLOAT_EQ(r->animator->getFloat("speed"), c.backward ? -c.speed : c.speed);
        EXPECT_EQ(miss(bones.rightHand.get(), r->IKPoints.rightHand) < 0.003f, c.rightHand);
        EXPECT_EQ(miss(bones.leftHand.get(), r->IKPoints.leftHand) < 0.003f, c.leftHand);
        EXPECT_EQ(miss(bones.rightFoot.get(), r->IKPoints.rightFoot) < 0.003f, c.rightFoot);
        EXPECT_EQ(miss(bones.leftFoot.get(), r->IKPoints.leftFoot) < 0.003f, c.leftFoot);
    }
}

// ---------------------------------------------------------------- the whole crash

TEST_F(RiderOnBike, ThrownOffAtSpeedTheRagdollFallsAndComesToRest) {
    start(box("Wall", 0.8f, 12), true);
    b->gameObject().addComponent<Cruise>()->speed = 20;
    GameObject* manager = world.createObject("GameManager");
    manager->addComponent("game_Manager");

    double crashAt = -1;
    for (int i = 0; i < 240 && crashAt < 0; ++i) {
        frames(1);
        if (crashed()) crashAt = world.time().time;
    }
    ASSERT_GE(crashAt, 0) << "never reached the wall";
    const Vec3 crashPoint = b->transform().position();
    EXPECT_GT(glm::length(bodies()[0]->velocity()), 6.0f);  // thrown off at the bike's 7.4 m/s

    struct Limb {
        Rigidbody* body;
        Joint* joint;
    };
    std::vector<Limb> limbs;
    for (Rigidbody* body : bodies()) limbs.push_back({body, body->gameObject().getComponent<Joint>()});
    float worstJoint = 0, highest = 0;
    for (int i = 0; i < 6 * 60; ++i) {
        frames(1);
        for (const Limb& l : limbs) {
            const Vec3 p = l.body->worldCenterOfMass();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            highest = std::max(highest, p.y);
            if (l.joint) worstJoint = std::max(worstJoint, glm::length(l.joint->anchorWorld() - l.joint->connectedAnchorWorld()));
        }
    }
    EXPECT_LT(highest, 3.0f);      // flew, but not to the sky
    EXPECT_LT(worstJoint, 0.12f);  // the figure held together all the way, landing included
    for (const Limb& l : limbs) {
        SCOPED_TRACE(l.body->gameObject().name());
        const Vec3 p = l.body->worldCenterOfMass();
        EXPECT_LT(glm::length(p - crashPoint), 8.0f);
        EXPECT_GT(p.y, 0.0f);  // on the ground, not through it
        EXPECT_LT(glm::length(l.body->velocity()), 0.2f);
        EXPECT_LT(glm::length(l.body->angularVelocity()), 0.5f);
        if (l.joint) {
            EXPECT_LT(glm::length(l.joint->anchorWorld() - l.joint->connectedAnchorWorld()), 0.03f);
        }
    }
    // Down on the ground: the pelvis lies low, off the bike.
    Transform* pelvis = r->animator->bones.pelvis.get();
    EXPECT_LT(pelvis->position().y, 0.45f);
    EXPECT_GE(LevelControllerStub::calls, 1);
}

}  // namespace
}  // namespace mt::ridertest
