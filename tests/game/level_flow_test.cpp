// Level 1's panels and the host: pausing and resuming, the ways out of the level, and the
// rewarded revive answered through the host inbox.
#include "level_game.h"

#include "engine/audio/audio_source.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/timer.h"

namespace leveltest {
namespace {

constexpr const char* kPausePanel = "/GameManager/LevelCanvas/PausePanel";
constexpr const char* kFailedPanel = "/GameManager/LevelCanvas/LevelFailedPanel";
constexpr const char* kCompletePanel = "/GameManager/LevelCanvas/LevelCompletePanel";
constexpr const char* kSettingPanel = "/GameManager/LevelCanvas/SettingPanel";

TEST_F(LevelGame, TheSettingsPanelStoresTheChoiceAndStartsPlay) {
    start();
    EXPECT_TRUE(shown(kSettingPanel));
    EXPECT_FALSE(shown("/GameplayCanvas"));
    tap("/GameManager/LevelCanvas/SettingPanel/Card/TiltButton");
    frames(2);
    EXPECT_EQ(pref("ControlMode"), 3);
    EXPECT_TRUE(shown("/GameManager/LevelCanvas/SettingPanel/Card/TiltSelector"));
    EXPECT_FALSE(shown("/GameManager/LevelCanvas/SettingPanel/Card/ButtonSelector"));
    EXPECT_TRUE(object("/GameplayCanvas/BrakeTilt").activeSelf());  // on the canvas still hidden
    startRiding();
    EXPECT_EQ(pref("ControlMode"), 2);
    EXPECT_FALSE(shown(kSettingPanel));
    EXPECT_TRUE(shown("/GameplayCanvas"));
    EXPECT_TRUE(shown("/GameplayCanvas/HandleControl"));
    EXPECT_TRUE(shown("/GameplayCanvas/BrakeHandle"));
    EXPECT_FALSE(shown("/GameplayCanvas/BrakeTilt"));
    EXPECT_EQ(bike().controlMode, mt::ControlMode::touch);
}

// Pausing and resuming by the back key and by the panels' own buttons.
TEST_F(LevelGame, PauseFreezesTheLevelAndResumeAsksForAnAdFirst) {
    auto backKey = [this] {
        key("escape", true);
        frame();
        key("escape", false);
        frame();
    };
    const struct {
        const char* name;
        std::function<void()> pause, resume;
    } ways[] = {
        {"back key", backKey, backKey},
        {"buttons", [this] { tap("/GameplayCanvas/PauseButton"); frame(); },
         [this] { tap("/GameManager/LevelCanvas/PausePanel/Card/ResumeButton"); frame(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        start();
        startRiding();
        hold("up", true);
        seconds(2);
        way.pause();
        EXPECT_EQ(timeScale(), 0);
        EXPECT_TRUE(shown(kPausePanel));
        EXPECT_FALSE(shown("/GameplayCanvas"));
        EXPECT_EQ(hostMethods(), std::vector<std::string>{"ShowPauseAD"});
        const mt::Vec3 frozen = bike().transform().position();
        seconds(1);
        EXPECT_EQ(bike().transform().position(), frozen);

        way.resume();
        EXPECT_EQ(timeScale(), 1);
        EXPECT_FALSE(shown(kPausePanel));
        EXPECT_TRUE(shown("/GameplayCanvas"));
        EXPECT_EQ(hostMethods(), (std::vector<std::string>{"ShowPauseAD", "ShowAD"}));
        EXPECT_EQ(logCount("广告1"), 1);
        seconds(0.5);
        EXPECT_NE(bike().transform().position(), frozen);
    }
}

TEST_F(LevelGame, TheBackKeyDoesNothingOnceTheLevelIsOver) {
    start();
    startRiding();
    placeBike(finishZ() - 3);
    hold("up", true);
    ASSERT_TRUE(runUntil([&] { return manager().isLevelComplete; }, 5));
    key("escape", true);
    frames(2);
    EXPECT_FALSE(shown(kPausePanel));
    EXPECT_EQ(hostMethods(), std::vector<std::string>{"GameOver"});
}

// Home, Retry and Next each ask for the interstitial, then for their scene: the main menu, the
// level afresh, the level selection. Both menus release the time the level froze.
TEST_F(LevelGame, TheWaysOutAskForAnAdThenForTheirScene) {
    const struct {
        const char* button;
        const char* scene;
    } cases[] = {
        {"/GameManager/LevelCanvas/PausePanel/Card/HomeButton", "MainMenu"},
        {"/GameManager/LevelCanvas/PausePanel/Card/RetryButton", "level1"},
        {"/GameManager/LevelCanvas/LevelCompletePanel/Card/NextButton", "LevelSelection"},
        {"/GameManager/LevelCanvas/LevelCompletePanel/Card/HomeButton", "MainMenu"},
        {"/GameManager/LevelCanvas/LevelCompletePanel/Card/RetryButton", "level1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        start();
        startRiding();
        if (std::string(c.button).find("Complete") != std::string::npos) {
            placeBike(finishZ() - 3);
            hold("up", true);
            ASSERT_TRUE(runUntil([&] { return manager().isLevelComplete; }, 5));
            hold("up", false);
        } else {
            key("escape", true);
            frame();
        }
        const std::size_t callsBefore = hostMethods().size();
        mt::Ref<mt::GameObject> controller = &object("/GameManager");
        tap(c.button);
        frames(2);
        std::vector<std::string> methods = hostMethods();
        ASSERT_GT(methods.size(), callsBefore);
        EXPECT_EQ(methods[callsBefore], "ShowAD");
        EXPECT_FALSE(controller);  // the level is gone, or was loaded afresh
        EXPECT_EQ(world().service<mt::SceneManager>()->activeSceneName(), c.scene);
        EXPECT_EQ(timeScale(), 1);
        if (std::string(c.scene) == "level1") {
            EXPECT_TRUE(shown(kSettingPanel));
            EXPECT_FALSE(manager().isLevelComplete);
        }
    }
}

class LevelRevive : public LevelGame {
protected:
    // Rides into the slalom's first crate until the rider is thrown off; the first time from the
    // settings panel on.
    void crash(bool fromSettings = true) {
        if (fromSettings) startRiding();
        placeBike(143.5f - 34, -1.7f);
        seconds(1);  // standing still, so that every run meets the crate the same way
        ASSERT_TRUE(rideAt(40, [&] { return rider().player->parent() == nullptr; }, 15))
            << "the bike stopped at z " << bike().transform().position().z;
        hold("up", false);
    }
};

TEST_F(LevelRevive, TheFailedPanelOffersAVideoAndItsAnswerSeatsTheRiderAgain) {
    for (const char* answerName : {"RewardSuccess", "ShowVideoAD_CallBack"}) {
        SCOPED_TRACE(answerName);
        start();
        crash();
        ASSERT_TRUE(runUntil([&] { return manager().isLevelFailed; }, 5));
        tap("/GameManager/LevelCanvas/LevelFailedPanel/Card/ReviveButton");
        frame();
        EXPECT_EQ(hostMethods(), (std::vector<std::string>{"GameOver", "PlayVideo"}));
        answer(answerName);
        frames(2);
        EXPECT_TRUE(riderSeated());
        EXPECT_EQ(rider().player->parent(), bike().bikeSetting.MainBody.get());
        EXPECT_TRUE(shown("/GameplayCanvas"));
        EXPECT_FALSE(bike().crash);
        EXPECT_EQ(logCount("请求复活"), std::string(answerName) == "RewardSuccess" ? 1 : 0);
        // The player rides on: the panel is gone, time runs, and nothing left over from the
        // first crash fails the level again.
        EXPECT_FALSE(manager().isLevelFailed);
        EXPECT_FALSE(shown(kFailedPanel));
        EXPECT_EQ(timeScale(), 1);
        seconds(4);
        EXPECT_FALSE(manager().isLevelFailed);
        EXPECT_EQ(hostCalls("GameOver"), 1);
        EXPECT_TRUE(riderSeated());
        // A second crash fails it again, with "GameOver" again. The bike is stood up first, as the
        // reset key (复位) does, since "RewardSuccess" seats the rider without righting it.
        bike().transform().setRotation(mt::identityQuat());
        crash(false);
        ASSERT_TRUE(runUntil([&] { return manager().isLevelFailed; }, 5));
        EXPECT_EQ(hostCalls("GameOver"), 2);
        EXPECT_TRUE(shown(kFailedPanel));
        EXPECT_EQ(timeScale(), 0);
    }
}

// Into the lake off the side of the road, then "原地复活": the bike comes back upright on the
// road where it last rode, facing along the course, at rest and above the water, and rides on.
TEST_F(LevelRevive, ABikeFailedInTheLakeIsPutBackOnTheCourse) {
    start();
    startRiding();
    placeBike(60);
    seconds(1);
    // Off the right edge of the road: steer hard right at speed until the lake fails the level.
    ASSERT_TRUE(rideAt(
        15,
        [&] {
            hold("right", true);
            return manager().isLevelFailed;
        },
        10));
    hold("right", false);
    const mt::Vec3 wet = bike().transform().position();
    EXPECT_LT(wet.y, 0) << "the bike did not go into the water";
    tap("/GameManager/LevelCanvas/LevelFailedPanel/Card/ReviveButton");
    frame();
    answer("RewardSuccess");
    frames(2);

    const mt::Transform& t = bike().transform();
    EXPECT_FALSE(manager().isLevelFailed);
    EXPECT_EQ(timeScale(), 1);
    EXPECT_TRUE(riderSeated());
    EXPECT_LT(std::abs(t.position().x), course().width * 0.5f);
    EXPECT_GT(t.position().y, -0.5f);
    EXPECT_LT(t.position().z, wet.z + 1);
    EXPECT_GT(t.position().z, wet.z - 25);
    EXPECT_GT(glm::dot(t.forward(), mt::Vec3(0, 0, 1)), 0.99f);
    EXPECT_GT(glm::dot(t.up(), mt::Vec3(0, 1, 0)), 0.99f);
    const mt::Vec3 v = bike().getComponent<mt::Rigidbody>()->velocity();
    EXPECT_LT(std::hypot(v.x, v.z), 0.5f);

    // It stands on the road and rides on from there without failing.
    seconds(1);
    EXPECT_FALSE(manager().isLevelFailed);
    EXPECT_GT(t.position().y, -0.5f);
    hold("up", true);
    seconds(1.5);
    hold("up", false);
    EXPECT_FALSE(manager().isLevelFailed);
    EXPECT_GT(t.position().z, wet.z - 25 + 3);
}

// An answer that arrives while the bike is still marked as crashed: "RewardSuccess" clears the
// mark before the rider is seated, so only "ShowVideoAD_CallBack" also pushes the bike up and
// turns it upright. The mark is up only after a frame whose probe hit; the answer comes after the
// last of them, when the bike has stopped at the crate and the rider can stay on.
TEST_F(LevelRevive, OnlyShowVideoADRightsABikeStillMarkedAsCrashed) {
    start();
    crash();
    int lastMarked = -1;
    for (int i = 0; i < 120; ++i) {
        if (bike().crash) lastMarked = i;
        frame();
    }
    ASSERT_GE(lastMarked, 0);

    for (const char* answerName : {"RewardSuccess", "ShowVideoAD_CallBack"}) {
        SCOPED_TRACE(answerName);
        const bool rights = std::string(answerName) == "ShowVideoAD_CallBack";
        start();
        crash();
        frames(lastMarked);
        ASSERT_TRUE(bike().crash);
        // The bike lies rolled over (a heavy bike does not always fall so at a crate).
        bike().transform().setRotation(mt::euler(0, bike().transform().eulerAngles().y, 100));
        bike().myRigidbody->setAngularVelocity(mt::Vec3(0));
        answer(answerName);
        frames(2);  // at least one physics step
        EXPECT_TRUE(riderSeated());
        EXPECT_FALSE(bike().crash);
        // The crash left the bike on its side.
        const float tilt = mt::angleBetween(bike().transform().up(), mt::Vec3(0, 1, 0));
        if (rights) {
            // Rolled back upright (the body may pitch a little where it stands on the crate).
            const float roll = std::asin(std::clamp(bike().transform().right().y, -1.0f, 1.0f)) * mt::kRad2Deg;
            EXPECT_LT(std::fabs(roll), 10);
            EXPECT_LT(tilt, 20);
            // Its push up (10000 N for one step) is 0.08 m/s on the bike's 2.5 t, less than a step of
            // gravity; the rider's own tests check it against the mass.
        } else {
            EXPECT_GT(tilt, 45);
        }
    }
}

}  // namespace
}  // namespace leveltest

namespace leveltest {
namespace {

class LevelPanels : public LevelGame {
protected:
    std::string panelText(const std::string& path) {
        auto* t = object(path).getComponent<mt::Text>();
        return t ? t->text : std::string("(no text)");
    }
    Timer& timer() { return *manager().gameObject().getComponent<Timer>(); }
};

// Each way of failing names its cause on the failed panel; the revive is offered only where it
// helps, and a video answer after the clock ran out leaves the level failed.
TEST_F(LevelPanels, TheFailedPanelNamesTheCauseAndOffersTheReviveOnlyWhereItHelps) {
    const std::string card = std::string(kFailedPanel) + "/Card/";
    const struct {
        const char* name;
        std::function<void()> fail;
        const char* title;
        bool revive;
    } cases[] = {
        {"crash", [this] { manager().ShowRewardPanel(); }, "翻车", true},
        {"lake", [this] { manager().ForbiddenGroundFailed(); }, "落水", true},
        {"clock", [this] {
             timer().gameTime = timer().elapsed + 0.5f;
             seconds(1);
         }, "超时", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        startRiding();
        seconds(0.5);
        c.fail();
        frame();
        ASSERT_TRUE(manager().isLevelFailed);
        EXPECT_TRUE(shown(kFailedPanel));
        EXPECT_EQ(panelText(card + "Title"), c.title);
        EXPECT_EQ(shown(card + "ReviveButton"), c.revive);
        EXPECT_EQ(shown(card + "VideoIcon"), c.revive);
        answer("RewardSuccess");
        frames(2);
        EXPECT_EQ(manager().isLevelFailed, !c.revive);
        EXPECT_EQ(shown(kFailedPanel), !c.revive);
        EXPECT_EQ(shown("/GameplayCanvas"), c.revive);
    }
}

// The complete panel's stars follow the share of the time limit left at the finish.
TEST_F(LevelPanels, TheCompletePanelsStarsFollowTheTimeLeft) {
    const struct {
        float leftShare;
        const char* stars;
    } cases[] = {{0.5f, "★ ★ ★"}, {0.15f, "★ ★ ☆"}, {0.05f, "★ ☆ ☆"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stars);
        start();
        startRiding();
        seconds(1);
        timer().gameTime = timer().elapsed / (1 - c.leftShare);
        frame();
        manager().LevelComplete();
        EXPECT_EQ(panelText(std::string(kCompletePanel) + "/Card/Stars"), c.stars);
        EXPECT_NE(panelText(std::string(kCompletePanel) + "/Card/BestTime").find("用时"), std::string::npos);
    }
}

// The pause panel's switches act at once and are there again, as left, in the next ride: sound
// off mutes the bike and rider and is stored as "SoundStatus"; music off is stored as "BGM_TYPE".
TEST_F(LevelPanels, ThePausePanelsMusicAndSoundSwitchesActAtOnceAndPersist) {
    const std::string card = "/GameManager/LevelCanvas/PausePanel/Card/";
    auto toggle = [&](const char* name) -> mt::Toggle& { return *object(card + name).getComponent<mt::Toggle>(); };
    // Muted: 1 when every source is, 0 when just those the scene muted itself are.
    std::vector<std::string> mutedByScene;
    auto sources = [&] { return bike().gameObject().getComponentsInChildren<mt::AudioSource>(true); };
    auto bikeMuted = [&] {
        std::size_t muted = 0;
        std::vector<std::string> names;
        for (auto* s : sources()) {
            muted += s->mute;
            if (s->mute) names.push_back(s->gameObject().name());
        }
        EXPECT_GT(sources().size(), 3u);
        return muted == sources().size() ? 1 : names == mutedByScene ? 0 : -1;
    };
    start();
    startRiding();
    seconds(0.5);
    for (auto* s : sources())
        if (s->mute) mutedByScene.push_back(s->gameObject().name());
    EXPECT_TRUE(toggle("MusicToggle").isOn());
    EXPECT_TRUE(toggle("SoundToggle").isOn());
    EXPECT_EQ(bikeMuted(), 0);
    tap("/GameplayCanvas/PauseButton");
    frame();
    ASSERT_TRUE(shown("/GameManager/LevelCanvas/PausePanel"));
    tap(card + "SoundToggle");
    frame();
    tap(card + "MusicToggle");
    frame();
    EXPECT_FALSE(toggle("SoundToggle").isOn());
    EXPECT_EQ(world().service<mt::PrefsStore>()->getString("SoundStatus"), "OFF");
    EXPECT_EQ(pref("BGM_TYPE"), 0);
    EXPECT_EQ(bikeMuted(), 1);
    EXPECT_TRUE(shown("/GameManager/LevelCanvas/PausePanel")) << "the switches do not close the panel";

    start();  // the next ride
    startRiding();
    EXPECT_FALSE(toggle("MusicToggle").isOn());
    EXPECT_FALSE(toggle("SoundToggle").isOn());
    EXPECT_EQ(bikeMuted(), 1);
    tap("/GameplayCanvas/PauseButton");
    frame();
    tap(card + "SoundToggle");
    frame();
    EXPECT_EQ(world().service<mt::PrefsStore>()->getString("SoundStatus"), "ON");
    EXPECT_EQ(bikeMuted(), 0);
}

}  // namespace
}  // namespace leveltest
