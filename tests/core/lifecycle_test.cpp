// The order of lifecycle calls within and across frames, fixed steps, deferred destruction.
#include <gtest/gtest.h>

#include <memory>

#include "tests/core/probe.h"

namespace mt::test {
namespace {

// The label is taken by value because the routine outlives the call that made it: a reference to a
// temporary string would dangle after the first wait. The first word is written before any wait.
Routine noteAfter(std::string label, bool viaNextFrame) {
    trace().add(label + ".routine");
    if (viaNextFrame) {
        co_await nextFrame();
        trace().add(label + ".nextFrame");
    }
    co_await endOfFrame();
    trace().add(label + ".endOfFrame");
}

Probe* addProbe(World& w, const std::string& name, Transform* parent = nullptr) {
    return w.createObject(name, parent)->addComponent<Probe>();
}

// Runs an action only the first time its call is made.
std::function<void(Probe&)> once(std::function<void(Probe&)> f) {
    // The flag is shared because Probe::note runs a copy of the action. A flag held by value would
    // be set in that copy only, and the action would run again at the next call.
    auto done = std::make_shared<bool>(false);
    return [f, done](Probe& p) {
        if (!*done) {
            *done = true;
            // The flag is already set here, so an action that leads to the same call again does
            // not run itself a second time.
            f(p);
        }
    };
}

// One scenario: setup fills the world, then the frames run, and the trace is compared as one
// string. Words before the first "|" come from setup itself.
struct OrderCase {
    const char* name;
    std::function<void(World&)> setup;
    int frames;
    float dt;
    std::vector<std::string_view> calls;  // the calls the expectation lists; all when empty
    const char* want;                     // "|" marks the start of each frame
};

// Leaves out fixedUpdate, whose number per frame depends on the frame's duration and would clutter
// cases that are about other calls.
const std::vector<std::string_view> kMain = {"awake", "onEnable", "start", "update", "lateUpdate",
                                             "onDisable", "onDestroy"};

TEST(LifecycleOrder, TableOfCases) {
    const float f60 = 1.0f / 60;
    const OrderCase cases[] = {
        {"a batch creates all of its objects before any of them starts",
         [](World& w) {
             // Inside the batch nothing wakes as it is added; the awake and onEnable calls come
             // object by object when the batch ends.
             w.beginCreation();
             Probe* a = addProbe(w, "a");
             addProbe(w, "b", &a->transform());
             addProbe(w, "c");
             // A word without a dot, so the filter keeps it. In the expected string it stands
             // before a.awake, which shows that the creation calls waited for endCreation.
             trace().add("endCreation");
             w.endCreation();
         },
         1, f60, {"awake", "onEnable", "start", "update"},
         "endCreation a.awake a.onEnable b.awake b.onEnable c.awake c.onEnable "
         "| a.start b.start c.start a.update b.update c.update"},

        {"an object made during a batch's creation is created at once and starts with the others",
         [](World& w) {
             // x is made inside a's awake and is itself awake before that call returns. The starts
             // are then expected as x, a, b, although a woke first.
             script()["a.awake"] = [](Probe& p) { addProbe(p.world(), "x"); };
             w.beginCreation();
             addProbe(w, "a");
             addProbe(w, "b");
             w.endCreation();
         },
         1, f60, {"awake", "start"},
         "a.awake x.awake b.awake | x.start a.start b.start"},

        {"fixed steps come before the per-frame update, late per-frame after every update",
         [](World& w) {
             addProbe(w, "a");
             addProbe(w, "b");
         },
         2, 0.02f, {"start", "fixedUpdate", "update", "lateUpdate"},
         "| a.start b.start a.fixedUpdate b.fixedUpdate a.update b.update a.lateUpdate b.lateUpdate "
         "| a.fixedUpdate b.fixedUpdate a.update b.update a.lateUpdate b.lateUpdate"},

        {"routines resume after the updates, end-of-frame routines after every late update",
         [](World& w) {
             script()["a.update"] = once([](Probe& p) {
                 // Starting a routine runs it up to its first wait, so both routine words fall
                 // inside a's update, ahead of b.update. The first routine then waits for the next
                 // frame and for that frame's end, while the second resumes at the end of this
                 // one.
                 p.startRoutine(noteAfter("a", true));
                 p.startRoutine(noteAfter("now", false));
             });
             addProbe(w, "a");
             addProbe(w, "b");
         },
         2, f60, {"awake", "onEnable", "start", "update", "lateUpdate", "routine", "nextFrame", "endOfFrame"},
         "a.awake a.onEnable b.awake b.onEnable "
         "| a.start b.start a.update a.routine now.routine b.update a.lateUpdate b.lateUpdate now.endOfFrame "
         "| a.update b.update a.nextFrame a.lateUpdate b.lateUpdate a.endOfFrame"},

        {"destruction waits for the end of the frame and takes the children along",
         [](World& w) {
             script()["a.update"] = once([](Probe& p) {
                 // b and its child c still get their update and lateUpdate in this frame. At the
                 // end, after the end-of-frame routines, both are disabled first and only then are
                 // both destroyed.
                 p.world().destroy(p.world().find("b"));
                 p.startRoutine(noteAfter("a", false));
             });
             addProbe(w, "a");
             Probe* b = addProbe(w, "b");
             addProbe(w, "c", &b->transform());
         },
         2, f60, {"update", "lateUpdate", "endOfFrame", "onDisable", "onDestroy"},
         "| a.update b.update c.update a.lateUpdate b.lateUpdate c.lateUpdate a.endOfFrame "
         "b.onDisable c.onDisable b.onDestroy c.onDestroy "
         "| a.update a.lateUpdate"},

        {"a component added during an update starts in the next frame, before its first update",
         [](World& w) {
             // The new probe wakes and is enabled at once, within a.update, but gets no lateUpdate
             // in that frame because it has not started yet.
             script()["a.update"] = once([](Probe& p) { addProbe(p.world(), "n"); });
             addProbe(w, "a");
         },
         2, f60, kMain,
         "a.awake a.onEnable | a.start a.update n.awake n.onEnable a.lateUpdate "
         "| n.start a.update n.update a.lateUpdate n.lateUpdate"},

        {"a component disabled in its creation wakes but neither enables nor starts until enabled",
         [](World& w) {
             // Disabling inside awake comes early enough to hold back onEnable.
             script()["a.awake"] = [](Probe& p) { p.setEnabled(false); };
             // Enabling calls a's onEnable at once, within b.update, while its start waits for the
             // next frame. From then on a is updated after b, although it was made first.
             script()["b.update"] = once([](Probe& p) { p.world().find("a")->getComponent<Probe>()->setEnabled(true); });
             addProbe(w, "a");
             addProbe(w, "b");
         },
         2, f60, kMain,
         "a.awake b.awake b.onEnable | b.start b.update a.onEnable b.lateUpdate "
         "| a.start b.update a.update b.lateUpdate a.lateUpdate"},

        {"an object created inactive is created when first activated",
         [](World& w) {
             GameObject* a = w.createObject("a");
             // Switched off before the probe is added, so the probe does not even wake until b's
             // update activates the object.
             a->setActive(false);
             a->addComponent<Probe>();
             script()["b.update"] = once([](Probe& p) { p.world().findIncludingInactive("a")->setActive(true); });
             addProbe(w, "b");
         },
         2, f60, kMain,
         "b.awake b.onEnable | b.start b.update a.awake a.onEnable b.lateUpdate "
         "| a.start b.update a.update b.lateUpdate a.lateUpdate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The trace and the script are shared by the whole process, and these tests have no
        // fixture to reset them, so each case begins by clearing both.
        trace().clear();
        script().clear();
        World w;
        w.log().setEcho(false);
        c.setup(w);
        for (int i = 0; i < c.frames; ++i) {
            // The mark goes in before the frame runs, so every word after it belongs to that
            // frame.
            trace().add("|");
            w.frame(c.dt);
        }
        EXPECT_EQ(trace().str(c.calls), c.want);
        // Leaves no action behind for a later test whose probes make the same calls.
        script().clear();
    }
}

// ---------------------------------------------------------------- fixed steps

struct StepCase {
    float dt, timeScale;
    std::vector<int> steps;  // fixed steps expected in each frame
};

TEST(FixedSteps, ZeroOneOrSeveralPerFrameByFrameDurationAndTimeScale) {
    // A fixed step is 0.02 s, and time left over carries into the next frame. At 0.05 s a frame
    // runs 2 steps and keeps 0.01, so the next has 0.06 and runs 3. At 1/60 s the first frame
    // falls short of a step, and the following ones run one each. The time scale multiplies the
    // frame's duration first: 0.04 at 0.5 is one step, and a scale of 0 gives none.
    const StepCase cases[] = {
        {0.01f, 1, {0, 1, 0, 1}},
        {0.02f, 1, {1, 1, 1}},
        {1.0f / 60, 1, {0, 1, 1, 1, 1, 1}},
        {0.05f, 1, {2, 3, 2, 3}},
        {0.04f, 0.5f, {1, 1, 1}},
        {0.02f, 2, {2, 2}},
        {0.1f, 0, {0, 0, 0}},
        // A long frame runs at most 0.333 s of steps and drops the rest rather than catching up later.
        {1.0f, 1, {16, 16}},
        {0.5f, 1, {16, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dt " << c.dt << " scale " << c.timeScale);
        World w;
        Probe* p = w.createObject("a")->addComponent<Probe>();
        w.time().timeScale = c.timeScale;
        std::vector<int> got;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // The probe counts from its creation, so the difference is the number of steps in this
            // frame alone.
            int before = p->fixedUpdates;
            w.frame(c.dt);
            got.push_back(p->fixedUpdates - before);
        }
        EXPECT_EQ(got, c.steps);
        // The fixed clock moves only by whole steps: it stays at zero when the scale is 0, and a
        // long frame advances it by 16 steps, 0.32 s, not by the frame's full duration.
        EXPECT_NEAR(w.time().fixedTime, 0.02 * p->fixedUpdates, 1e-6);
    }
}

TEST_F(CoreTest, AfterALongFrameTheStepsGoOnAtTheNormalRate) {
    Probe* p = probe("a");
    // Two seconds would be 100 steps, but the limit of 0.333 s allows 16.
    world.frame(2.0f);
    EXPECT_EQ(p->fixedUpdates, 16);
    world.frame(0.02f);
    // One step more, as a frame of 0.02 s gives by itself; the 84 steps that were dropped are not
    // made up.
    EXPECT_EQ(p->fixedUpdates, 17);
}

// The same clock functions answer differently by phase. A frame of 0.05 s holds two steps, each of
// which reads a delta of 0.02, while the update of that frame reads 0.05.
TEST_F(CoreTest, TimeInsideFixedStepsIsTheFixedClock) {
    std::vector<float> deltas, times;
    script()["a.fixedUpdate"] = [&](Probe&) {
        deltas.push_back(Time::deltaTime());
        times.push_back(Time::time());
    };
    float frameDelta = 0;
    script()["a.update"] = [&](Probe&) { frameDelta = Time::deltaTime(); };
    probe("a");
    world.frame(0.05f);
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_FLOAT_EQ(deltas[0], 0.02f);
    // The first step already reads 0.02, so the fixed clock moves on before the step's calls are
    // made.
    EXPECT_FLOAT_EQ(times[0], 0.02f);
    EXPECT_FLOAT_EQ(times[1], 0.04f);
    EXPECT_FLOAT_EQ(frameDelta, 0.05f);
}

// ---------------------------------------------------------------- destruction and handles

TEST_F(CoreTest, RefsReadNullOnceTheDeferredDestructionHasRun) {
    Probe* root = probe("root");
    Probe* child = probe("child", &root->transform());
    Probe* other = probe("other");
    // These handles are taken before anything is destroyed and must turn null by themselves;
    // nothing in the test resets them.
    Ref<GameObject> rootRef(&root->gameObject()), childRef(&child->gameObject());
    Ref<Probe> childProbe(child), otherProbe(other);
    // Converted from a handle of the derived type, it must follow the same component and read null
    // along with it.
    Ref<Component> asComponent(otherProbe);

    // The checks inside run in the middle of the frame, between the marking and the actual
    // destruction. Should the action not run at all, the null checks after the frame would fail.
    script()["other.update"] = once([&](Probe& p) {
        p.world().destroy(&root->gameObject());
        p.world().destroy(&p);  // a component alone: its object stays
        // Still there for the rest of the frame, marked as going.
        EXPECT_TRUE(rootRef && childRef && otherProbe);
        EXPECT_TRUE(rootRef->destroyed());
        // Only the root was passed to destroy; the mark reaches its children at once.
        EXPECT_TRUE(childRef->destroyed());
        EXPECT_TRUE(p.destroyed());
        // A marked object can no longer be found by name, though a handle still reaches it until
        // the end of the frame.
        EXPECT_EQ(p.world().find("root"), nullptr);
    });
    world.frame(1.0f / 60);

    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(childProbe);
    EXPECT_TRUE(childProbe == nullptr);
    EXPECT_EQ(childProbe.get(), nullptr);
    EXPECT_FALSE(otherProbe);
    EXPECT_FALSE(asComponent);
    ASSERT_NE(world.find("other"), nullptr);
    EXPECT_EQ(world.find("other")->getComponent<Probe>(), nullptr);
    // Root and child are gone. The object named other remains without its probe, because only the
    // component was destroyed.
    EXPECT_EQ(world.objects().size(), 1u);

    // A handle copied after the fact still reads null, and nulling it is harmless.
    Ref<Probe> copy = childProbe;
    EXPECT_FALSE(copy);
    copy = nullptr;
    EXPECT_EQ(trace().count("root.onDestroy"), 1);
    EXPECT_EQ(trace().count("child.onDestroy"), 1);
    EXPECT_EQ(trace().count("other.onDestroy"), 1);
}

TEST_F(CoreTest, DestroyingTwiceOrFromOnDestroyRunsEachDestroyOnce) {
    Probe* a = probe("a");
    probe("b");
    // Asks for another destruction while one is being carried out. The test expects b to go in the
    // same frame, leaving the world empty after one frame.
    script()["a.onDestroy"] = [](Probe& p) { p.world().destroy(p.world().findIncludingInactive("b")); };
    world.destroy(&a->gameObject());
    // The object is already marked, so this second request must not lead to a second onDestroy.
    world.destroy(&a->gameObject());
    world.frame(1.0f / 60);
    EXPECT_EQ(trace().count("a.onDestroy"), 1);
    EXPECT_EQ(trace().count("b.onDestroy"), 1);
    EXPECT_TRUE(world.objects().empty());
}

// Removes half of a large world in one frame, then checks that names, parents and creation order
// still agree for the rest.
TEST_F(CoreTest, DestroyingManyObjectsAtOnceKeepsTheOthersInOrderAndFindable) {
    std::vector<Ref<GameObject>> roots;
    // Each turn makes a root and its child, so the world lists them as r0, c0, r1, c1 and so on.
    for (int i = 0; i < 2000; ++i) {
        const std::string n = std::to_string(i);
        GameObject* r = world.createObject('r' + n);
        world.createObject('c' + n, &r->transform());
        roots.emplace_back(r);
    }
    Probe* watcher = probe("watcher");
    // Handlers that look the world up while it tears down see only what is still there.
    script()["watcher.onDestroy"] = [](Probe& p) {
        EXPECT_EQ(p.world().find("r1"), &*p.world().find("/r1"));
        EXPECT_EQ(p.world().find("r0"), nullptr);
        // The watcher held the only probe, so finding none shows that a component on its way out
        // is not returned either.
        EXPECT_EQ(p.world().findObjectOfType<Probe>(), nullptr);
        p.world().createObject("made while tearing down");
    };
    world.frame(1.0f / 60);
    // Marks the even roots, and their children go with them. That leaves 1000 roots and 1000
    // children; the watcher goes too, and the object made in its onDestroy brings the total to
    // 2001.
    for (int i = 0; i < 2000; i += 2) world.destroy(roots[i].get());
    world.destroy(&watcher->gameObject());
    world.frame(1.0f / 60);

    ASSERT_EQ(world.objects().size(), 2000u + 1u);
    for (int i = 0; i < 2000; ++i) EXPECT_EQ(static_cast<bool>(roots[i]), i % 2 == 1) << i;
    // Each surviving child must be found by its own name and still hang under its own root, which
    // fails if the lookup or the parent links were mixed up by the removals.
    for (int i = 1; i < 2000; i += 2) ASSERT_EQ(world.find('c' + std::to_string(i))->transform().parent(), &roots[i]->transform());
    // Creation order holds: the survivors as they were made, the newcomer last.
    EXPECT_EQ(world.objects()[0]->name(), "r1");
    EXPECT_EQ(world.objects()[1]->name(), "c1");
    EXPECT_EQ(world.objects().back()->name(), "made while tearing down");
    // Takes c1 along at once, with no frame in between, so r3 moves to the front and 2001 becomes
    // 1999.
    world.destroyImmediate(world.find("r1"));
    EXPECT_EQ(world.objects()[0]->name(), "r3");
    EXPECT_EQ(world.objects().size(), 1999u);
}

TEST_F(CoreTest, ComponentsOfADestroyedObjectGetNoFurtherCalls) {
    Probe* a = probe("a");
    world.frame(1.0f / 60);
    world.destroy(&a->gameObject());
    world.frame(1.0f / 60);
    // Drops the words of the destruction itself, so anything in the trace afterwards would be a
    // call to a dead component.
    trace().clear();
    frames(3);
    EXPECT_EQ(trace().str(), "");
    // The component has left the update list altogether; it is not merely passed over there.
    EXPECT_EQ(world.updateListSize(), 0u);
}

// Each world finds only the services added to it, by their own type, also one added while the
// world runs; a type never added reads as none.
TEST(Services, EachWorldFindsTheServicesAddedToItByTheirType) {
    struct Clock : Service {};
    struct Meter : Service {
        void frameStart(World& w) override {
            // Adds a service from within a service's own frame call. The test for an existing one
            // keeps the second frame from adding another, so the pointer compared below stays the
            // same.
            if (!w.service<Clock>()) w.addService<Clock>();
        }
    };
    struct Never : Service {};
    World a, b;
    Meter& meter = a.addService<Meter>();
    EXPECT_EQ(a.service<Meter>(), &meter);
    EXPECT_EQ(a.service<Clock>(), nullptr);
    EXPECT_EQ(b.service<Meter>(), nullptr);
    a.frame(0.01f);
    Clock* clock = a.service<Clock>();
    ASSERT_NE(clock, nullptr);
    a.frame(0.01f);
    EXPECT_EQ(a.service<Clock>(), clock);
    // A clock of b's own: adding it gives b no meter and leaves the clock of a alone.
    Clock& other = b.addService<Clock>();
    EXPECT_EQ(b.service<Clock>(), &other);
    EXPECT_EQ(b.service<Meter>(), nullptr);
    EXPECT_EQ(a.service<Never>(), nullptr);
    EXPECT_EQ(b.service<Never>(), nullptr);
}

}  // namespace
}  // namespace mt::test
