// The publisher singletons, the small ad facade and the transform helper.
#include <gmock/gmock.h>

#include <functional>

#include "host/ad_controller.h"
#include "host/admanager.h"
#include "host/zr_ad_manager.h"
#include "host/zr_kuo_zhan.h"
#include "host/zr_reward_manager.h"
#include "tests/host/host_fixture.h"

using namespace mt;
using namespace mt::test;
using ::testing::ElementsAre;

namespace {

// Exercises the singletons that register themselves when their component is added, the ad calls
// that Admanager passes to the host, and the transform helper. Registration lives in static
// members, so the tests look at what a duplicate does to it and what is left once a world is gone.
// The ad tests empty the fixture's log and call record with takeLog and takeCalls, so that each
// check sees only what happened since the last take.
class HostComponentsTest : public HostFixture {};

TEST_F(HostComponentsTest, ALaterDuplicateDestroysItsOwnObjectAndTheFirstStaysRegistered) {
    withHost();
    struct Case {
        const char* type;
        std::function<Component*()> registered;
        bool survives;
    };
    const Case cases[] = {
        {"ZRADManager", [] { return ZRADManager::registered(); }, false},
        {"Admanager", [] { return Admanager::Instance.get(); }, true},
        {"ZRRewardManager", [] { return ZRRewardManager::instance.get(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        GameObject* first = world.createObject(std::string("first ") + c.type);
        Component* kept = first->addComponent(c.type);
        const std::string second = std::string("second ") + c.type;
        world.createObject(second)->addComponent(c.type);
        // Checked before and after the frame: the duplicate must neither take over the
        // registration when it is added nor clear it when its object is destroyed.
        EXPECT_EQ(c.registered(), kept);
        frame();
        EXPECT_EQ(world.find(second), nullptr);
        EXPECT_EQ(world.find(first->name()), first);
        EXPECT_EQ(c.registered(), kept);
        EXPECT_EQ(first->survivesSceneLoads(), c.survives);
    }
    EXPECT_THAT(takeLog(), ElementsAre("广告接口初始化成功", "广告接口初始化成功"));
}

TEST_F(HostComponentsTest, AFreshWorldStartsWithoutRegisteredInstancesOrAPendingReward) {
    {
        // The inner block ends this world before the checks. Locals are destroyed in reverse
        // order, so cw goes before the world it refers to.
        World earlier;
        earlier.log().setEcho(false);
        CurrentWorld cw(earlier);
        earlier.addService<HostService>(std::make_unique<RecordingHostBridge>());
        earlier.createObject("ZR_ADManager")->addComponent("ZRADManager");
        earlier.createObject("Admanager")->addComponent("Admanager");
        ZRADManager::ShowVideo([] { FAIL() << "a reward of a world that is gone ran"; });
        // Confirms that there was an instance to lose; otherwise the null check after the block
        // would prove nothing.
        ASSERT_TRUE(ZRRewardManager::instance);
    }
    EXPECT_EQ(ZRADManager::registered(), nullptr);
    EXPECT_EQ(Admanager::Instance.get(), nullptr);
    EXPECT_EQ(ZRRewardManager::instance.get(), nullptr);
    EXPECT_FALSE(ZRRewardManager::rewardAction);

    withHost();
    world.createObject("ZR_RewardManager")->addComponent("ZRRewardManager");
    // Addressed to the manager just created, with no reward pending. If the action from the
    // earlier world had survived, its FAIL would run here.
    answer({"ZR_RewardManager", "RewardCallBack", ""});
    frame();
}

TEST_F(HostComponentsTest, AdmanagerLogsFirstThenCallsTheHost) {
    withHost();
    Admanager* ads = world.createObject("Admanager")->addComponent<Admanager>();
    // Drops whatever adding the component logged, so the exact comparison below covers the three
    // calls alone.
    takeLog();
    ads->ShowAD();
    ads->ShowPauseAD();
    ads->ShowADOnPlay();
    EXPECT_THAT(takeLog(), ElementsAre("广告1", "广告2", "ShowADOnPlay"));
    EXPECT_THAT(takeCalls(), ElementsAre(HostCall{"ShowAD", {}}, HostCall{"ShowPauseAD", {}}, HostCall{"ShowADOnPlay", {}}));
    // Scene controls reach the same operations by name.
    Admanager::Instance->gameObject().sendMessage("ShowPauseAD");
    EXPECT_THAT(takeCalls(), ElementsAre(HostCall{"ShowPauseAD", {}}));
}

TEST_F(HostComponentsTest, AdmanagerWithoutAHostLogsItsFailureLines) {
    withoutHost();
    Admanager* ads = world.createObject("Admanager")->addComponent<Admanager>();
    takeLog();
    ads->ShowAD();
    ads->ShowPauseAD();
    ads->ShowADOnPlay();
    EXPECT_THAT(takeLog(), ElementsAre("广告1", "接口 ShowAD 没有被实现", "广告2", "接口 ShowPauseAD 没有被实现",
                                       "ShowADOnPlay", "接口 ShowADOnPlay 没有被实现"));
}

TEST_F(HostComponentsTest, ZeroPutsATransformAtTheWorldOriginUnrotatedAtUnitScale) {
    GameObject* parent = world.createObject("parent");
    parent->transform().setPosition(Vec3(5, -2, 7));
    // The parent is moved, turned and scaled so that zeroing only the child's local values would
    // fail: the child would end up at (5, -2, 7) with the parent's rotation.
    parent->transform().setEulerAngles(Vec3(10, 80, 30));
    parent->transform().setLocalScale(Vec3(2, 2, 2));
    GameObject* child = world.createObject("child", &parent->transform());
    child->transform().setLocalPosition(Vec3(1, 1, 1));
    child->transform().setLocalScale(Vec3(3, 1, 0.5f));

    Transform& t = ZR_KuoZhan::Zero(child->transform());
    EXPECT_EQ(&t, &child->transform());
    Vec3 p = t.position();
    EXPECT_NEAR(glm::length(p), 0, 1e-4f);
    Vec3 angles = t.eulerAngles();
    // Maps angles near 360 to small negative ones before comparing: 359.9995 becomes 539.9995,
    // then 179.9995 after fmod, and finally -0.0005, which is within the tolerance.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fmod(angles[i] + 180.0f, 360.0f) - 180.0f, 0, 1e-3f);
    // The unit scale is the local one; the parent's scale of 2 still applies to the child in world
    // space.
    EXPECT_EQ(t.localScale(), Vec3(1, 1, 1));
}

TEST_F(HostComponentsTest, SetUpStepsAndTheBehaviourlessController) {
    GameObject* o = world.createObject("anything");
    o->addComponent<ZRADManager>()->reset();
    EXPECT_THAT(takeLog(), ElementsAre("广告管理器已就绪"));
    EXPECT_NE(world.createObject("ad")->addComponent("ADController"), nullptr);
}

}  // namespace
