// The ghost of the best ride on level 1, ridden headless with its recorded ride: the first
// completion keeps the ride beside the preference file, the next attempt shows it riding in
// step with the race clock, a slower attempt keeps the best time and its ride, a faster one
// replaces both, the settings switch hides it, and a damaged ride file is ignored.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "bike/bike_control.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/data_file.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/game_manager.h"
#include "game/ride_ghost.h"
#include "engine/input/input_service.h"
#include "engine/ui/rect_transform.h"
#include "tests/app/run_game.h"
#include "tests/platform/temp_dir.h"

using namespace mt;
using namespace mt::test;

namespace {

// Level 1's recorded ride with every press after the start button `late` seconds later: the
// same ride, finished that much slower.
std::filesystem::path lateRide(const TempDir& dir, float late) {
    nlohmann::json script = nlohmann::json::parse(readFile(defaultContentFolder() / "replays" / "level1.json"));
    const int start = 50;  // the step of the start button's tap
    for (auto& e : script["events"]) {
        if (e.contains("step") && e["step"].get<int>() > start)
            e["step"] = e["step"].get<int>() + static_cast<int>(std::lround(late / 0.02f));
        else if (e.contains("t") && e["t"].get<double>() > start * 0.02 + 0.1)
            e["t"] = e["t"].get<double>() + late;
    }
    const auto file = dir / ("late" + std::to_string(late) + ".json");
    std::ofstream(file) << script.dump();
    return file;
}

struct Attempt {
    bool complete = false;
    bool ghost = false;  // a ghost rode along
    float best = 0;      // stored afterwards
    std::string stateHash;
    std::vector<std::string> log;
    // Mid-ride, 15 s into the race: how far the ghost's bike was from the player's.
    float apart = -1;
};

Attempt ride(const TempDir& dir, const std::filesystem::path& input, int ghostSetting = -1) {
    AppOptions o;
    o.scene = "level1";
    o.host = "recording";
    o.headless = true;
    o.seconds = 40;
    o.prefs = dir / "prefs.db";
    o.input = input;
    GameApp app(o);
    World& w = app.world();
    w.log().setEcho(false);
    if (ghostSetting >= 0) w.service<PrefsStore>()->setInt("GhostRide", ghostSetting);
    Attempt a;
    int code = 0;
    EXPECT_TRUE(app.begin(code));
    const float dt = 1.0f / 60;
    for (int f = 0; app.frame(dt); ++f) {
        if (f == 15 * 60) {
            GameObject* ghost = w.find("BestRideGhost");
            const BikeControl* bike = w.findObjectOfType<BikeControl>();
            if (ghost && bike && !ghost->transform().children().empty())
                a.apart = glm::length(ghost->transform().child(0)->position() - bike->transform().position());
        }
    }
    EXPECT_EQ(app.end(), 0);
    const RunReport report = app.report();
    const auto& j = report.json();
    a.complete = j["level"]["complete"].get<bool>();
    a.stateHash = j["state_hash"].get<std::string>();
    for (const auto& line : j["log"]) a.log.push_back(line.get<std::string>());
    const RideGhost* g = w.findObjectOfType<RideGhost>();
    a.ghost = g && g->showing();
    a.best = w.service<PrefsStore>()->getFloat("BestTime_level1");
    return a;
}

std::filesystem::path rideFile(const TempDir& dir) { return dir / "prefs.db-rides" / "level1.ride"; }

int linesWith(const Attempt& a, std::string_view text) {
    return static_cast<int>(std::count_if(a.log.begin(), a.log.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

const std::filesystem::path kRide = defaultContentFolder() / "replays" / "level1.json";

}  // namespace

TEST(Ghost, ASecondAttemptRidesWithTheGhostOfTheFirst) {
    TempDir dir;
    const Attempt first = ride(dir, kRide);
    ASSERT_TRUE(first.complete);
    EXPECT_FALSE(first.ghost);  // nothing to race yet
    ASSERT_TRUE(std::filesystem::exists(rideFile(dir)));
    const auto size = std::filesystem::file_size(rideFile(dir));
    EXPECT_LT(size, 200u * 1024) << "level 1's ride should stay small";

    const Attempt second = ride(dir, kRide);
    ASSERT_TRUE(second.complete);
    EXPECT_TRUE(second.ghost);
    // The same presses make the same ride: the ghost rides exactly where the bike does, in step.
    EXPECT_GE(second.apart, 0);
    EXPECT_LT(second.apart, 0.05f);
    // Nothing of the game feels it.
    EXPECT_EQ(second.stateHash, first.stateHash);
    EXPECT_EQ(second.best, first.best);
}

TEST(Ghost, TheBestTimeAndItsRideAreReplacedOnlyByAFasterRide) {
    TempDir dir;
    const Attempt slow = ride(dir, lateRide(dir, 0.2f));
    ASSERT_TRUE(slow.complete);
    const std::string slowRide = readFile(rideFile(dir));
    ASSERT_FALSE(slowRide.empty());

    // Slower still: the best time and its ride stay; the ghost rides a fifth of a second ahead.
    const Attempt slower = ride(dir, lateRide(dir, 0.4f));
    ASSERT_TRUE(slower.complete);
    EXPECT_TRUE(slower.ghost);
    EXPECT_EQ(slower.best, slow.best);
    EXPECT_EQ(readFile(rideFile(dir)), slowRide);
    EXPECT_GT(slower.apart, 1.0f);

    // Faster: both are replaced, and the next attempt races the faster ride.
    const Attempt fast = ride(dir, kRide);
    ASSERT_TRUE(fast.complete);
    EXPECT_NEAR(fast.best, slow.best - 0.2f, 0.05f);
    game::BestRide kept;
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(readFileBounded(rideFile(dir), game::BestRide::kMaxFileBytes, bytes), ReadStatus::ok);
    ASSERT_TRUE(kept.decode(bytes, "level1"));
    EXPECT_EQ(kept.raceTime, fast.best);
    const Attempt again = ride(dir, kRide);
    EXPECT_LT(again.apart, 0.05f);
}

TEST(Ghost, TheSettingsSwitchKeepsTheGhostAway) {
    TempDir dir;
    ride(dir, kRide);
    const Attempt off = ride(dir, kRide, 0);
    EXPECT_TRUE(off.complete);
    EXPECT_FALSE(off.ghost);
    EXPECT_LT(off.apart, 0);  // no ghost in the world at all
    EXPECT_TRUE(ride(dir, kRide, 1).ghost);
}

TEST(Ghost, ADamagedRideFileIsIgnoredWithOneLine) {
    TempDir dir;
    ride(dir, kRide);
    const std::string whole = readFile(rideFile(dir));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"torn", whole.substr(0, whole.size() / 2)},
        {"empty", ""},
        {"one byte changed", [&] {
             std::string s = whole;
             s[s.size() / 3] ^= 0x20;
             return s;
         }()},
        {"foreign", "{\"events\": []}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(rideFile(dir), std::ios::binary | std::ios::trunc) << c.bytes;
        const Attempt a = ride(dir, kRide);
        EXPECT_TRUE(a.complete);
        EXPECT_FALSE(a.ghost);
        EXPECT_EQ(linesWith(a, "best ride of level1 ignored"), 1);
    }
}

TEST(Ghost, IsOnlyMeshes) {
    TempDir dir;
    ride(dir, kRide);
    AppOptions o;
    o.scene = "level1";
    o.host = "recording";
    o.headless = true;
    o.frames = 3;
    o.prefs = dir / "prefs.db";
    GameApp app(o);
    app.world().log().setEcho(false);
    ASSERT_EQ(app.run(), 0);
    GameObject* ghost = app.world().find("BestRideGhost");
    ASSERT_NE(ghost, nullptr);
    const auto meshes = ghost->getComponentsInChildren<MeshRenderer>(true);
    EXPECT_GT(meshes.size(), 10u);
    for (const MeshRenderer* m : meshes) {
        EXPECT_TRUE(m->activeMaterial().transparent && m->activeMaterial().singleLayer);
        EXPECT_FALSE(m->castShadows);
    }
    EXPECT_TRUE(ghost->getComponentsInChildren<Collider>(true).empty());
    EXPECT_TRUE(ghost->getComponentsInChildren<Rigidbody>(true).empty());
    EXPECT_TRUE(ghost->getComponentsInChildren<AudioSource>(true).empty());
    EXPECT_TRUE(ghost->getComponentsInChildren<Light>(true).empty());
    EXPECT_TRUE(ghost->getComponentsInChildren<ParticleSystem>(true).empty());
    for (const GameObject* g : {ghost})
        g->visit(true, [](const GameObject& o) {
            EXPECT_EQ(o.tag(), "Untagged") << o.name();
            return true;
        });
}

// As a player does it: the level completed, 重试 on the complete panel, and the level that loads
// again already races the ride just made.
TEST(Ghost, RetryOnTheCompletePanelRacesTheRideJustMade) {
    TempDir dir;
    AppOptions o;
    o.scene = "level1";
    o.host = "recording";
    o.headless = true;
    o.seconds = 60;
    o.prefs = dir / "prefs.db";
    o.input = kRide;
    GameApp app(o);
    World& w = app.world();
    w.log().setEcho(false);
    int code = 0;
    ASSERT_TRUE(app.begin(code));
    auto complete = [&] { return game_Manager::instance && game_Manager::instance->isLevelComplete; };
    int f = 0;
    while (!complete() && f++ < 60 * 45) app.frame(1.0f / 60);
    ASSERT_TRUE(complete());
    for (int i = 0; i < 30; ++i) app.frame(1.0f / 60);
    GameObject* retry = w.find("GameManager/LevelCanvas/LevelCompletePanel/Card/RetryButton");
    ASSERT_NE(retry, nullptr);
    auto& in = *w.service<InputService>();
    const Vec2 at = retry->getComponent<RectTransform>()->screenCenter();
    in.feedTouch(9, TouchPhase::Began, at);
    app.frame(1.0f / 60);
    in.feedTouch(9, TouchPhase::Ended, at);
    for (int i = 0; i < 30; ++i) app.frame(1.0f / 60);
    app.end();
    const auto scenes = app.report().json()["scenes"];
    ASSERT_EQ(scenes.size(), 2u) << scenes.dump();  // level 1, then level 1 again
    const RideGhost* ghost = w.findObjectOfType<RideGhost>();
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->showing());
    EXPECT_GT(ghost->ghostRide().sampleCount(), 300u);
}
