// Input scripts: the file format, playing one against a world with a UI, and recording.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

using namespace mt;

namespace {
// Input scripts are checked from three sides: JSON text turned into events and back, scripts
// played into a world with a clickable button, and live input recorded and then replayed. Playing
// tests hand a parsed script to an InputService and then advance the world by whole frames,
// because events take effect while a frame runs, not when play is called. The last tests use
// scripts timed by physics steps, where the same result has to come out at different frame
// lengths.
std::optional<InputScript> parse(const char* json) {
    std::string error;
    auto s = InputScript::parse(json, error);
    EXPECT_TRUE(s) << error;
    return s;
}
}  // namespace

TEST(InputScriptFormat, ReadsEveryEventKindOfTheDocumentedExample) {
    // The list is not in time order: 8.0 stands before 1.0. The checks below go by index, so they
    // also hold parse to keeping the order of the text, with the event of 8.0 at index 1.
    auto s = parse(R"({"events": [
      {"t": 0.0, "key": "up", "down": true},
      {"t": 8.0, "key": "up", "down": false},
      {"t": 1.0, "axis": "Horizontal", "value": -1.0},
      {"t": 1.5, "accel": [0.3, 0.0, 0.0]},
      {"t": 2.0, "touch": 0, "phase": "began", "pos": [640, 360]},
      {"t": 2.1, "touch": 0, "phase": "ended", "pos": [640, 360]},
      {"t": 3.0, "tap": "/Canvas/SettingPanel/StartButton"}
    ]})");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->events.size(), 7u);
    using K = InputScriptEvent::Kind;
    EXPECT_EQ(s->events[0].kind, K::Key);
    EXPECT_EQ(s->events[0].key, Key::Up);
    EXPECT_FALSE(s->events[1].down);
    EXPECT_EQ(s->events[2].kind, K::Axis);
    EXPECT_EQ(s->events[2].value, -1.0f);
    EXPECT_EQ(s->events[3].accel, Vec3(0.3f, 0, 0));
    EXPECT_EQ(s->events[5].phase, TouchPhase::Ended);
    EXPECT_EQ(s->events[4].pos, Vec2(640, 360));
    EXPECT_EQ(s->events[6].name, "/Canvas/SettingPanel/StartButton");

    // Written back and read again, nothing changes.
    std::string error;
    auto again = InputScript::parse(s->toJson(), error);
    ASSERT_TRUE(again) << error;
    ASSERT_EQ(again->events.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(again->events[i].kind, s->events[i].kind);
        EXPECT_DOUBLE_EQ(again->events[i].t, s->events[i].t);
    }
}

