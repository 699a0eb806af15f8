// Activation: creation once when first active, enable / disable following the hierarchy and the
// enabled flag, per-frame calls only for active enabled components, start once.
#include <gtest/gtest.h>

#include "tests/core/probe.h"

namespace mt::test {
namespace {

// Filter for the trace: it leaves out the per-frame calls, so a test can compare activation order
// without listing updates.
const std::vector<std::string_view> kActivation = {"awake", "onEnable", "start", "onDisable"};

TEST_F(CoreTest, CreationRunsOnceWhenTheObjectIsFirstActive) {
    GameObject* o = world.createObject("a");
    // Switched off before the probe is added, so adding it runs nothing. The first setActive(true)
    // then runs awake and onEnable at once, while start waits for the next frame.
    o->setActive(false);
    Probe* p = o->addComponent<Probe>();
    frames(2);
    EXPECT_EQ(trace().str(), "");

    o->setActive(true);
    o->setActive(false);
    o->setActive(true);
    frames(1);
    o->setActive(false);
    o->setActive(true);
    frames(1);
    EXPECT_EQ(trace().str(kActivation),
              "a.awake a.onEnable a.onDisable a.onEnable a.start a.onDisable a.onEnable");
    // One update for each of the last two frames; the two frames spent inactive add none.
    EXPECT_EQ(p->updates, 2);
}

TEST_F(CoreTest, EnableAndDisableFollowTheHierarchyAndTheEnabledFlag) {
    Probe* parent = probe("parent");
    Probe* child = probe("child", &parent->transform());
    Probe* grandchild = probe("grandchild", &child->transform());
    frames(1);
    trace().clear();

    // The steps build on each other: each starts from the state the one before it left, so their
    // order matters. The wanted text is the step's whole trace, and an empty one means no call at
    // all.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* want;
    } steps[] = {
        {"the parent goes inactive", [&] { parent->gameObject().setActive(false); },
         "parent.onDisable child.onDisable grandchild.onDisable"},
        {"the child's own flag goes off under an inactive parent", [&] { child->gameObject().setActive(false); }, ""},
        {"a component is disabled under an inactive parent", [&] { grandchild->setEnabled(false); }, ""},
        {"the parent comes back: the child stays off by its own flag", [&] { parent->gameObject().setActive(true); },
         "parent.onEnable"},
        {"the child comes back: its disabled component stays quiet", [&] { child->gameObject().setActive(true); },
         "child.onEnable"},
        {"the component is enabled again", [&] { grandchild->setEnabled(true); }, "grandchild.onEnable"},
        {"enabling an enabled component does nothing", [&] { grandchild->setEnabled(true); }, ""},
        {"disabling while active", [&] { child->setEnabled(false); }, "child.onDisable"},
        {"deactivating an object whose component is disabled", [&] { child->gameObject().setActive(false); },
         "grandchild.onDisable"},
        {"moving the child under an active root re-activates only what is enabled",
         [&] {
             // Activating the object reaches only grandchild, because child is still disabled from
             // an earlier step; enabling child then adds its own onEnable. That is why the deeper
             // probe comes first in the trace.
             child->gameObject().setActive(true);
             child->setEnabled(true);
         },
         "grandchild.onEnable child.onEnable"},
        {"re-parenting under an inactive object disables",
         [&] {
             // The new parent carries no probe, so the trace holds grandchild's call alone.
             GameObject* off = world.createObject("off");
             off->setActive(false);
             grandchild->transform().setParent(&off->transform());
         },
         "grandchild.onDisable"},
    };
    for (auto& s : steps) {
        trace().clear();
        s.act();
        EXPECT_EQ(trace().str(), s.want) << s.what;
    }
    EXPECT_TRUE(parent->isActiveAndEnabled());
    EXPECT_FALSE(grandchild->isActiveAndEnabled());
    // Its own flag is still on; the inactive object above it is what keeps it inactive.
    EXPECT_FALSE(grandchild->gameObject().activeInHierarchy());
    EXPECT_TRUE(grandchild->gameObject().activeSelf());
}

TEST_F(CoreTest, PerFrameAndFixedCallsReachOnlyActiveEnabledComponents) {
    Probe* on = probe("on");
    Probe* disabled = probe("disabled");
    Probe* inactive = probe("inactive");
    Probe* underInactive = probe("underInactive", &inactive->transform());
    // Sits on the same object as the running probe, which shows that the enabled flag belongs to
    // the component and not to the object.
    Probe* second = on->gameObject().addComponent<Probe>();
    second->label = "second";
    second->setEnabled(false);
    disabled->setEnabled(false);
    inactive->gameObject().setActive(false);

    // With this step each frame brings one fixed update, hence five of each kind below.
    frames(5, 0.02f);
    for (Probe* p : {disabled, inactive, underInactive, second}) {
        EXPECT_EQ(p->updates + p->lateUpdates + p->fixedUpdates, 0) << p->name();
        EXPECT_EQ(trace().count(p->name() + ".start"), 0) << p->name();
    }
    EXPECT_EQ(on->updates, 5);
    EXPECT_EQ(on->lateUpdates, 5);
    EXPECT_EQ(on->fixedUpdates, 5);

    // Switched off in the middle of the frame: no further calls from that point.
    script()["on.update"] = [&](Probe&) { on->setEnabled(false); };
    frames(1, 0.02f);
    EXPECT_EQ(on->updates, 6);
    // The sixth frame had already run its fixed update and was inside update when the flag went
    // off, so only the late update is missing.
    EXPECT_EQ(on->lateUpdates, 5);
    EXPECT_EQ(on->fixedUpdates, 6);
}

TEST_F(CoreTest, StartRunsOnceBeforeTheFirstUpdateWhenEverEnabled) {
    Probe* p = probe("a");
    p->setEnabled(false);
    frames(3);
    EXPECT_EQ(trace().count("a.start"), 0);
    // Flipping the flag between frames runs no start; it comes once, in the next frame, ahead of
    // the update.
    p->setEnabled(true);
    p->setEnabled(false);
    p->setEnabled(true);
    frames(2);
    p->gameObject().setActive(false);
    // Coming back from inactive brings no second start: the three updates are two frames before
    // this and one after.
    p->gameObject().setActive(true);
    frames(1);
    EXPECT_EQ(trace().count("a.start"), 1);
    EXPECT_EQ(trace().str({"start", "update"}), "a.start a.update a.update a.update");
}

TEST_F(CoreTest, DeactivatedInItsOwnCreationGetsNoEnable) {
    script()["a.awake"] = [](Probe& p) { p.gameObject().setActive(false); };
    GameObject* o = world.createObject("a");
    // No batch is open, so awake runs inside this call and switches the object off before onEnable
    // is due; the frame below then adds no start either.
    Probe* first = o->addComponent<Probe>();
    frames(1);
    EXPECT_EQ(trace().str(), "a.awake");
    EXPECT_FALSE(first->isActiveAndEnabled());
}

TEST_F(CoreTest, ComponentAddedInAwakeIsCreatedAfterTheOneThatAddsIt) {
    // The batch holds two probes on one object; the first adds a third while it wakes. The second
    // must not be enabled before the first has finished waking, and each wakes before it enables.
    script()["first.awake"] = [](Probe& p) {
        // The third probe's awake and onEnable both run inside this call, which is why they are
        // traced before "added".
        auto* third = p.gameObject().addComponent<Probe>();
        third->label = "third";
        trace().add("added");
    };
    // The open batch holds awake back until endCreation, so the labels are set in time for the
    // "first.awake" script to match.
    world.beginCreation();
    GameObject* o = world.createObject("o");
    o->addComponent<Probe>()->label = "first";
    o->addComponent<Probe>()->label = "second";
    world.endCreation();
    // The third probe wakes unlabelled, inside addComponent.
    EXPECT_EQ(trace().str(),
              "first.awake o.awake o.onEnable added first.onEnable second.awake second.onEnable");
}

TEST_F(CoreTest, DeactivatingALiveObjectDuringABatchDisablesItAtOnce) {
    Probe* live = probe("live");
    frames(1);
    world.beginCreation();
    live->gameObject().setActive(false);
    // Checked while the batch is still open: creation is held back, disabling is not.
    EXPECT_EQ(trace().count("live.onDisable"), 1);
    EXPECT_FALSE(live->isActiveAndEnabled());
    GameObject* fresh = world.createObject("fresh");
    fresh->addComponent<Probe>();
    world.endCreation();
    frames(1);
    // Only the frame before the batch counts.
    EXPECT_EQ(live->updates, 1);
    EXPECT_EQ(trace().str({"awake", "onEnable", "start"}), "live.awake live.onEnable live.start fresh.awake fresh.onEnable fresh.start");
}

}  // namespace
}  // namespace mt::test
