// The level controller: the settings panel before play, the control widgets, pausing on the back
// key, completing and failing, the ways out of a level and the camera viewpoints.
#include <algorithm>
#include <optional>

#include "level_fixture.h"

namespace gametest {
namespace {

using LevelFlow = LevelTest;

TEST_F(LevelFlow, BeforePlayTheSettingsPanelIsUpTheFlagsAreClearAndTimeRuns) {
    // The flag is static and outlives a level, so it is raised here to show that the first frame
    // of a new level lowers it.
    game_Manager::isLvlComplete = true;
    // loadNow rather than loadLevel, which would run a frame as well: the sleep timeout has to be
    // seen before the first one.
    ASSERT_TRUE(scenes->loadNow("level3"));
    EXPECT_EQ(device->sleepTimeout(), mt::SleepTimeout::never);  // from creation on
    frame();

    game_Manager& gm = manager();
    EXPECT_EQ(game_Manager::instance.get(), &gm);
    EXPECT_FALSE(game_Manager::isLvlComplete);
    EXPECT_TRUE(shown("Canvas/SettingPanel"));
    EXPECT_FALSE(shown("Canvas/Gameplay"));
    // The scene wrote them all set; the first frame clears them.
    EXPECT_FALSE(gm.completedButWaiting);
    EXPECT_FALSE(gm.isLevelFailed);
    EXPECT_FALSE(gm.ispause);
    EXPECT_FALSE(gm.levelFailedAd);
    EXPECT_EQ(gm.camCount, 0);
    EXPECT_EQ(timeScale(), 1);
    EXPECT_TRUE(host->calls().empty());

    gm.ActiveGameplay();
    EXPECT_FALSE(shown("Canvas/SettingPanel"));
    EXPECT_TRUE(shown("Canvas/Gameplay"));
}

TEST_F(LevelFlow, BirdsSingUnlessTheMusicIsOff) {
    const struct {
        std::optional<std::string> music;
        bool birds;
    } cases[] = {{std::nullopt, true}, {"ON", true}, {"OFF", false}, {"off", true}};
    // Only the exact string "OFF" silences the birds. A missing key and the lower-case "off" both
    // leave them singing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.music.value_or("(absent)"));
        prefs->deleteAll();
        if (c.music) prefs->setString("MusicStatus", *c.music);
        loadLevel();
        EXPECT_EQ(shown("BirdsSounds"), c.birds);
    }
}

TEST_F(LevelFlow, TheStoredControlModePicksTheWidgetsEveryFrame) {
    // The scene gives HandleControl, BrakeHandle, BrakeTilt and TiltSelector on, ButtonSelector off.
    const std::vector<std::string> widgets = {"Canvas/Gameplay/HandleControl", "Canvas/SettingPanel/ButtonSelector",
                                              "Canvas/SettingPanel/TiltSelector", "Canvas/Gameplay/BrakeTilt",
                                              "Canvas/Gameplay/BrakeHandle"};
    const struct {
        std::optional<int> mode;
        std::vector<bool> expected;  // in the order of `widgets`
        // True for the modes that write the widgets on every frame. With no stored mode, or mode
        // 1, the scene's own states stand.
        bool reapplied;
    } cases[] = {
        {std::nullopt, {true, false, true, true, true}, false},
        {1, {true, false, true, true, true}, false},
        {2, {true, true, false, false, true}, true},
        {3, {false, false, true, true, false}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode ? std::to_string(*c.mode) : "(absent)");
        prefs->deleteAll();
        if (c.mode) prefs->setInt("ControlMode", *c.mode);
        loadLevel();
        // shown reads an object's own switch, not its parents', so the widgets below the still
        // hidden Gameplay canvas can be checked before play.
        for (std::size_t i = 0; i < widgets.size(); ++i) EXPECT_EQ(shown(widgets[i]), c.expected[i]) << widgets[i];

        // Something else flips a widget: a chosen mode puts it back on the next frame.
        level(widgets[0]).setActive(!c.expected[0]);
        frame();
        // Mode 3 wants HandleControl off: it is switched on by hand and is off again after the
        // frame. Mode 1 has it on: it is switched off by hand and stays off, since nothing
        // rewrites it.
        EXPECT_EQ(shown(widgets[0]), c.reapplied ? c.expected[0] : !c.expected[0]);
    }
}

TEST_F(LevelFlow, ChoosingAModeStoresItFlushedAndSwitchesTheBrakesAtOnce) {
    loadLevel();
    // With no mode stored yet, both brakes and HandleControl are on as the scene has them, so a
    // change seen before the next frame was made by this call.
    manager().TiltModeActive();
    EXPECT_EQ(prefs->getInt("ControlMode"), 3);
    EXPECT_EQ(prefs->pendingWrites(), 0u);  // on disk before the frame ends
    EXPECT_TRUE(shown("Canvas/Gameplay/BrakeTilt"));
    EXPECT_FALSE(shown("Canvas/Gameplay/BrakeHandle"));
    EXPECT_TRUE(shown("Canvas/Gameplay/HandleControl"));  // the rest follows next frame
    frame();
    EXPECT_FALSE(shown("Canvas/Gameplay/HandleControl"));

    manager().HandleModeActive();
    EXPECT_EQ(prefs->getInt("ControlMode"), 2);
    EXPECT_EQ(prefs->pendingWrites(), 0u);
    EXPECT_FALSE(shown("Canvas/Gameplay/BrakeTilt"));
    EXPECT_TRUE(shown("Canvas/Gameplay/BrakeHandle"));
    // Still off from tilt mode. Like HandleControl above, the selector waits for the per-frame
    // update to read the new mode.
    EXPECT_FALSE(shown("Canvas/SettingPanel/ButtonSelector"));
    frame();
    EXPECT_TRUE(shown("Canvas/SettingPanel/ButtonSelector"));
}

TEST_F(LevelFlow, TheBackKeyPausesAndResumes) {
    withAdmanager();
    loadLevel();
    manager().ActiveGameplay();
    // Drops what loading wrote, so that the log checks below see just the lines of pausing and
    // resuming.
    world.log().clear();

    // The press spans two frames, down and then up. The pause must come from the key going down
    // and happen once, or the second frame would already undo it.
    pressBack();
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(manager().ispause);
    EXPECT_TRUE(shown("Canvas/PausePanel"));
    EXPECT_FALSE(shown("Canvas/Gameplay"));
    EXPECT_TRUE(bikeSilenced());
    // The host's record is not cleared as the log is, so this also shows that loading the level
    // and starting play asked the host for nothing.
    EXPECT_EQ(hostMethods(), std::vector<std::string>{"ShowPauseAD"});
    EXPECT_EQ(log(), std::vector<std::string>{"广告2"});

    // Frozen time does not stop the back key.
    frames(30);
    pressBack();
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(manager().ispause);
    EXPECT_FALSE(shown("Canvas/PausePanel"));
    EXPECT_TRUE(shown("Canvas/Gameplay"));
    EXPECT_EQ(hostMethods(), (std::vector<std::string>{"ShowPauseAD", "ShowAD"}));
    EXPECT_EQ(log(), (std::vector<std::string>{"广告2", "广告1"}));
}

TEST_F(LevelFlow, PauseWithTimeAlreadyHeldOnlyHidesTheCanvasAndAsksForThePlacement) {
    withAdmanager();
    loadLevel();
    manager().ActiveGameplay();
    // Held after play has started and before the key: the part of pausing that sets ispause,
    // raises the panel and silences the bike is done only when time was running.
    mt::Time::setTimeScale(0);  // as a publisher panel does

    pressBack();
    EXPECT_FALSE(shown("Canvas/Gameplay"));
    EXPECT_FALSE(shown("Canvas/PausePanel"));
    EXPECT_FALSE(manager().ispause);
    EXPECT_FALSE(bikeSilenced());
    EXPECT_EQ(hostMethods(), std::vector<std::string>{"ShowPauseAD"});

    pressBack();  // not paused, so it pauses again rather than resuming
    EXPECT_EQ(hostMethods(), (std::vector<std::string>{"ShowPauseAD", "ShowPauseAD"}));
    EXPECT_EQ(timeScale(), 0);
}

TEST_F(LevelFlow, WithoutTheAdFacadeThePauseHappensWithoutThePlacement) {
    loadLevel();
    pressBack();
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(shown("Canvas/PausePanel"));
    // Neither the log line nor "ShowPauseAD" appears without an Admanager object, while the freeze
    // and the panel do not depend on it.
    EXPECT_TRUE(host->calls().empty());
    EXPECT_TRUE(log().empty());
}

TEST_F(LevelFlow, TheBackKeyIsIgnoredOnceTheLevelHasEnded) {
    for (const char* end : {"LevelComplete", "LevelFailed"}) {
        SCOPED_TRACE(end);
        withAdmanager();
        loadLevel();
        manager().call(end);
        // Counted after the level has ended, because ending it calls the host itself with
        // "GameOver".
        const std::size_t calls = host->calls().size();
        // Ending the level froze time, and a press with time held leaves ispause and the panel
        // alone anyway. Only with time running do the checks below prove that the key was ignored.
        mt::Time::setTimeScale(1);
        pressBack();
        EXPECT_EQ(host->calls().size(), calls);
        EXPECT_FALSE(manager().ispause);
        EXPECT_FALSE(shown("Canvas/PausePanel"));
        EXPECT_EQ(timeScale(), 1);
    }
}

TEST_F(LevelFlow, CompletingTellsTheHostOnceFreezesTimeAndUnlocksTheNextLevel) {
    const struct {
        const char* scene;
        const char* unlocked;  // null: none
    } cases[] = {{"level1", "level2"}, {"level3", "level4"}, {"level9", "level10"}, {"level10", nullptr}};
    // Completing a level stores 1 under the next scene's name: level3 leaves "level4" = 1. level10
    // is the last, so it stores nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        prefs->deleteAll();
        loadLevel(c.scene);
        manager().ActiveGameplay();
        // The host's record grows across the cases, so "GameOver" is counted as a difference from
        // here.
        const std::size_t gameOvers = hostCalls("GameOver");

        manager().LevelComplete();
        EXPECT_TRUE(manager().isLevelComplete);
        EXPECT_EQ(timeScale(), 0);
        EXPECT_TRUE(shown("Canvas/CompletePanel"));
        EXPECT_FALSE(shown("Canvas/Gameplay"));
        EXPECT_TRUE(bikeSilenced());
        // Stored, not flushed: it goes to disk with the end of the frame.
        EXPECT_EQ(prefs->pendingWrites(), c.unlocked ? 1u : 0u);

        // Hidden by hand so that the second call can be seen to raise the panel again, although it
        // does not repeat "GameOver".
        level("Canvas/CompletePanel").setActive(false);
        manager().LevelComplete();
        EXPECT_TRUE(shown("Canvas/CompletePanel"));
        EXPECT_EQ(hostCalls("GameOver") - gameOvers, 1);

        // The store was emptied at the start of the case, so listing all of its keys also catches
        // a write under an unexpected name.
        std::vector<std::string> keys;
        for (const auto& [key, value] : prefs->entries()) keys.emplace_back(key);
        if (c.unlocked) {
            EXPECT_EQ(keys, std::vector<std::string>{c.unlocked});
            EXPECT_EQ(prefs->getInt(c.unlocked), 1);
        } else {
            EXPECT_TRUE(keys.empty());
        }
        // The time scale belongs to the world, which the cases share, so the freeze is released
        // before the next level loads.
        mt::Time::setTimeScale(1);
    }
}