TEST(InputScriptFormat, FaultsNameTheEventAndWhatIsWrong) {
    struct Case {
        // A std::string and not a literal, because the nesting case is joined at run time: 600
        // brackets, past the limit of 512 named in its message.
        std::string json;
        // A fragment of the expected message, so the wording around it may change. The number
        // cases fail at different bounds: 1e400 is too large for a double (about 1.8e308) and
        // stops the JSON reader, while 1e39 fits a double but not a float (about 3.4e38) and is
        // refused for its field.
        const char* says;
    } cases[] = {
        {R"({"events": [{"t": 0, "key": "up", "down": true}, {"key": "up", "down": true}]})", "event 1 has no number \"t\""},
        {R"({"events": [{"t": 0, "key": "upp", "down": true}]})", "unknown key \"upp\""},
        {R"({"events": [{"t": 0, "key": "up"}]})", "no boolean \"down\""},
        {R"({"events": [{"t": -1, "key": "up", "down": true}]})", "negative \"t\""},
        {R"({"events": [{"t": 0, "key": "up", "down": true, "tap": "/A"}]})", "exactly one of"},
        {R"({"events": [{"t": 0, "touch": 0, "phase": "pressed", "pos": [1, 2]}]})", "unknown phase \"pressed\""},
        {R"({"events": [{"t": 0, "touch": 0, "phase": "began", "pos": [1]}]})", "\"pos\" that is not two numbers"},
        {R"({"events": [{"t": 0, "accel": [1, 2]}]})", "not three numbers"},
        {R"({"events": [{"t": 0, "tap": ""}]})", "not a scene path"},
        {R"({"moves": []})", "no \"events\" array"},
        {R"({"events": [)", "not valid JSON"},
        {R"({"events": [{"t": 1e400, "key": "up", "down": true}]})", "events[0].t: number overflow parsing '1e400'"},
        {R"({"events": [{"t": 0, "key": "up", "down": true, "dwon": false}]})", "event 0 has an unknown field \"dwon\""},
        {R"({"events": [{"t": 0, "tap": "/A", "pos": [1, 2]}]})", "unknown field \"pos\""},
        {R"({"events": [{"t": 0, "accel": [1e39, 0, 0]}]})", "not three numbers"},
        {R"({"events": [{"t": 0, "axis": "Horizontal", "value": -1e39}]})", "beyond the range of a float"},
        {std::string(R"({"events": )") + std::string(600, '[') + std::string(600, ']') + "}", "nested deeper than 512 levels"},
        // Timed by steps: one clock per event and per script.
        {R"({"events": [{"step": 2, "t": 0, "key": "up", "down": true}]})", "has both \"t\" and \"step\""},
        {R"({"events": [{"step": 2, "key": "up", "down": true}, {"t": 1, "key": "up", "down": false}]})",
         "event 1 is timed by \"t\" while event 0 is timed by \"step\""},
        {R"({"events": [{"t": 1, "key": "up", "down": true}, {"step": 2, "key": "up", "down": false}]})",
         "event 1 is timed by \"step\" while event 0 is timed by \"t\""},
        {R"({"events": [{"step": -1, "key": "up", "down": true}]})", "not a whole number of steps"},
        {R"({"events": [{"step": 1.5, "key": "up", "down": true}]})", "not a whole number of steps"},
        {R"({"events": [{"step": 1e30, "key": "up", "down": true}]})", "not a whole number of steps"},
        {R"({"events": [{"step": 1, "scene": -2, "key": "up", "down": true}]})", "not a scene number"},
        {R"({"events": [{"step": 1, "after": -0.5, "key": "up", "down": true}]})", "not a number of seconds"},
        {R"({"events": [{"t": 1, "after": 0.5, "key": "up", "down": true}]})", "without \"step\""},
        {R"({"events": [{"step": 1, "stepp": 2, "key": "up", "down": true}]})", "unknown field \"stepp\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(InputScriptFormat, AScriptTimedByStepsReadsAndWritesItsStepSceneAndWait) {
    // The third event goes back to step 0 after step 61, which is accepted along with its higher
    // scene number.
    auto s = parse(R"({"events": [
      {"step": 25, "tap": "/Canvas/SettingPanel/StartButton"},
      {"step": 61, "after": 2.5, "key": "escape", "down": true},
      {"scene": 1, "step": 0, "key": "up", "down": false}
    ]})");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->byStep());
    ASSERT_EQ(s->events.size(), 3u);
    EXPECT_EQ(s->events[0].step, 25);
    EXPECT_EQ(s->events[0].scene, 0);
    EXPECT_EQ(s->events[1].after, 2.5);
    EXPECT_EQ(s->events[2].scene, 1);
    EXPECT_EQ(s->events[2].step, 0);
    // Written back the same way, when first, and nothing of the other clock.
    const std::string json = s->toJson();
    EXPECT_NE(json.find(R"({"step":25,"tap":)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"({"step":61,"after":2.5,"key":"escape")"), std::string::npos) << json;
    EXPECT_NE(json.find(R"({"scene":1,"step":0,)"), std::string::npos) << json;
    EXPECT_EQ(json.find("\"t\""), std::string::npos) << json;
    auto again = parse(json.c_str());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->toJson(), json);
    EXPECT_FALSE(parse(R"({"events": [{"t": 0, "key": "up", "down": true}]})")->byStep());
}

TEST(InputScriptFormat, AScriptWithoutEndIsRefusedOnceItPassesTheSizeBound) {
    std::string error;
    // The device gives zero bytes without end, so the call can return only if the bound is applied
    // while reading. Waiting for the end of the file would hang the test.
    EXPECT_FALSE(InputScript::load("/dev/zero", error));
    EXPECT_EQ(error, "/dev/zero: input script larger than 64 MiB");
}

namespace {
// A world with the UI: a canvas holding a start button in its centre, as a level's settings panel.
struct Run {
    World world;
    EventSystem& events = world.addService<EventSystem>(world);
    // Members are set up in the order they are declared: the world, the EventSystem, then this
    // lookup. It dereferences the result, so the InputService must be registered by now.
    InputService& in = *world.service<InputService>();
    Button* start = nullptr;
    int clicks = 0;

    Run() {
        world.log().setEcho(false);
        GameObject* canvas = world.createObject("Canvas");
        canvas->addComponent<Canvas>();
        GameObject* panel = world.createObject("SettingPanel", &canvas->transform());
        // No position is set for panel or button; tests count on the button lying at the screen
        // centre, where a touch at (640, 360) hits it.
        panel->addComponent<RectTransform>()->sizeDelta = {800, 600};
        GameObject* b = world.createObject("StartButton", &panel->transform());
        b->addComponent<RectTransform>()->sizeDelta = {200, 80};
        b->addComponent<Image>();
        start = b->addComponent<Button>();
        start->clicked.subscribe([this] { ++clicks; });
    }
    void play(const char* json) {
        std::string error;
        auto s = InputScript::parse(json, error);
        // ASSERT_TRUE leaves play alone, not the test that called it: after a script that does not
        // parse, the test is marked failed but runs on with nothing playing.
        ASSERT_TRUE(s) << error;
        in.play(std::move(*s));
    }
    // Runs frames of 0.1 s and returns the unscaled time at the end.
    double runTo(double t) {
        while (world.time().unscaledTime + 1e-9 < t) world.frame(0.1f);
        // Whole frames are run, so the time can end past the target: runTo(0.25) from the start
        // stops near 0.3. The 1e-9 in the loop keeps a sum that rounding leaves just short of t
        // from costing an extra frame.
        return world.time().unscaledTime;
    }
};
struct ScriptedRun : ::testing::Test, Run {};
}  // namespace

TEST_F(ScriptedRun, DrivesAKeyAnAxisAndATap) {
    // The tap at 0.4 is listed after the axis event at 0.7 and still has to arrive first, so
    // playing goes by time and not by place in the list.
    play(R"({"events": [
      {"t": 0.3, "key": "page up", "down": true},
      {"t": 0.5, "key": "page up", "down": false},
      {"t": 0.3, "axis": "Horizontal", "value": -1.0},
      {"t": 0.7, "axis": "Horizontal", "value": null},
      {"t": 0.4, "tap": "/Canvas/SettingPanel/StartButton"}
    ]})");
    world.time().timeScale = 0;  // taps and keys work while game time is frozen

    // runTo counts unscaled time, which goes on at a time scale of 0; with game time its loop
    // would never end.
    runTo(0.2);
    EXPECT_FALSE(in.key(Key::PageUp));
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);

    runTo(0.3);  // the first frame at or after 0.3
    EXPECT_TRUE(in.keyDown(Key::PageUp));
    EXPECT_EQ(in.axis("Horizontal"), -1.0f);  // at once, no smoothing
    EXPECT_EQ(in.axisRaw("Horizontal"), -1.0f);
    EXPECT_EQ(clicks, 0);

    runTo(0.4);
    EXPECT_TRUE(in.key(Key::PageUp));
    EXPECT_EQ(clicks, 1);

    runTo(0.5);
    EXPECT_TRUE(in.keyUp(Key::PageUp));
    EXPECT_EQ(in.axis("Horizontal"), -1.0f);  // the override holds while the keys say nothing

    runTo(0.7);
    EXPECT_EQ(in.axisRaw("Horizontal"), 0.0f);  // handed back to the keys
    EXPECT_TRUE(in.scriptDone());
    EXPECT_TRUE(in.scriptErrors().empty());
}

