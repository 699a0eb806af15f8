// Routines and delayed calls: their clocks, time scale 0, and what stops them.
#include <gtest/gtest.h>

#include "tests/core/probe.h"

namespace mt::test {
namespace {

// Exact in binary: frame times add up without rounding, so due times land on frames exactly.
constexpr float kDt = 0.125f;

// Counts how often each of its operations runs. The tests reach Tick, Once and TakesInt by the
// names registered below, so the counters show which scheduled calls arrived.
class Ticker : public Component {
public:
    int ticks = 0, onces = 0, ints = 0;
    void Tick() { ++ticks; }
    void Once() { ++onces; }
    void TakesInt(int v) { ints += v; }
};

// The initializer runs before main, so the names are known before a test schedules a call. The
// constant exists only for that side effect.
[[maybe_unused]] const bool registered = [] {
    Registry::global()
        .component<Ticker>("RoutineTestTicker")
        .op("Tick", &Ticker::Tick)
        .op("Once", &Ticker::Once)
        .op("TakesInt", &Ticker::TakesInt);
    return true;
}();

// Never ends by itself, and counts after the wait, so n is the number of waits completed. It holds
// a reference: n must outlive the last frame that resumes it.
Routine everyFrame(int& n) {
    for (;;) {
        co_await nextFrame();
        ++n;
    }
}
Routine everyGameSeconds(int& n, float s) {
    for (;;) {
        co_await gameSeconds(s);
        ++n;
    }
}
Routine everyRealSeconds(int& n, float s) {
    for (;;) {
        co_await realSeconds(s);
        ++n;
    }
}
// Two waits split this into three steps, and out shows how far it has come.
Routine steps(std::vector<int>& out) {
    out.push_back(1);
    co_await nextFrame();
    out.push_back(2);
    co_await nextFrame();
    out.push_back(3);
}

class Routines : public CoreTest {
protected:
    Ticker* ticker(const std::string& name = "t", Transform* parent = nullptr) {
        return world.createObject(name, parent)->addComponent<Ticker>();
    }
};

TEST_F(Routines, TimeScaleZeroFreezesGameTimeButNotRealTime) {
    Ticker* t = ticker();
    // At 0.125 s a frame, the first phase covers 1 s of game time: ticks at 0.25, 0.5, 0.75 and 1.
    // The last phase adds 0.5 s, with ticks at 1.25 and 1.5, where Once falls due too.
    t->invokeRepeating("Tick", 0.25f, 0.25f);
    t->invoke("Once", 1.5f);
    int game = 0, real = 0, frames = 0;
    t->startRoutine(everyGameSeconds(game, 0.25f));
    t->startRoutine(everyRealSeconds(real, 0.25f));
    t->startRoutine(everyFrame(frames));

    struct Phase {
        float scale;
        int frames;
        // Totals since the start of the test, not per phase: the counters are not reset in
        // between.
        int ticks, onces, game, real, frames_;
    } phases[] = {
        {1, 8, 4, 0, 4, 4, 8},
        {0, 8, 4, 0, 4, 8, 16},  // frozen: game-time calls and routines wait, real time goes on
        {1, 4, 6, 1, 6, 10, 20},
    };
    for (const auto& p : phases) {
        world.time().timeScale = p.scale;
        // The local counter named frames hides the fixture's method, hence this->.
        this->frames(p.frames, kDt);
        SCOPED_TRACE(::testing::Message() << "after the phase at scale " << p.scale);
        EXPECT_EQ(t->ticks, p.ticks);
        EXPECT_EQ(t->onces, p.onces);
        EXPECT_EQ(game, p.game);
        EXPECT_EQ(real, p.real);
        EXPECT_EQ(frames, p.frames_);
    }
    // Game time grew only in the 8 + 4 frames at scale 1: 12 * 0.125 = 1.5. Real time counts all
    // 20 frames: 2.5.
    EXPECT_DOUBLE_EQ(world.time().time, 1.5);
    EXPECT_DOUBLE_EQ(world.time().realTime, 2.5);
    EXPECT_DOUBLE_EQ(world.time().unscaledTime, 2.5);
    EXPECT_EQ(world.pendingCalls(), 1u);  // the repeating one
}

TEST_F(Routines, TheFirstStepRunsAtOnceThenOneStepPerFrame) {
    Ticker* t = ticker();
    std::vector<int> out;
    RoutineId id = t->startRoutine(steps(out));
    EXPECT_NE(id, 0u);
    // No frame has run yet: startRoutine itself carried the routine to its first wait.
    EXPECT_EQ(out, std::vector<int>{1});
    EXPECT_EQ(world.runningRoutines(), 1u);
    frames(1);
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
    // One frame is enough for the last step; the other two show that a finished routine is not
    // resumed.
    frames(3);
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(world.runningRoutines(), 0u);
}

TEST_F(Routines, WaitsForGameSecondsAcrossFrames) {
    Ticker* t = ticker();
    int n = 0;
    // 0.5 s is four frames of 0.125 s, so n rises in frames 4 and 8. The ninth frame shows that it
    // then holds.
    t->startRoutine(everyGameSeconds(n, 0.5f));
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        world.frame(kDt);
        seen.push_back(n);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2}));
}

