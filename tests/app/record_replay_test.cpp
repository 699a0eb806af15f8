// A run's live input, recorded with --record, replays with --input to the same run.
//
// The live input comes through the SDL source exactly as in a window: SDL events are pushed into
// SDL's queue before each frame, as the window system would, and the source turns them into the
// input service's feed. The ride is on the proving ground, so the bike's physics hears it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/input/input_service.h"
#include "engine/input/input_source.h"
#include "engine/input/sdl_input.h"
#include "tests/app/run_game.h"

using namespace mt;
using namespace mt::test;

namespace {

// Pushes its events into SDL's queue at the start of the frames they belong to.
struct SdlEventFeed : InputSource {
    std::multimap<long long, SDL_Event> events;  // by frame, from 1
    long long frame = 0;
    void poll(InputService&) override {
        ++frame;
        auto [from, to] = events.equal_range(frame);
        for (auto it = from; it != to; ++it) SDL_PushEvent(&it->second);
    }
};

SDL_Event key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event mouse(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Writes what the game's input reads every frame, and where every object stands at the end.
struct InputProbe : Component {
    std::vector<std::string>* out = nullptr;
    void update() override {
        const InputService& in = *world().service<InputService>();
        std::ostringstream s;
        s << world().time().frameCount << ":";
        for (int k = 1; k < kKeyCount; ++k)
            if (in.key(static_cast<Key>(k))) s << " " << keyName(static_cast<Key>(k));
        s << " h=" << in.axis("Horizontal") << " v=" << in.axis("Vertical");
        for (const Touch& t : in.touches())
            s << " t" << t.fingerId << touchPhaseName(t.phase) << "(" << t.position.x << "," << t.position.y << ")";
        const Vec3 a = in.acceleration();
        s << " a=(" << a.x << "," << a.y << "," << a.z << ")";
        out->push_back(s.str());
    }
};

std::vector<std::string> finalPoses(World& w) {
    std::vector<std::string> poses;
    for (const auto& o : w.objects()) {
        const Vec3 p = o->transform().position();
        std::ostringstream s;
        s.precision(9);
        s << o->path() << " " << p.x << " " << p.y << " " << p.z;
        poses.push_back(s.str());
    }
    return poses;
}

AppOptions rideOptions(const TempDir& dir, const std::string& name) {
    AppOptions o;
    o.headless = true;
    o.seconds = 3;
    o.scene = "proving_ground";
    o.prefs = dir / (name + ".db");
    o.report = dir / (name + ".json");
    return o;
}

struct Ride {
    std::vector<std::string> input;
    std::vector<std::string> poses;
};

Ride run(GameApp& app) {
    Ride r;
    app.world().log().setEcho(false);
    GameObject* probe = app.world().createObject("probe");
    probe->setSurvivesSceneLoads(true);
    probe->addComponent<InputProbe>()->out = &r.input;
    EXPECT_EQ(app.run(), 0);
    r.poses = finalPoses(app.world());
    return r;
}

nlohmann::json reportWithoutWallClock(const std::filesystem::path& file) {
    nlohmann::json j = nlohmann::json::parse(readFile(file));
    j.erase("wall_seconds");
    j.erase("process");
    return j;
}

}  // namespace

TEST(RecordReplay, ALiveRideRecordedReplaysToTheSameRun) {
    TempDir dir;
    const auto script = dir / "ride.json";

    Ride live;
    {
        AppOptions o = rideOptions(dir, "live");
        o.record = script;
        GameApp app(o);
        SdlEventFeed feed;
        SdlInput sdl;
        feed.events = {
            {2, key(SDLK_UP, true)},
            {5, mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200)},
            {6, mouse(SDL_MOUSEMOTION, 0, 150, 220)},
            {8, mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 150, 220)},
            {10, finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f)},
            {11, finger(SDL_FINGERDOWN, 99, 0.25f, 0.75f)},
            {12, finger(SDL_FINGERUP, 77, 0.5f, 0.5f)},
            {12, finger(SDL_FINGERUP, 99, 0.25f, 0.75f)},
            {30, key(SDLK_LEFT, true)},
            {31, key(SDLK_LSHIFT, true)},
            {60, key(SDLK_LEFT, false)},
            {61, key(SDLK_LSHIFT, false)},
            {90, key(SDLK_SPACE, true)},
            {90, key(SDLK_SPACE, false)},
            {120, key(SDLK_UP, false)},
            {121, key(SDLK_DOWN, true)},
            {170, key(SDLK_DOWN, false)},
        };
        if (!sdl.hasAccelerometer()) {
            feed.events.insert({{14, mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 960, 100)},
                                {15, mouse(SDL_MOUSEMOTION, 0, 1280, 100)},
                                {16, mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1280, 100)}});
        }
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        auto& input = *app.world().service<InputService>();
        input.addSource(feed);
        input.addSource(sdl);
        live = run(app);
        input.removeSource(sdl);
        input.removeSource(feed);
    }
    ASSERT_TRUE(std::filesystem::exists(script));
    // The live input did reach the game: the throttle, both fingers, the tilt.
    auto heard = [&](const std::string& what) {
        for (const std::string& line : live.input)
            if (line.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(heard(" up "));
    EXPECT_TRUE(heard("t0moved(150,220)"));
    EXPECT_TRUE(heard("t1began(640,360)"));
    EXPECT_TRUE(heard("t2began(320,540)"));

    // Replayed in the game itself, frame by frame the input reads the same and the bike ends
    // where it ended.
    Ride replay;
    {
        AppOptions o = rideOptions(dir, "replay");
        o.input = script;
        GameApp app(o);
        replay = run(app);
    }
    EXPECT_EQ(replay.input, live.input);
    EXPECT_EQ(replay.poses, live.poses);
    EXPECT_EQ(reportWithoutWallClock(dir / "replay.json"), reportWithoutWallClock(dir / "live.json"));

    // And by the executable, as a player replays a recording.
    Outcome exe = runGame(dir, {"--headless", "--seconds", "3", "--scene", "proving_ground", "--content",
                                defaultContentFolder().string(), "--input", script.string(), "--prefs",
                                (dir / "exe.db").string(), "--report", (dir / "exe.json").string()});
    ASSERT_EQ(exe.exitCode, 0) << exe.err;
    EXPECT_EQ(reportWithoutWallClock(dir / "exe.json"), reportWithoutWallClock(dir / "live.json"));
}

TEST(RecordReplay, AnUnwritableRecordingFailsTheRunWithOneLine) {
    TempDir dir;
    Outcome r = runGame(dir, {"--headless", "--frames", "2", "--prefs", (dir / "p.db").string(), "--record",
                              (dir / "missing/ride.json").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("recording"), std::string::npos) << r.err;
}