TEST_F(ScriptedRun, TapOnAWidgetThatIsNotActiveIsAnErrorWithItsPath) {
    play(R"({"events": [
      {"t": 0.1, "tap": "/Canvas/SettingPanel/StartButton"},
      {"t": 0.1, "tap": "/Canvas/NoSuchPanel/Button"}
    ]})");
    // The button's path stays valid, but the button is now inactive through its parent. The second
    // tap names a panel that was not created.
    world.find("/Canvas/SettingPanel")->setActive(false);
    runTo(0.1);
    EXPECT_EQ(clicks, 0);
    ASSERT_EQ(in.scriptErrors().size(), 2u);
    EXPECT_EQ(in.scriptErrors()[0], "Input script: tap on \"/Canvas/SettingPanel/StartButton\" names no active widget");
    EXPECT_TRUE(world.log().contains(in.scriptErrors()[1]));
}

TEST_F(ScriptedRun, TenThousandTapsAndTouchesAtOneMomentAllArrive) {
    std::string json = R"({"events": [)";
    for (int i = 0; i < 10000; ++i) json += R"({"t": 0.1, "tap": "/Canvas/SettingPanel/StartButton"},)";
    for (int i = 0; i < 10000; ++i)
        json += R"({"t": 0.1, "touch": )" + std::to_string(100000 + i) + R"(, "phase": "began", "pos": [1, 1]},)";
    for (int i = 0; i < 10000; ++i)
        json += R"({"t": 0.2, "touch": )" + std::to_string(100000 + i) + R"(, "phase": "ended", "pos": [1, 1]},)";
    // The loops leave a comma behind the last event, which JSON does not allow; it is overwritten
    // by the closing bracket.
    json.back() = ']';
    json += "}";
    play(json.c_str());
    runTo(0.1);
    EXPECT_EQ(clicks, 10000);
    // 10000 taps and 10000 touches. The sum needs a finger id of its own for each tap, apart from
    // the 100000 to 109999 used by the script.
    EXPECT_EQ(in.touches().size(), 20000u);
    runTo(0.2);  // the taps end in the frame after their press, the touches as the script says
    EXPECT_EQ(in.touches().size(), 20000u);
    for (const Touch& t : in.touches()) EXPECT_EQ(t.phase, TouchPhase::Ended);
    runTo(0.3);
    EXPECT_TRUE(in.touches().empty());
    EXPECT_TRUE(in.scriptErrors().empty());
}

