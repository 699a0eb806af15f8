// The crash hand-over and the rewarded revive: the hand-over ends in the failed level, the host's
// answers to "PlayVideo" re-seat the rider (only "ShowVideoAD_CallBack" also rights a bike still
// marked as crashed), a cancelled video ends in the failed level.
#include "level_fixture.h"

namespace gametest {

// Plays the crash, the offer and the host's answer against a loaded level. Calls on the manager
// stand for the level's own buttons, while answer() takes the host's route through the inbox.
class Revive : public LevelTest {
protected:
    void SetUp() override {
        loadLevel();
        manager().ActiveGameplay();
    }
    // The rider is thrown off and, 3 s later, hands over by name as the rider does.
    void crashAndHandOver() {
        // Sends the hand-over at once instead of running the three seconds, so no game time passes
        // between the crash and the offer.
        rider().throwOff();
        game_Manager::instance->gameObject().sendMessage("ShowRewardPanel");
    }
    // Posting only queues the answer; the frame delivers it. The text argument is arbitrary
    // because these answers do not use it.
    void answer(const std::string& method) {
        host->inbox().post({"GameManager", method, "ignored"});
        frame();
    }
    PanelProbe& offer() const { return *level("Canvas/RewardPanel").getComponent<PanelProbe>(); }
    // Both halves matter: the rider must hang under the seat again, and the timer must be back at
    // zero.
    bool seated() const { return rider().player->parent() == rider().seat.get() && rider().timer == 0; }
};

TEST_F(Revive, TheHandOverFlashesTheOfferAndFailsTheLevel) {
    crashAndHandOver();
    // One showing is counted although the panel is hidden on the next line: the hand-over opens
    // and closes the offer within a single call.
    EXPECT_EQ(offer().shown, 1);
    EXPECT_FALSE(shown("Canvas/RewardPanel"));
    EXPECT_TRUE(shown("Canvas/FailedPanel"));
    EXPECT_FALSE(shown("Canvas/Gameplay"));
    EXPECT_TRUE(manager().isLevelFailed);
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(bikeSilenced());
    EXPECT_EQ(hostMethods(), std::vector<std::string>{"GameOver"});

    // Later hand-overs of the same crash only flash the panel again.
    manager().ShowRewardPanel();
    EXPECT_EQ(offer().shown, 2);
    EXPECT_EQ(hostCalls("GameOver"), 1);
}

// An offer already open makes the hand-over return early: the level does not fail and the host
// hears nothing.
TEST_F(Revive, AHandOverWhileTheOfferIsUpChangesNothing) {
    level("Canvas/RewardPanel").setActive(true);
    manager().ShowRewardPanel();
    EXPECT_TRUE(shown("Canvas/RewardPanel"));
    EXPECT_TRUE(shown("Canvas/Gameplay"));
    EXPECT_FALSE(manager().isLevelFailed);
    EXPECT_TRUE(host->calls().empty());
}

TEST_F(Revive, TheOfferAsksTheHostForAVideoAndNothingElse) {
    manager().showRewardedVideoFtn();
    ASSERT_EQ(host->calls().size(), 1u);
    // The argument list must be empty here, unlike the level selection, which names the level to
    // unlock in the same request.
    EXPECT_EQ(host->calls()[0].call, (mt::HostCall{"PlayVideo", {}}));
    EXPECT_TRUE(shown("Canvas/Gameplay"));
    EXPECT_EQ(timeScale(), 1);
}

TEST_F(Revive, AWatchedVideoReseatsTheRiderAsTheAnswerSays) {
    const struct {
        const char* answer;
        bool bikeRighted;
        bool logged;
    } cases[] = {{"RewardSuccess", false, true}, {"ShowVideoAD_CallBack", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case gets a fresh level, so the rider's reward count starts at zero and must be
        // exactly 1 after the answer.
        loadLevel();
        manager().ActiveGameplay();
        crashAndHandOver();
        manager().showRewardedVideoFtn();
        // Cleared after the request, so the line looked for below can only come from the answer.
        world.log().clear();
        // The host's record outlives a level load, so the count is compared with its value here:
        // it goes from 1 to 2 in the first case and from 3 to 4 in the second.
        const std::size_t gameOvers = hostCalls("GameOver");

        answer(c.answer);
        EXPECT_EQ(rider().rewards, 1);
        EXPECT_TRUE(seated());
        EXPECT_EQ(rider().bikeRighted, c.bikeRighted);
        EXPECT_FALSE(bike().crash);
        EXPECT_EQ(world.log().contains("请求复活"), c.logged);
        EXPECT_TRUE(shown("Canvas/Gameplay"));
        EXPECT_FALSE(shown("Canvas/RewardPanel"));
        // The player rides on: the failed panel goes, time runs, and the level can fail again.
        EXPECT_FALSE(manager().isLevelFailed);
        EXPECT_FALSE(shown("Canvas/FailedPanel"));
        EXPECT_EQ(timeScale(), 1);
        manager().LevelFailed();
        EXPECT_EQ(hostCalls("GameOver"), gameOvers + 1);
        EXPECT_TRUE(shown("Canvas/FailedPanel"));
        EXPECT_EQ(timeScale(), 0);
    }
}

// The reward is given even without a crash or a request, but the bike is not righted, since it was
// not marked as crashed.
TEST_F(Revive, AnAnswerWithoutARequestRunsAllTheSame) {
    answer("ShowVideoAD_CallBack");
    EXPECT_EQ(rider().rewards, 1);
    EXPECT_FALSE(rider().bikeRighted);
    EXPECT_TRUE(host->calls().empty());
}

// These names are real operations of the level, yet the inbox must refuse them. Clearing the log
// in each pass lets the count of 1 apply to that name alone.
TEST_F(Revive, TheHostReachesOnlyTheAnswersNeverTheLevelsOtherOperations) {
    for (const char* op : {"LevelComplete", "PlayNextLevel", "LevelFailed", "Pause", "Home"}) {
        SCOPED_TRACE(op);
        world.log().clear();
        host->inbox().post({"GameManager", op, ""});
        frame();
        EXPECT_EQ(world.log().count("Host answer GameManager." + std::string(op) + " refused: not a host answer"), 1);
    }
    EXPECT_FALSE(manager().isLevelComplete);
    EXPECT_FALSE(manager().isLevelFailed);
    EXPECT_FALSE(manager().ispause);
    EXPECT_EQ(prefs->getInt("level2"), 0);
    EXPECT_EQ(timeScale(), 1);
    EXPECT_TRUE(host->calls().empty());
}

TEST_F(Revive, ACancelledVideoShowsTheCancelPanelAndItsConfirmationFails) {
    crashAndHandOver();
    // The hand-over has already hidden the gameplay panel. It is shown again so that the check
    // below proves the cancel answer hides it.
    level("Canvas/Gameplay").setActive(true);
    answer("RewardVideoCanceledPanel");
    EXPECT_TRUE(shown("Canvas/RewardCancelPanel"));
    EXPECT_FALSE(shown("Canvas/Gameplay"));
    EXPECT_TRUE(bikeSilenced());

    manager().gameObject().sendMessage("OkBtnRewardCancel");
    EXPECT_FALSE(shown("Canvas/RewardCancelPanel"));
    EXPECT_EQ(hostCalls("GameOver"), 1);  // already failed by the hand-over
    EXPECT_EQ(rider().rewards, 0);
}

TEST_F(Revive, DecliningTheOfferOrConfirmingTheCancelFailsTheLevel) {
    for (const char* op : {"CancelRewardedPanel", "OkBtnRewardCancel"}) {
        SCOPED_TRACE(op);
        loadLevel();
        manager().ActiveGameplay();
        // Both panels are open in both passes, which shows that each operation closes only its
        // own.
        level("Canvas/RewardPanel").setActive(true);
        level("Canvas/RewardCancelPanel").setActive(true);
        manager().call(op);
        // The comparison gives the expected visibility: false for the operation that closes this
        // panel, true for the other. The std::string makes it compare text and not pointers.
        EXPECT_EQ(shown("Canvas/RewardPanel"), std::string(op) != "CancelRewardedPanel");
        EXPECT_EQ(shown("Canvas/RewardCancelPanel"), std::string(op) != "OkBtnRewardCancel");
        EXPECT_TRUE(manager().isLevelFailed);
        EXPECT_TRUE(shown("Canvas/FailedPanel"));
        EXPECT_EQ(timeScale(), 0);
    }
    // One failure from each pass, added up across the two level loads.
    EXPECT_EQ(hostCalls("GameOver"), 2);
}

}  // namespace gametest
