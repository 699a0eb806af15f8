// Lists gathered from a hierarchy (the bodies of the bike and the rider, every physics step) are
// kept until the hierarchy changes: every change of what hangs under what, and of which components
// an object holds, must be counted, and a mere move must not.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "tests/core/probe.h"

namespace mt::test {
namespace {

// Each case reads the edit counter before and after one change. A change that left the counter
// alone would let a kept list go on holding objects or components that are gone.
TEST(HierarchyEdits, EveryChangeOfTheHierarchyIsCountedAndAMoveIsNot) {
    World world;
    CurrentWorld cw(world);
    GameObject* bike = world.createObject("bike");
    GameObject* rider = world.createObject("rider", &bike->transform());
    GameObject* limb = world.createObject("limb", &rider->transform());
    Probe* probe = limb->addComponent<Probe>();
    // Runs the probe's start before the table, so the table's own frame case has nothing new to
    // begin and nothing to destroy.
    world.frame(0.02f);

    // The cases run in order on the same objects, each from the state the last one left. Marking
    // the probe and carrying out its destruction are two cases in a row, so the frame between them
    // must stay where it is.
    const struct {
        const char* what;
        std::function<void()> edit;
        bool counted;
    } cases[] = {
        {"a move", [&] { rider->transform().setPosition({1, 2, 3}); }, false},
        {"a local rotation", [&] { limb->transform().setLocalRotation(euler(0, 30, 0)); }, false},
        {"a frame with nothing made or ended", [&] { world.frame(0.02f); }, false},
        {"the rider thrown off (parent cleared)", [&] { rider->transform().setParent(nullptr, true); }, true},
        {"the rider seated again", [&] { rider->transform().setParent(&bike->transform(), false); }, true},
        {"an object made under another", [&] { world.createObject("glove", &limb->transform()); }, true},
        {"a component attached", [&] { limb->addComponent<Probe>(); }, true},
        {"a component marked for destruction", [&] { world.destroy(probe); }, true},
        {"its destruction carried out", [&] { world.frame(0.02f); }, true},
        {"an object marked for destruction", [&] { world.destroy(limb); }, true},
        {"an object destroyed at once", [&] { world.destroyImmediate(world.createObject("spark", &bike->transform())); }, true},
    };
    for (const auto& c : cases) {
        const std::uint64_t before = GameObject::hierarchyEdits();
        c.edit();
        // Only whether the counter moved is compared, not by how much, so one edit may count
        // several times.
        EXPECT_EQ(GameObject::hierarchyEdits() != before, c.counted) << c.what;
    }
}

TEST(HierarchyEdits, AWalkInPlaceFindsWhatTheListFinds) {
    World world;
    CurrentWorld cw(world);
    GameObject* root = world.createObject("root");
    GameObject* a = world.createObject("a", &root->transform());
    GameObject* b = world.createObject("b", &a->transform());
    GameObject* off = world.createObject("off", &root->transform());
    root->addComponent<Probe>();
    b->addComponent<Probe>();
    b->addComponent<Probe>();
    off->addComponent<Probe>();
    // Switched off after its probe was added, so only the walk that includes inactive objects may
    // reach it.
    off->setActive(false);
    for (bool includeInactive : {false, true}) {
        std::vector<Probe*> walked;
        root->forEachComponentInChildren<Probe>(includeInactive, [&](Probe* p) { walked.push_back(p); });
        // Comparing the vectors checks the order of the visits as well as the probes found.
        EXPECT_EQ(walked, root->getComponentsInChildren<Probe>(includeInactive)) << includeInactive;
        // The root holds one probe and b holds two, which makes 3; the inactive object adds the
        // fourth.
        EXPECT_EQ(walked.size(), includeInactive ? 4u : 3u);
    }
}

}  // namespace
}  // namespace mt::test
