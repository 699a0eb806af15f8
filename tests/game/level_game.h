// The whole game in-process, headless, with the recording host: GameApp starts "level1" from the
// game's own content and runs its first frame; the test then steps frames itself, plays input
// scripts (the recorded ride, or short ones of its own) and posts host answers to the inbox.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "bike/bike_animation.h"
#include "bike/bike_control.h"
#include "engine/core/core.h"
#include "engine/input/input_script.h"
#include "engine/input/input_service.h"
#include "engine/input/key.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/host_service.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/scene_manager.h"
#include "game/game_manager.h"
#include "game/level_track.h"
#include "tests/platform/temp_dir.h"

namespace leveltest {

inline std::string sourceDir() {
    const char* env = std::getenv("MT_SOURCE_DIR");
    return env ? env : MT_SOURCE_DIR;
}
inline std::string replayFile(const std::string& name) { return sourceDir() + "/content/replays/" + name + ".json"; }

// Paths of the level's widgets.
inline constexpr const char* kHandleButton = "/GameManager/LevelCanvas/SettingPanel/Card/HandleButton";
inline constexpr const char* kStartButton = "/GameManager/LevelCanvas/SettingPanel/Card/StartButton";

class LevelGame : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    // Starts the level; with a replay the run plays content/replays/<replay>.json from its start.
    void start(const std::string& replay = "") {
        mt::AppOptions o;
        o.headless = true;
        o.frames = 1;
        o.scene = "level1";
        o.host = "recording";
        o.prefs = dir / "prefs.db";
        if (!replay.empty()) o.input = replayFile(replay);
        app = std::make_unique<mt::GameApp>(o);
        app->world().log().setEcho(false);
        ASSERT_EQ(app->run(), 0) << lastLog();
    }
    mt::World& world() { return app->world(); }

    void frame() {
        mt::CurrentWorld current(world());
        world().frame(static_cast<float>(kFrame));
        auto* input = world().service<mt::InputService>();
        ASSERT_TRUE(input->scriptErrors().empty()) << input->scriptErrors().front();
    }
    void frames(int n) {
        for (int i = 0; i < n && !HasFatalFailure(); ++i) frame();
    }
    // Runs frames for `s` seconds of the wall clock the script runs on (unscaled time).
    void seconds(double s) { frames(static_cast<int>(std::lround(s / kFrame))); }
    // Steps until `done` holds or `limit` unscaled seconds have passed; false on the limit.
    template <class F>
    bool runUntil(F done, double limit) {
        for (int i = 0; i < std::lround(limit / kFrame); ++i) {
            if (done()) return true;
            frame();
            if (HasFatalFailure()) return false;
        }
        return done();
    }

    // Keeps the throttle open below `speed`, closed above it, every frame until `done` or `limit`.
    template <class F>
    bool rideAt(float speed, F done, double limit) {
        return runUntil(
            [&] {
                hold("up", bike().speed < speed);
                return done();
            },
            limit);
    }

    // Plays a short script of the test's own, its times counted from now.
    void play(const std::string& eventsJson) {
        std::string error;
        auto script = mt::InputScript::parse("{\"events\": [" + eventsJson + "]}", error);
        ASSERT_TRUE(script) << error;
        world().service<mt::InputService>()->play(std::move(*script));
    }
    void tap(const std::string& path) { play(R"({"t": 0, "tap": ")" + path + R"("})"); }
    void key(const std::string& name, bool down) {
        play(R"({"t": 0, "key": ")" + name + R"(", "down": )" + (down ? "true" : "false") + "}");
    }
    // Live keys, as a player's fingers on the on-screen controls' keys; they apply next frame.
    void hold(const std::string& name, bool down) {
        world().service<mt::InputService>()->feedKey(*mt::keyFromName(name), down);
    }
    // Puts the bike, standing, at a point of the course; the physics takes it up at the next step.
    void placeBike(float z, float x = 0) {
        mt::Transform& t = bike().transform();
        t.setPosition({x, t.position().y, z});
    }
    // The settings panel as a player leaves it: handle mode, start.
    void startRiding() {
        tap(kHandleButton);
        frame();
        tap(kStartButton);
        frame();
    }
    // A host answer to the level controller, delivered at the start of the next frame.
    void answer(const std::string& method) {
        world().service<mt::HostService>()->inbox().post({"GameManager", method, ""});
    }

    mt::GameObject& object(const std::string& path) {
        mt::GameObject* o = world().findIncludingInactive(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    bool shown(const std::string& path) { return object(path).activeInHierarchy(); }
    game_Manager& manager() { return *object("/GameManager").getComponent<game_Manager>(); }
    mt::BikeControl& bike() { return *mt::BikeControl::instance; }
    mt::BikeAnimation& rider() { return *mt::BikeAnimation::instance; }
    bool riderSeated() { return rider().timer == 0 && rider().player->parent() != nullptr; }
    LevelTrack& course() { return *object("/Course").getComponent<LevelTrack>(); }
    // Where the finish line is, along the course.
    float finishZ() {
        for (std::size_t i = 0; i < course().pieces.size(); ++i)
            if (course().pieces[i].kind == TrackPieceKind::finish) return course().laid()[i].z;
        ADD_FAILURE() << "the course has no finish";
        return 0;
    }
    float timeScale() { return world().time().timeScale; }

    int hostCalls(const std::string& method) {
        int n = 0;
        for (const auto& r : world().service<mt::HostService>()->calls()) n += r.call.method == method;
        return n;
    }
    std::vector<std::string> hostMethods() {
        std::vector<std::string> out;
        for (const auto& r : world().service<mt::HostService>()->calls()) out.push_back(r.call.method);
        return out;
    }
    const std::vector<std::string>& log() { return world().log().lines(); }
    std::string lastLog() { return !app || log().empty() ? "" : log().back(); }
    int logCount(const std::string& line) {
        int n = 0;
        for (const auto& l : log()) n += l == line;
        return n;
    }
    std::optional<int> pref(const std::string& key) {
        auto* prefs = world().service<mt::PrefsStore>();
        if (!prefs->hasKey(key)) return std::nullopt;
        return prefs->getInt(key);
    }

    mt::test::TempDir dir;
    std::unique_ptr<mt::GameApp> app;
};

}  // namespace leveltest
