// The whole game as a player goes through it, headless, from the start scene on and driven by one
// input script: the start button, the loading panel, "进入游戏" over the main menu, the settings,
// the level selection, level 1 with its recorded ride to the finish, 下一关 back to the level
// selection with level 2 open, a locked level unlocked by a rewarded video, and a restart of the
// game on the same preference file.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "engine/core/core.h"
#include "engine/input/input_service.h"
#include "engine/platform/host_service.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "tests/platform/temp_dir.h"

namespace {

using Json = nlohmann::json;

std::string sourceDir() {
    const char* env = std::getenv("MT_SOURCE_DIR");
    return env ? env : MT_SOURCE_DIR;
}

constexpr double kFrame = 1.0 / 60;

Json tap(double t, const std::string& path) { return {{"t", t}, {"tap", path}}; }

// Start → loading → 进入游戏 → settings (sound off, tilt, volume 5) → Play → level 1 → 开始.
std::vector<Json> menuEvents() {
    return {
        tap(0.5, "/ZR_Canvas/HomePanel/StartButton"),
        tap(3.0, "/ZR_Canvas/PausePanel/Card/EnterButton"),
        tap(3.5, "/MenuCanvas/MainMenu/SettingButton"),
        tap(4.0, "/MenuCanvas/SettingDialog/Card/SoundButton"),
        tap(4.5, "/MenuCanvas/SettingDialog/Card/TiltButton"),
        tap(5.0, "/MenuCanvas/SettingDialog/Card/VolumeSlider"),
        tap(5.5, "/MenuCanvas/SettingDialog/Card/BackButton"),
        tap(6.0, "/MenuCanvas/MainMenu/PlayButton"),
        tap(6.5, "/LevelCanvas/Levels/Level1/Button"),
        tap(7.0, "/LevelCanvas/PlayButton"),
    };
}

class WholeGame : public ::testing::Test {
protected:
    // Runs the game's first frame with this script; the test steps the rest.
    void startGame(const std::vector<Json>& events) {
        const auto script = dir / ("script" + std::to_string(++runs_) + ".json");
        std::ofstream(script) << Json{{"events", events}}.dump(1);
        mt::AppOptions o;
        o.headless = true;
        o.frames = 1;
        o.host = "desktop";
        o.hostPolicy = "watched";
        o.prefs = dir / "prefs.db";
        o.input = script;
        app.reset();
        app = std::make_unique<mt::GameApp>(o);
        app->world().log().setEcho(false);
        entered.clear();
        app->world().service<mt::SceneManager>()->sceneLoaded.subscribe([this](const mt::SceneInfo& s) {
            entered.push_back({s.name, app->world().time().frameCount});
        });
        ASSERT_EQ(app->run(), 0);
    }
    mt::World& world() { return app->world(); }
    void frame() {
        mt::CurrentWorld current(world());
        world().frame(static_cast<float>(kFrame));
        auto* input = world().service<mt::InputService>();
        ASSERT_TRUE(input->scriptErrors().empty()) << input->scriptErrors().front();
    }
    // Steps until `done` or the script clock reaches `until`; false at the limit.
    template <class F>
    bool runUntil(F done, double until) {
        while (world().time().unscaledTime < until) {
            if (done()) return true;
            frame();
            if (HasFatalFailure()) return false;
        }
        return done();
    }
    void runTo(double until) {
        runUntil([] { return false; }, until);
    }
    mt::GameObject& object(const std::string& path) {
        mt::GameObject* o = world().findIncludingInactive(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    bool shown(const std::string& path) { return object(path).activeInHierarchy(); }
    std::string scene() { return world().service<mt::SceneManager>()->activeSceneName(); }
    std::vector<mt::HostCall> calls(const std::string& method) {
        std::vector<mt::HostCall> out;
        for (const auto& r : world().service<mt::HostService>()->calls())
            if (r.call.method == method) out.push_back(r.call);
        return out;
    }
    mt::PrefsStore& prefs() { return *world().service<mt::PrefsStore>(); }
    long long enteredAt(const std::string& name) {
        for (const auto& [n, f] : entered)
            if (n == name) return f;
        return -1;
    }

    mt::test::TempDir dir;
    std::unique_ptr<mt::GameApp> app;
    std::vector<std::pair<std::string, long long>> entered;

private:
    int runs_ = 0;
};

TEST_F(WholeGame, FromTheStartScreenThroughLevelOneToAnUnlockedLevel) {
    // The recorded ride counts from the level's first frame: find that frame with the menus alone.
    startGame(menuEvents());
    ASSERT_TRUE(runUntil([&] { return scene() == "level1"; }, 15)) << "still in " << scene();
    const long long levelFrame = enteredAt("level1");
    app.reset();
    std::filesystem::remove(dir / "prefs.db");

    std::vector<Json> events = menuEvents();
    // Level 1's ride as it was first recorded, timed by seconds: the menus before it are timed so too.
    std::ifstream replayFile(sourceDir() + "/tests/game/data/level1_timed_ride.json");
    const Json replay = Json::parse(replayFile);
    const double levelStart = static_cast<double>(levelFrame) * kFrame;
    double rideEnd = 0;
    for (Json e : replay["events"]) {
        rideEnd = std::max(rideEnd, e["t"].get<double>());
        e["t"] = e["t"].get<double>() + levelStart;
        events.push_back(e);
    }
    const double next = levelStart + rideEnd + 4;  // the finish is behind the ride's last key
    events.push_back(tap(next, "/GameManager/LevelCanvas/LevelCompletePanel/Card/NextButton"));
    events.push_back(tap(next + 1, "/LevelCanvas/Levels/Level3/Button"));
    startGame(events);

    // The start screen, then the loading panel for at least 2 s of real time.
    EXPECT_EQ(scene(), "Start");
    EXPECT_TRUE(shown("/ZR_Canvas/HomePanel"));
    runTo(0.5 + kFrame);
    EXPECT_TRUE(shown("/ZR_Canvas/LoadingPanel"));
    const double loadingFrom = world().time().realTime;
    ASSERT_TRUE(runUntil([&] { return shown("/ZR_Canvas/PausePanel"); }, 5));
    EXPECT_GE(world().time().realTime - loadingFrom, 2.0 - kFrame);
    EXPECT_FALSE(shown("/ZR_Canvas/LoadingPanel"));
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_EQ(object("/ZR_Canvas/PausePanel/Card/EnterButton/Info").getComponent<mt::Text>()->text, "进入游戏");
    EXPECT_EQ(world().time().timeScale, 1);
    EXPECT_EQ(calls("ShowOPPO").size(), 1u);
    EXPECT_EQ(calls("ShowVIVO").size(), 1u);

    // The settings the player changed.
    runTo(5.9);
    EXPECT_FALSE(shown("/ZR_Canvas/PausePanel"));
    EXPECT_EQ(prefs().getString("SoundStatus"), "OFF");
    EXPECT_EQ(prefs().getString("MusicStatus"), "ON");
    EXPECT_EQ(prefs().getInt("ControlMode"), 3);
    EXPECT_EQ(prefs().getInt("BGM_VOLUME_TYPE"), 5);
    EXPECT_EQ(object("/MenuCanvas/SettingDialog/Card/VolumeValue").getComponent<mt::Text>()->text, "音量：5");

    // The level, ridden to the finish.
    ASSERT_TRUE(runUntil([&] { return scene() == "level1"; }, 15));
    EXPECT_EQ(enteredAt("level1"), levelFrame) << "the level started on another frame than in the menus' run";
    EXPECT_EQ(calls("ShowAD").size(), 1u);  // the level selection's interstitial before the level
    ASSERT_TRUE(runUntil([&] { return prefs().getInt("level2") == 1; }, next - 0.5))
        << "the ride did not finish the level: " << app->report().json()["bike"].dump() << " "
        << app->report().json()["level"].dump() << " level from frame " << levelFrame;
    EXPECT_EQ(calls("GameOver").size(), 1u);

    // 下一关: the level selection shows level 2 open.
    ASSERT_TRUE(runUntil([&] { return scene() == "LevelSelection" && world().time().unscaledTime > next + 0.5; }, next + 1));
    EXPECT_FALSE(shown("/LevelCanvas/Levels/Level2/Lock"));
    EXPECT_TRUE(shown("/LevelCanvas/Levels/Level3/Lock"));

    // The locked level 3 asks for a video with its key; the host's answer opens it a frame later.
    runTo(next + 1 + kFrame);
    ASSERT_EQ(calls("PlayVideo").size(), 1u);
    EXPECT_EQ(calls("PlayVideo")[0].args, std::vector<std::string>{"level3"});
    EXPECT_TRUE(shown("/LevelCanvas/Levels/Level3/Highlight"));
    runTo(next + 1 + 3 * kFrame);
    EXPECT_EQ(prefs().getInt("level3"), 1);
    EXPECT_FALSE(shown("/LevelCanvas/Levels/Level3/Lock"));
    EXPECT_TRUE(shown("/LevelCanvas/Levels/Level4/Lock"));

    const Json report = app->report().json();
    EXPECT_EQ(report["scenes"], Json({"Start", "MainMenu", "LevelSelection", "level1", "LevelSelection"}));
    EXPECT_EQ(report["scene"], "LevelSelection");

    // A restart on the same preference file keeps the unlocks and the settings; the menu puts
    // the handle controls back.
    prefs().flush();
    startGame({tap(0.5, "/ZR_Canvas/HomePanel/StartButton"), tap(3.0, "/ZR_Canvas/PausePanel/Card/EnterButton"),
               tap(3.5, "/MenuCanvas/MainMenu/PlayButton")});
    runTo(4.0);
    EXPECT_EQ(scene(), "LevelSelection");
    EXPECT_FALSE(shown("/LevelCanvas/Levels/Level2/Lock"));
    EXPECT_FALSE(shown("/LevelCanvas/Levels/Level3/Lock"));
    EXPECT_TRUE(shown("/LevelCanvas/Levels/Level4/Lock"));
    EXPECT_EQ(prefs().getString("SoundStatus"), "OFF");
    EXPECT_EQ(prefs().getInt("BGM_VOLUME_TYPE"), 5);
    EXPECT_EQ(prefs().getInt("ControlMode"), 2);
}

}  // namespace
