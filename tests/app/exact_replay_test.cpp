// A ride recorded live at a window's uneven 60 frames a second replays exactly — the same
// physical state after every step, the same end and the same race time — at any frame length.
//
// The live ride goes through the window's own input path: SDL events pushed into SDL's queue
// before each frame and turned into the input service's feed by the SDL source, with frames that
// last as long as a window's do (a sixtieth of a second, a fifth more or less). The player's
// hands are level 1's shipped ride: each of its presses is made at the first frame after the step
// it names, a click on the settings panel's buttons, then the keys.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/input/input_service.h"
#include "engine/input/input_source.h"
#include "engine/input/sdl_input.h"
#include "engine/ui/event_system.h"
#include "tests/platform/temp_dir.h"

using namespace mt;
using namespace mt::test;

namespace {

// The keys the rides press, as the window system names them.
SDL_Keycode keycodeOf(Key k) {
    switch (k) {
        case Key::Up: return SDLK_UP;
        case Key::Down: return SDLK_DOWN;
        case Key::Left: return SDLK_LEFT;
        case Key::Right: return SDLK_RIGHT;
        case Key::Space: return SDLK_SPACE;
        case Key::LeftShift: return SDLK_LSHIFT;
        default: ADD_FAILURE() << "no keycode for " << keyName(k); return SDLK_UNKNOWN;
    }
}

// A player's hands on the window: the ride's events, pushed into SDL's queue as the window
// system would once the game has made the steps they name.
// A finger moves a key once a frame: a second move of the same key at the same step waits for
// the next frame, and that frame comes at once (before the next step), as a fast tap's does.
struct Hands : InputSource {
    InputScript ride;
    std::size_t next = 0;
    EventSystem* ui = nullptr;
    // Whether the coming frame must make no step: it moves a key that moves again at that step.
    bool hurry(long long steps) const {
        std::vector<Key> moved;
        for (std::size_t i = next; i < ride.events.size() && ride.events[i].step <= steps; ++i) {
            const InputScriptEvent& e = ride.events[i];
            if (e.kind != InputScriptEvent::Kind::Key) continue;
            if (std::find(moved.begin(), moved.end(), e.key) != moved.end()) return true;
            moved.push_back(e.key);
        }
        return false;
    }
    void poll(InputService& in) override {
        std::vector<Key> moved;
        while (next < ride.events.size() && ride.events[next].step <= in.sceneSteps()) {
            const InputScriptEvent& e = ride.events[next];
            if (e.kind == InputScriptEvent::Kind::Key) {
                if (std::find(moved.begin(), moved.end(), e.key) != moved.end()) break;
                moved.push_back(e.key);
            }
            ++next;
            if (e.kind == InputScriptEvent::Kind::Tap) {
                const auto at = ui->widgetCenter(e.name);
                ASSERT_TRUE(at) << e.name;
                for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                    SDL_Event m{};
                    m.type = type;
                    m.button.button = SDL_BUTTON_LEFT;
                    m.button.x = static_cast<int>(at->x);
                    m.button.y = static_cast<int>(at->y);
                    SDL_PushEvent(&m);
                }
            } else if (e.kind == InputScriptEvent::Kind::Key) {
                SDL_Event k{};
                k.type = e.down ? SDL_KEYDOWN : SDL_KEYUP;
                k.key.keysym.sym = keycodeOf(e.key);
                SDL_PushEvent(&k);
            }
        }
    }
};

struct End {
    std::string hash;
    bool complete = false;
    bool failed = false;
    double raceTime = -1;
    long long frames = 0;
};

End endOf(GameApp& app) {
    const auto j = app.report().json();
    End e;
    e.hash = j.value("state_hash", "");
    e.complete = j["level"]["complete"] == true;
    e.failed = j["level"]["failed"] == true;
    if (j["level"]["race_time"].is_number()) e.raceTime = j["level"]["race_time"].get<double>();
    e.frames = j.value("frames", 0ll);
    return e;
}

AppOptions levelOne(const TempDir& dir, const std::string& name) {
    AppOptions o;
    o.headless = true;
    o.scene = "level1";
    o.host = "recording";
    o.seconds = 45;
    o.prefs = dir / (name + ".db");
    return o;
}

}  // namespace