TEST_F(LevelFlow, FailingTellsTheHostFreezesTimeAndShowsTheFailedPanel) {
    loadLevel();
    manager().ActiveGameplay();
    manager().LevelFailed();
    EXPECT_TRUE(manager().isLevelFailed);
    // No Admanager was created here: "GameOver" reaches the host without one, unlike the pause
    // placement.
    EXPECT_EQ(hostMethods(), std::vector<std::string>{"GameOver"});
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(shown("Canvas/FailedPanel"));
    EXPECT_FALSE(shown("Canvas/Gameplay"));
    EXPECT_TRUE(bikeSilenced());
}

TEST_F(LevelFlow, FailingAgainOrWhileWaitingChangesNothing) {
    const struct {
        const char* name;
        bool failFirst;
        bool waiting;
    } cases[] = {{"after a failure", true, false}, {"while completedButWaiting", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadLevel();
        manager().ActiveGameplay();
        if (c.failFirst) manager().LevelFailed();
        manager().completedButWaiting = c.waiting;
        // From here each thing a failure changes is set to the opposite: time runs, the failed
        // panel is down, the canvas is up and the engine is audible. A call that got through would
        // show in at least one of them.
        mt::Time::setTimeScale(1);
        level("Canvas/FailedPanel").setActive(false);
        level("Canvas/Gameplay").setActive(true);
        bike().bikeSounds.LowEngine->volume = 0.5f;
        const std::size_t calls = host->calls().size();

        manager().LevelFailed();
        EXPECT_EQ(host->calls().size(), calls);
        EXPECT_EQ(timeScale(), 1);
        EXPECT_FALSE(shown("Canvas/FailedPanel"));
        EXPECT_TRUE(shown("Canvas/Gameplay"));
        EXPECT_EQ(bike().bikeSounds.LowEngine->volume, 0.5f);
        // Still true from the first call in the one case. In the other it was never set, because
        // the waiting flag turned the failure away.
        EXPECT_EQ(manager().isLevelFailed, c.failFirst);
    }
}

TEST_F(LevelFlow, FailingAfterCompletingStillFails) {
    loadLevel();
    manager().LevelComplete();
    // isLevelComplete does not hold a failure back. Each of the two calls sends its own
    // "GameOver", which makes 2, and the complete panel is left up beside the failed one.
    manager().LevelFailed();
    EXPECT_EQ(hostCalls("GameOver"), 2);
    EXPECT_TRUE(shown("Canvas/CompletePanel"));
    EXPECT_TRUE(shown("Canvas/FailedPanel"));
}

// Every way out logs "广告1" and asks for "ShowAD" before it requests its scene.
class LeavingTheLevel : public LevelTest {
protected:
    void SetUp() override {
        // The responder runs while the call is being made, so it catches how long the log is at
        // that moment, before the way out goes on to its scene request.
        host->bridgeAs<mt::RecordingHostBridge>()->setResponder([this](const mt::HostCall& c, mt::HostInbox&) {
            if (c.method == "ShowAD") logSizeAtShowAD = log().size();
        });
        // No Admanager is created, yet the ways out still log their line and reach the host.
        loadLevel();
        manager().ActiveGameplay();
        manager().LevelComplete();  // time frozen, as it is when the panels offer the ways out
        // Cleared last, so that index 0 of the log is the first line written by the way out under
        // test.
        world.log().clear();
    }
    // Log length when "ShowAD" was made. 1 means that "广告1" was already written and nothing after
    // it.
    std::size_t logSizeAtShowAD = 0;
};

TEST_F(LeavingTheLevel, HomeAsksForTheMainMenuWhichIsNotInTheList) {
    game_Manager* before = game_Manager::instance.get();
    manager().Home();
    // An ASSERT, since the lines are indexed below and a shorter log would be read past its end.
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0], "广告1");
    EXPECT_EQ(logSizeAtShowAD, 1u);
    EXPECT_EQ(log()[1], "Scene \"MainMenu\" is not in the scene list and cannot be loaded");
    EXPECT_EQ(hostMethods().back(), "ShowAD");

    // A scene change takes effect at the end of a frame, so a few frames must pass before it is
    // certain that the refused request left the level in place.
    frames(3);
    EXPECT_EQ(log().size(), 2u);
    EXPECT_EQ(scenes->activeSceneName(), "level3");
    EXPECT_EQ(game_Manager::instance.get(), before);
    EXPECT_TRUE(shown("Canvas/CompletePanel"));
    EXPECT_EQ(timeScale(), 0);  // the main menu would set it back
}