TEST_F(ScriptedRun, EventsAtOneTimeApplyInFileOrder) {
    // Down then up at the same time: a press this frame, the release the next.
    play(R"({"events": [
      {"t": 0.2, "key": "space", "down": true},
      {"t": 0.2, "key": "space", "down": false},
      {"t": 0.2, "touch": 4, "phase": "began", "pos": [640, 360]},
      {"t": 0.2, "touch": 4, "phase": "ended", "pos": [640, 360]}
    ]})");
    runTo(0.2);
    EXPECT_TRUE(in.keyDown(Key::Space));
    // The click already counts in the frame of the press, because the UI gets press and release
    // together, even though the key state spreads them over two frames.
    EXPECT_EQ(clicks, 1);  // (640, 360) is the centre of the 1280 × 720 screen: the button
    runTo(0.3);
    EXPECT_TRUE(in.keyUp(Key::Space));
}

TEST_F(ScriptedRun, ARecordedRideReplaysFrameForFrame) {
    // Started before the first frame, so that recorded times count from the same point as those of
    // the replay's new world.
    in.startRecording();
    std::vector<std::string> seen;
    auto snapshot = [&] {
        seen.push_back(std::to_string(in.key(Key::Up)) + std::to_string(in.keyDown(Key::Up)) +
                       std::to_string(in.touches().size()) + std::to_string(in.acceleration().x) +
                       std::to_string(in.axis("Vertical")));
    };
    // Input is fed before the frame that is to see it. Frame 0 has none, and frames 8 to 11 show
    // what the axis does after the release.
    for (int f = 0; f < 12; ++f) {
        if (f == 1) in.feedKey(Key::Up, true);
        if (f == 3) in.feedTouch(0, TouchPhase::Began, {640, 360});
        if (f == 4) in.feedAccel({0.25f, 0, -1});
        if (f == 5) in.feedTouch(0, TouchPhase::Ended, {640, 360});
        if (f == 7) in.feedKey(Key::Up, false);
        world.frame(1.0f / 60);
        snapshot();
    }
    in.stopRecording();
    EXPECT_EQ(clicks, 1);
    std::string error;
    // Going through the JSON text, not handing over the recorded object, also tests that writing
    // loses nothing the replay needs.
    auto script = InputScript::parse(in.recorded().toJson(), error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->events.size(), 5u);

    ::Run replay;
    // The type above is written ::Run because inside a test class the plain name also finds a
    // member of testing::Test.
    replay.in.play(std::move(*script));
    for (std::size_t f = 0; f < seen.size(); ++f) {
        replay.world.frame(1.0f / 60);
        InputService& r = replay.in;
        std::string now = std::to_string(r.key(Key::Up)) + std::to_string(r.keyDown(Key::Up)) +
                          std::to_string(r.touches().size()) + std::to_string(r.acceleration().x) +
                          std::to_string(r.axis("Vertical"));
        EXPECT_EQ(now, seen[f]) << "frame " << f;
    }
    EXPECT_EQ(replay.clicks, 1);
}

