#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event.h"

namespace mt {
namespace {

// Like the game's static events: one per program, handlers from many objects.
Event<> gPanelsClosed;
Event<int> gScore;

class Events : public ::testing::Test {
protected:
    void TearDown() override {
        gPanelsClosed.clear();
        gScore.clear();
    }
    std::vector<std::string> calls;
};

TEST_F(Events, HandlersRunInSubscriptionOrder) {
    gPanelsClosed.raise();  // nobody listening: nothing happens
    for (const char* n : {"c", "a", "b"}) gPanelsClosed.subscribe([this, n] { calls.push_back(n); });
    gScore.subscribe([this](int v) { calls.push_back("score " + std::to_string(v)); });
    gPanelsClosed.raise();
    gScore.raise(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "a", "b", "score 7"}));
}

TEST_F(Events, UnsubscribedHandlersNoLongerRun) {
    auto a = gPanelsClosed.subscribe([this] { calls.push_back("a"); });
    gPanelsClosed.subscribe([this] { calls.push_back("b"); });
    auto c = gPanelsClosed.subscribe([this] { calls.push_back("c"); });
    gPanelsClosed.unsubscribe(a);
    gPanelsClosed.unsubscribe(a);  // twice is harmless
    gPanelsClosed.raise();
    gPanelsClosed.unsubscribe(c);
    gPanelsClosed.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "c", "b"}));
    EXPECT_EQ(gPanelsClosed.size(), 1u);
}

TEST_F(Events, UnsubscribingDuringARaise) {
    // A handler that removes itself and a later one: the later one is skipped at once; the
    // handlers after it still run, and a handler added meanwhile waits for the next raise.
    Subscription self = 0, later = 0;
    self = gPanelsClosed.subscribe([&] {
        calls.push_back("self");
        gPanelsClosed.unsubscribe(self);
        gPanelsClosed.unsubscribe(later);
        gPanelsClosed.subscribe([&] { calls.push_back("added"); });
    });
    later = gPanelsClosed.subscribe([&] { calls.push_back("later"); });
    gPanelsClosed.subscribe([&] { calls.push_back("last"); });
    gPanelsClosed.raise();
    calls.push_back("|");
    gPanelsClosed.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "last", "|", "last", "added"}));
}

TEST_F(Events, RaisingFromInsideAHandler) {
    gScore.subscribe([&](int v) {
        calls.push_back("outer " + std::to_string(v));
        if (v > 0) gScore.raise(v - 1);
    });
    auto second = gScore.subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });
    gScore.subscribe([&](int v) {
        if (v == 0) gScore.unsubscribe(second);
    });
    gScore.raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer 1", "outer 0", "second 0"}));
    EXPECT_EQ(gScore.size(), 2u);
}

}  // namespace
}  // namespace mt