TEST_F(LeavingTheLevel, NextGoesToTheLevelSelection) {
    manager().PlayNextLevel();
    EXPECT_EQ(log(), std::vector<std::string>{"广告1"});
    EXPECT_EQ(logSizeAtShowAD, 1u);
    // Set by the call itself. Being static, the flag survives the level's removal and can still be
    // read in the selection scene, as the last check shows.
    EXPECT_TRUE(game_Manager::isLvlComplete);
    EXPECT_EQ(scenes->activeSceneName(), "level3");  // until the end of the frame

    frame();
    EXPECT_EQ(scenes->activeSceneName(), "LevelSelection");
    EXPECT_NE(world.find("LevelSelectionRoot"), nullptr);
    EXPECT_EQ(world.findIncludingInactive("/Level"), nullptr);
    EXPECT_TRUE(game_Manager::isLvlComplete);
}

TEST_F(LeavingTheLevel, RetryReloadsTheLevelWithTimeRunning) {
    game_Manager::isLvlComplete = true;
    // A Ref rather than a plain pointer: it turns false once its object is destroyed, which tells
    // the old controller from the reloaded one.
    mt::Ref<game_Manager> before = game_Manager::instance;
    manager().Reload();
    EXPECT_EQ(log(), std::vector<std::string>{"广告1"});
    EXPECT_EQ(logSizeAtShowAD, 1u);
    // The steps after the request still run in the old level.
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(game_Manager::isLvlComplete);
    EXPECT_TRUE(before);

    // The first frame ends by swapping the scenes. The second is the first frame of the fresh
    // level, which puts its starting state in place.
    frames(2);
    EXPECT_EQ(scenes->activeSceneName(), "level3");
    EXPECT_FALSE(before);
    ASSERT_TRUE(game_Manager::instance);
    EXPECT_FALSE(manager().isLevelComplete);
    EXPECT_TRUE(shown("Canvas/SettingPanel"));
    EXPECT_FALSE(shown("Canvas/CompletePanel"));
    EXPECT_EQ(timeScale(), 1);
}