namespace {
// Counts the physics steps and notes, in each, whether the up key is held and how often the
// start button was clicked by then.
struct StepWatch : Component {
    InputService* in = nullptr;
    const int* clicks = nullptr;
    std::vector<std::pair<bool, int>> seen;  // per step
    void fixedUpdate() override { seen.emplace_back(in->key(Key::Up), *clicks); }
};
}  // namespace

// A script timed by steps reaches the same steps however long the frames are: with frames of a
// tenth of a second (five steps each) as with frames of a hundredth (a step every other frame).
TEST(SteppedScript, ReachesTheSameStepsAtAnyFrameLength) {
    // A step number says how many steps have gone before: the tap at 3 comes after three steps and
    // is first noted by the fourth, seen[3]. Likewise the key is held in seen[12] to seen[17].
    const char* json = R"({"events": [
      {"step": 3, "tap": "/Canvas/SettingPanel/StartButton"},
      {"step": 7, "key": "up", "down": true},
      {"step": 7, "key": "up", "down": false},
      {"step": 12, "key": "up", "down": true},
      {"step": 18, "key": "up", "down": false}
    ]})";
    std::vector<std::vector<std::pair<bool, int>>> runs;
    // With steps of 0.02 s, these lengths give five steps per frame, one in two frames, one in
    // each frame, and about one in 2.9 frames.
    for (float frame : {0.1f, 0.01f, 0.02f, 1.0f / 144}) {
        SCOPED_TRACE(frame);
        ::Run run;
        auto* watch = run.world.createObject("Watch")->addComponent<StepWatch>();
        watch->in = &run.in;
        watch->clicks = &run.clicks;
        std::string error;
        auto script = InputScript::parse(json, error);
        ASSERT_TRUE(script) << error;
        run.in.play(std::move(*script));
        while (watch->seen.size() < 25) run.world.frame(frame);
        // A frame can run several steps and carry the count past 25; cut to one length, the runs
        // can be compared whole.
        watch->seen.resize(25);
        runs.push_back(watch->seen);
        EXPECT_TRUE(run.in.scriptDone());
    }
    const auto& first = runs.front();
    // The tap lands before step 4, the key from step 13 to 18; a press and release of one step
    // holds the key for no step at all.
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first[static_cast<std::size_t>(i)].second, i >= 3 ? 1 : 0);
        EXPECT_EQ(first[static_cast<std::size_t>(i)].first, i >= 12 && i < 18);
    }
    // The first run was checked against the numbers above, so equality carries that result over to
    // the other frame lengths.
    for (const auto& r : runs) EXPECT_EQ(r, first);
}

// While time stands still no step comes: the events of that moment wait for their "after".
TEST_F(ScriptedRun, SteppedEventsOfFrozenTimeWaitForTheirSeconds) {
    play(R"({"events": [
      {"step": 0, "after": 0.3, "key": "page up", "down": true},
      {"step": 0, "after": 0.6, "tap": "/Canvas/SettingPanel/StartButton"}
    ]})");
    // Set before the first frame, so that no physics step runs and the step count stays at 0.
    world.time().timeScale = 0;
    runTo(0.2);
    EXPECT_FALSE(in.key(Key::PageUp));
    runTo(0.3);
    EXPECT_TRUE(in.keyDown(Key::PageUp));
    EXPECT_EQ(clicks, 0);
    runTo(0.5);
    EXPECT_EQ(clicks, 0);
    runTo(0.6);
    EXPECT_EQ(clicks, 1);
    // The events were due by their step from the start; the "after" seconds alone held them back,
    // counted in unscaled time.
    EXPECT_EQ(in.sceneSteps(), 0);
    EXPECT_TRUE(in.scriptDone());
}
