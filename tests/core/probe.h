// A behaviour that writes every lifecycle call it receives into one shared trace, and can be given
// a script of actions to run at chosen calls ("a.update" → destroy b, start a routine …).
#pragma once

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/core.h"

namespace mt::test {

class Probe;

// "label.call" words in the order they happened.
struct Trace {
    std::vector<std::string> words;
    void add(std::string w) { words.push_back(std::move(w)); }
    void clear() { words.clear(); }
    // The words joined by spaces, keeping only those whose call is listed (all when empty) and the
    // words that name no call.
    std::string str(std::vector<std::string_view> calls = {}) const;
    int count(std::string_view word) const;
};

Trace& trace();
// Actions keyed by "label.call"; each runs every time that call is made.
std::map<std::string, std::function<void(Probe&)>, std::less<>>& script();

class Probe : public Component {
public:
    // Names the probe in the trace; the object's name when empty.
    std::string label;
    int updates = 0, lateUpdates = 0, fixedUpdates = 0;

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override {
        ++updates;
        note("update");
    }
    void lateUpdate() override {
        ++lateUpdates;
        note("lateUpdate");
    }
    void fixedUpdate() override {
        ++fixedUpdates;
        note("fixedUpdate");
    }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

    std::string name() const { return label.empty() ? gameObject().name() : label; }
    void note(std::string_view call);
};

// Every test starts from an empty trace and script.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        trace().clear();
        script().clear();
        world.log().setEcho(false);
    }
    void TearDown() override { script().clear(); }

    // An object with one probe.
    Probe* probe(const std::string& name, Transform* parent = nullptr) {
        return world.createObject(name, parent)->addComponent<Probe>();
    }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) world.frame(dt);
    }

    World world;
};

}  // namespace mt::test