TEST(ExactReplay, ARideRecordedAtAWindowsFrameRateReplaysTheSameAtEveryFrameLength) {
    TempDir dir;
    std::string error;
    auto ride = InputScript::load(defaultContentFolder() / "replays" / "level1.json", error);
    ASSERT_TRUE(ride) << error;
    ASSERT_TRUE(ride->byStep());
    const auto recording = dir / "recorded.json";

    End live;
    {
        AppOptions o = levelOne(dir, "live");
        o.record = recording;
        o.frames.reset();
        o.seconds.reset();
        GameApp app(o);
        app.world().log().setEcho(false);
        Hands hands;
        hands.ride = *ride;
        hands.ui = app.world().service<EventSystem>();
        SdlInput sdl;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        auto& input = *app.world().service<InputService>();
        input.addSource(hands);
        input.addSource(sdl);
        int code = 0;
        ASSERT_TRUE(app.begin(code)) << code;
        // A window's frames: a sixtieth of a second on average, a fifth more or less, in no
        // pattern (none longer than a step, so the hands find every step they wait for; a quick one
        // at once after a fast tap).
        std::uint32_t seed = 12345;
        double played = 0;
        while (played < 45) {
            seed = seed * 1664525u + 1013904223u;
            const float dt = hands.hurry(input.sceneSteps()) ? 0.0f : (0.8f + 0.39f * static_cast<float>(seed >> 8) / 16777216.0f) / 60.0f;
            played += dt;
            ASSERT_TRUE(app.frame(dt));
        }
        live = endOf(app);
        input.removeSource(sdl);
        input.removeSource(hands);
        ASSERT_EQ(app.end(), 0);
    }
    ASSERT_TRUE(live.complete) << "the live ride did not finish the level";
    EXPECT_GT(live.raceTime, 20);

    // Headless at the default sixtieth, and at 1/15, 1/30 and 1/144 of a second.
    for (double frame : {1.0 / 60, 1.0 / 15, 1.0 / 30, 1.0 / 144}) {
        SCOPED_TRACE(frame);
        AppOptions o = levelOne(dir, "replay");
        o.input = recording;
        o.frameDt = frame;
        GameApp app(o);
        app.world().log().setEcho(false);
        ASSERT_EQ(app.run(), 0);
        const End r = endOf(app);
        EXPECT_EQ(r.hash, live.hash);
        EXPECT_EQ(r.complete, live.complete);
        EXPECT_EQ(r.failed, live.failed);
        EXPECT_EQ(r.raceTime, live.raceTime);
        std::filesystem::remove(o.prefs);
    }
}

// The shipped ride of level 1, timed by steps, finishes at every frame length with one hash.
TEST(ExactReplay, LevelOnesRideFinishesAlikeAtEveryFrameLength) {
    TempDir dir;
    End first;
    for (double frame : {1.0 / 60, 1.0 / 15, 1.0 / 30, 1.0 / 144}) {
        SCOPED_TRACE(frame);
        AppOptions o = levelOne(dir, "ride");
        o.input = defaultContentFolder() / "replays" / "level1.json";
        o.frameDt = frame;
        GameApp app(o);
        app.world().log().setEcho(false);
        ASSERT_EQ(app.run(), 0);
        const End r = endOf(app);
        EXPECT_TRUE(r.complete);
        EXPECT_FALSE(r.failed);
        if (first.hash.empty()) first = r;
        EXPECT_EQ(r.hash, first.hash);
        EXPECT_EQ(r.raceTime, first.raceTime);
        std::filesystem::remove(o.prefs);
    }
}

// A pause in the middle of a ride falls between the same two steps at any frame length, and the
// ride goes on alike after it: the back key is acted on by the frame's work, so the frame it
// arrives in makes no further step.
TEST(ExactReplay, APauseAndItsResumeFallOnTheSameStepAtEveryFrameLength) {
    TempDir dir;
    const auto script = dir / "pause.json";
    std::ofstream(script) << R"({"events": [
      {"step": 25, "tap": "/GameManager/LevelCanvas/SettingPanel/Card/HandleButton"},
      {"step": 50, "tap": "/GameManager/LevelCanvas/SettingPanel/Card/StartButton"},
      {"step": 52, "key": "up", "down": true},
      {"step": 200, "key": "escape", "down": true},
      {"step": 200, "after": 0.1, "key": "escape", "down": false},
      {"step": 200, "after": 1.0, "key": "escape", "down": true},
      {"step": 200, "after": 1.1, "key": "escape", "down": false},
      {"step": 260, "key": "right", "down": true},
      {"step": 262, "key": "right", "down": false},
      {"step": 400, "key": "up", "down": false}
    ]})";
    std::string first;
    for (double frame : {1.0 / 60, 1.0 / 15, 1.0 / 30, 1.0 / 144}) {
        SCOPED_TRACE(frame);
        AppOptions o = levelOne(dir, "pause");
        o.input = script;
        o.frameDt = frame;
        o.seconds = 12;
        GameApp app(o);
        app.world().log().setEcho(false);
        ASSERT_EQ(app.run(), 0);
        const auto j = app.report().json();
        // Paused once and resumed (the resume asks for its interstitial), riding on after it.
        ASSERT_EQ(j["host_calls"].size(), 2u);
        EXPECT_EQ(j["host_calls"][0]["method"], "ShowPauseAD");
        EXPECT_EQ(j["host_calls"][1]["method"], "ShowAD");
        EXPECT_EQ(j["level"]["paused"], false);
        EXPECT_GT(j["level"]["race_time"].get<double>(), 10);
        const std::string hash = j.value("state_hash", "");
        if (first.empty()) first = hash;
        EXPECT_EQ(hash, first);
        std::filesystem::remove(o.prefs);
    }
}
