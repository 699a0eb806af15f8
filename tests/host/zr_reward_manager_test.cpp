// Rewarded videos: registering the reward, the receiver the host answers, and the answer itself
// arriving as a host callback.
#include <gmock/gmock.h>

#include "host/zr_ad_manager.h"
#include "host/zr_reward_manager.h"
#include "tests/host/host_fixture.h"

using namespace mt;
using namespace mt::test;
using ::testing::ElementsAre;

namespace {

// Follows a reward from request to grant. ShowVideo stores the callback, makes sure a receiver
// object exists and sends the host that object's name with the method to answer; the answer then
// runs the stored callback. Each test picks its own host setting first.
class RewardTest : public HostFixture {
protected:
    // The host's answer to a rewarded video, addressed the way the game asked.
    void grantReward() {
        // Reaches only a receiver with the default name; a test whose receiver is called something
        // else sends its own answer.
        answer({"ZR_RewardManager", "RewardCallBack", ""});
        frame();
    }
};

TEST_F(RewardTest, AMissingReceiverIsCreatedAtTheOriginAndItsNameSentToTheHost) {
    withHost();
    int granted = 0;
    ZRADManager::ShowVideo([&] { ++granted; });

    GameObject* receiver = world.find("ZR_RewardManager");
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(ZRRewardManager::instance.get(), receiver->getComponent<ZRRewardManager>());
    EXPECT_EQ(receiver->transform().position(), Vec3(0, 0, 0));
    EXPECT_EQ(receiver->transform().localScale(), Vec3(1, 1, 1));
    EXPECT_TRUE(receiver->survivesSceneLoads());
    EXPECT_THAT(takeLog(), ElementsAre("激励管理器已就绪"));
    EXPECT_THAT(takeCalls(), ElementsAre(HostCall{"ShowVideo", {"ZR_RewardManager", "RewardCallBack", ""}}));

    // The request alone grants nothing; the callback waits for the answer.
    EXPECT_EQ(granted, 0);
    grantReward();
    EXPECT_EQ(granted, 1);
    // A second answer without a new registration grants nothing.
    grantReward();
    EXPECT_EQ(granted, 1);
}

// There is one slot for the callback, not a queue. Both requests reach the host, but the first
// answer runs the second callback and the second answer finds the slot empty.
TEST_F(RewardTest, ASecondRegistrationBeforeTheAnswerReplacesTheFirst) {
    withHost();
    std::vector<std::string> granted;
    ZRADManager::ShowVideo([&] { granted.push_back("first"); });
    ZRADManager::ShowVideo([&] { granted.push_back("second"); });
    EXPECT_EQ(takeCalls().size(), 2u);
    EXPECT_EQ(world.objects().size(), 1u);  // one receiver, made once
    grantReward();
    grantReward();
    EXPECT_THAT(granted, ElementsAre("second"));
}

// A receiver already in the scene keeps its name, and the host is told that name. No object called
// "ZR_RewardManager" is made beside it.
TEST_F(RewardTest, AReceiverInTheSceneIsUsedUnderItsOwnName) {
    withHost();
    GameObject* placed = world.createObject("Rewards");
    placed->addComponent("ZRRewardManager");
    int granted = 0;
    ZRADManager::ShowVideo([&] { ++granted; });
    EXPECT_THAT(takeCalls(), ElementsAre(HostCall{"ShowVideo", {"Rewards", "RewardCallBack", ""}}));
    EXPECT_EQ(world.find("ZR_RewardManager"), nullptr);
    answer({"Rewards", "RewardCallBack", ""});
    frame();
    EXPECT_EQ(granted, 1);
}

// The callback registers its successor while it is still running. The slot must therefore be
// emptied before the callback is invoked; clearing it afterwards would wipe out "next" and the
// second answer would grant nothing.
TEST_F(RewardTest, ARewardThatRegistersTheNextOneKeepsIt) {
    withHost();
    std::vector<std::string> granted;
    ZRADManager::ShowVideo([&] {
        granted.push_back("first");
        ZRADManager::ShowVideo([&] { granted.push_back("next"); });
    });
    grantReward();
    EXPECT_THAT(granted, ElementsAre("first"));
    grantReward();
    EXPECT_THAT(granted, ElementsAre("first", "next"));
}

// The receiver is created before the host is tried, so its ready line comes first and the object
// stays in the world although the request failed.
TEST_F(RewardTest, WithoutAHostTheRequestLogsItsLineAndTheGameGoesOn) {
    withoutHost();
    ZRADManager::ShowVideo([] {});
    EXPECT_THAT(takeLog(), ElementsAre("激励管理器已就绪",
                                       "接口：ShowVideo(String GameObjectName,String Method,String CallbackValue)没有实现"));
    frame();
    EXPECT_NE(world.find("ZR_RewardManager"), nullptr);
}

// The position goes to the origin, but the scale goes to 1 on each axis, not to 0. The ready line
// is logged once.
TEST_F(RewardTest, TheSetUpStepNamesTheReceiverAndZeroesItsTransform) {
    withHost();
    GameObject* o = world.createObject("Something");
    o->transform().setPosition(Vec3(3, 4, 5));
    o->transform().setLocalScale(Vec3(2, 2, 2));
    o->addComponent<ZRRewardManager>()->reset();
    EXPECT_EQ(o->name(), "ZR_RewardManager");
    EXPECT_EQ(o->transform().position(), Vec3(0, 0, 0));
    EXPECT_EQ(o->transform().localScale(), Vec3(1, 1, 1));
    EXPECT_THAT(takeLog(), ElementsAre("激励管理器已就绪"));
}

}  // namespace