// What ends a running routine, and what does not.
struct StopCase {
    const char* what;
    std::function<void(World&, Ticker&, RoutineId)> act;
    int steps;  // steps the routine has made three frames later (1 before the act)
};

TEST_F(Routines, StoppedByStopCallsDestructionAndDeactivation) {
    const StopCase cases[] = {
        {"stopRoutine with its id", [](World&, Ticker& t, RoutineId id) { t.stopRoutine(id); }, 1},
        {"stopAllRoutines", [](World&, Ticker& t, RoutineId) { t.stopAllRoutines(); }, 1},
        {"deactivating the object", [](World&, Ticker& t, RoutineId) { t.gameObject().setActive(false); }, 1},
        {"deactivating the parent",
         [](World&, Ticker& t, RoutineId) { t.transform().parent()->gameObject().setActive(false); }, 1},
        // Destruction waits for the end of the next frame, which still sees one more step.
        {"destroying the component", [](World& w, Ticker& t, RoutineId) { w.destroy(&t); }, 2},
        {"destroying the object's parent",
         [](World& w, Ticker& t, RoutineId) { w.destroy(&t.transform().parent()->gameObject()); }, 2},
        {"deactivating and at once re-activating",
         [](World&, Ticker& t, RoutineId) {
             // The routine is gone as soon as the object goes inactive; activating it again before
             // the next frame does not bring it back.
             t.gameObject().setActive(false);
             t.gameObject().setActive(true);
         },
         1},
        {"disabling only the component", [](World&, Ticker& t, RoutineId) { t.setEnabled(false); }, 4},
        {"stopping another id", [](World&, Ticker& t, RoutineId id) { t.stopRoutine(id + 1000); }, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A world for each case, so the objects and routines of one case cannot change the counts
        // of the next.
        World w;
        w.log().setEcho(false);
        GameObject* parent = w.createObject("parent");
        Ticker* t = w.createObject("t", &parent->transform())->addComponent<Ticker>();
        Ticker* other = w.createObject("other")->addComponent<Ticker>();
        int n = 0, bystander = 0;
        RoutineId id = t->startRoutine(everyFrame(n));
        other->startRoutine(everyFrame(bystander));
        w.frame(kDt);
        // One step is made before the act, so a routine stopped at once stays at 1 and an
        // untouched one reaches 1 + 3 = 4.
        ASSERT_EQ(n, 1);
        c.act(w, *t, id);
        for (int i = 0; i < 3; ++i) w.frame(kDt);
        EXPECT_EQ(n, c.steps);
        // The routine on the other object must go on in each case: stopping reaches no further
        // than its target.
        EXPECT_EQ(bystander, 4);
        // Four steps mean that the routine survived, so two are running; otherwise only the
        // bystander's is left.
        EXPECT_EQ(w.runningRoutines(), c.steps == 4 ? 2u : 1u);
    }
}

Routine stopsItself(Ticker& t, std::vector<int>& out) {
    out.push_back(1);
    co_await nextFrame();
    t.gameObject().setActive(false);
    out.push_back(2);  // the rest of this step still runs
    co_await nextFrame();
    out.push_back(3);
}

TEST_F(Routines, ARoutineThatDeactivatesItsObjectEndsAtItsNextWait) {
    Ticker* t = ticker();
    std::vector<int> out;
    t->startRoutine(stopsItself(*t, out));
    frames(3);
    // Active again, the object gets two more frames in which a routine merely paused would push 3.
    t->gameObject().setActive(true);
    frames(2);
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
    EXPECT_EQ(world.runningRoutines(), 0u);
}

TEST_F(Routines, StartingOnAnInactiveObjectIsLoggedAndNeverRuns) {
    CurrentWorld cw(world);
    Ticker* t = ticker();
    t->gameObject().setActive(false);
    std::vector<int> out;
    // Id 0 means that nothing was started. steps pushes 1 before its first wait, so the empty list
    // below shows that not even the first step ran.
    EXPECT_EQ(t->startRoutine(steps(out)), 0u);
    frames(2);
    EXPECT_TRUE(out.empty());
    ASSERT_EQ(world.log().lines().size(), 1u);
    EXPECT_NE(world.log().lines()[0].find("'t'"), std::string::npos);
}

// ---------------------------------------------------------------- delayed calls

TEST_F(Routines, DelayedCallsRunOnceOrRepeatedlyInGameTime) {
    Ticker* t = ticker();
    t->invoke("Once", 0.25f);
    // Due at 0.5 s and then every 0.25 s: frames 4, 6 and 8, which are indices 3, 5 and 7 of the
    // list.
    t->invokeRepeating("Tick", 0.5f, 0.25f);
    std::vector<int> onces, ticks;
    for (int i = 0; i < 8; ++i) {
        world.frame(kDt);
        onces.push_back(t->onces);
        ticks.push_back(t->ticks);
    }
    EXPECT_EQ(onces, (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ticks, (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 3}));
}

TEST_F(Routines, DelayedCallsEndWithTheirComponent) {
    Ticker* t = ticker();
    Ticker* stays = ticker("stays");
    t->invokeRepeating("Tick", 0, kDt);
    stays->invokeRepeating("Tick", 0, kDt);
    frames(3, kDt);
    // Both tickers have the same schedule, so this count also serves as the starting point for the
    // one that stays.
    int before = t->ticks;
    EXPECT_GT(before, 0);
    Ref<Ticker> ref(t);
    world.destroy(t);
    frames(3, kDt);
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.pendingCalls(), 1u);
    // One call per frame, so three frames add three.
    EXPECT_EQ(stays->ticks, before + 3);
}