TEST_F(LevelFlow, ChangeCamCyclesInnerRightLeftHome) {
    loadLevel();
    mt::Transform& cam = level("MainCamera").transform();
    const char* order[] = {"Views/Inner", "Views/Right", "Views/Left", "Views/Home", "Views/Inner"};
    // camCount picks the view for the next call and is then advanced: 0 gives Inner and becomes 1,
    // 1 gives Right, 2 gives Left, and 3 gives Home and wraps to 0. The fifth call is therefore
    // back at Inner.
    const int counts[] = {1, 2, 3, 0, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(order[i]);
        manager().changeCam();
        const mt::Transform& view = level(order[i]).transform();
        EXPECT_LT(glm::length(cam.position() - view.position()), 1e-5f);
        EXPECT_LT(mt::angleBetween(cam.rotation(), view.rotation()), 0.01f);
        EXPECT_EQ(manager().camCount, counts[i]);
    }

    // Outside 0 to 3 no view matches, so neither the camera nor the count may change. The position
    // is compared exactly, with no tolerance, because nothing should have written it.
    manager().camCount = 7;
    const mt::Vec3 where = cam.position();
    manager().changeCam();
    EXPECT_EQ(cam.position(), where);
    EXPECT_EQ(manager().camCount, 7);
}

TEST_F(LevelFlow, LoadingTextIsWrittenOnlyWhileShown) {
    loadLevel();
    auto* text = level("Canvas/SettingPanel/Loading").getComponent<mt::Text>();
    manager().set_loading_text(text, "加载中");
    EXPECT_EQ(text->text, "加载中");
    // Only the parent panel is switched off, not the text's own object, so what counts is whether
    // the text is visible through its parents. The refused "50%" leaves the earlier string in
    // place.
    level("Canvas/SettingPanel").setActive(false);
    manager().set_loading_text(text, "50%");
    EXPECT_EQ(text->text, "加载中");
}

}  // namespace
}  // namespace gametest