TEST_F(Routines, DelayedCallsKeepRunningWhileTheComponentIsDisabled) {
    // Scheduled calls are never cancelled: only the component's end ends them.
    Ticker* t = ticker();
    // With no delay and a period of one frame, the call runs once in each frame, the first
    // included.
    t->invokeRepeating("Tick", 0, kDt);
    t->setEnabled(false);
    frames(4, kDt);
    EXPECT_EQ(t->ticks, 4);
}

TEST_F(Routines, DelayedCallsOnlyReachOperationsWithoutArguments) {
    CurrentWorld cw(world);
    Ticker* t = ticker();
    t->invoke("NoSuchOperation", 0.1f);
    t->invoke("TakesInt", 0.1f);
    // Both are refused when invoke is called, not when they would fall due. The frames below cover
    // 0.5 s, well past the 0.1 s delay.
    EXPECT_EQ(world.pendingCalls(), 0u);
    frames(4, kDt);
    EXPECT_EQ(t->ints, 0);
    EXPECT_EQ(world.log().lines(),
              (std::vector<std::string>{"Trying to Invoke method: RoutineTestTicker.NoSuchOperation couldn't be called.",
                                        "Trying to Invoke method: RoutineTestTicker.TakesInt couldn't be called."}));
}

}  // namespace
}  // namespace mt::test
