// The host service: calls through a backend, answers queued from any thread and delivered at the
// start of the next frame on the main thread, and the record of both.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/platform/host_backends.h"
#include "engine/platform/host_service.h"
#include "tests/host/host_printers.h"

using namespace mt;
using ::testing::ElementsAre;

namespace {

// Notes every answer it receives and, in the same list, its own per-frame updates.
struct Receiver : Component {
    std::vector<std::string> seen;
    // One entry for each answer but none for an update, so the indexes do not match those of seen:
    // a Ping followed by an update leaves two entries there and one here.
    std::vector<std::thread::id> threads;
    void Take(std::string v) { note("Take:" + v); }
    void Ping() { note("Ping"); }
    void update() override { seen.push_back("update"); }
    void note(std::string what) {
        seen.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    }
};

// Has operations of the same names, registered as ordinary operations only.
struct Bystander : Component {
    std::vector<std::string> seen;
    void Take(std::string v) { seen.push_back("Take:" + v); }
    void Ping() { seen.push_back("Ping"); }
    void Complete() { seen.push_back("Complete"); }
};

// Makes a host call when the host tells it to.
struct Asker : Component {
    // Runs while the service is delivering answers, so the call it makes is nested inside that
    // delivery.
    void Ask() { Host::call("PlayVideo", "level3"); }
};

// A bridge whose backend breaks in the worst way.
struct ThrowingBridge : HostBridge {
    // The exception must not reach the game: the test of call outcomes expects a plain false and a
    // record of the failed call.
    bool call(const HostCall&) override { throw std::runtime_error("backend broke"); }
};

class HostServiceTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, since the registry is global to the process. The tests then
    // add these components by their registered names.
    static void SetUpTestSuite() {
        Registry::global()
            .component<Receiver>("HostTestReceiver")
            .hostAnswer("Take", &Receiver::Take)
            .hostAnswer("Ping", &Receiver::Ping);
        Registry::global().component<Asker>("HostTestAsker").hostAnswer("Ask", &Asker::Ask);
        // The same names as ordinary operations, and one the host must never reach.
        Registry::global()
            .component<Bystander>("HostTestBystander")
            .op("Take", &Bystander::Take)
            .op("Ping", &Bystander::Ping)
            .op("Complete", &Bystander::Complete);
    }
    void SetUp() override { world.log().setEcho(false); }

    // Sets host, which is null until then, so a test must call this before it posts an answer or
    // reads the record.
    HostService& useRecording() {
        host = &world.addService<HostService>(std::make_unique<RecordingHostBridge>());
        return *host;
    }
    // The object's name is also the address that an answer is posted to.
    Receiver* receiver(const std::string& name) {
        return static_cast<Receiver*>(world.createObject(name)->addComponent("HostTestReceiver"));
    }
    void frame() { world.frame(1.0f / 60); }

    World world;
    // Declared after world because it is built from it; members are destroyed in reverse order, so
    // it also goes first.
    CurrentWorld current{world};
    HostService* host = nullptr;
};

TEST_F(HostServiceTest, AnswersFromAnotherThreadArriveAtTheStartOfTheNextFrameOnTheMainThread) {
    useRecording();
    Receiver* r = receiver("ZR_RewardManager");
    frame();
    // Discards the update of the first frame, so that the counts below start from zero.
    r->seen.clear();

    std::thread host_thread([&] {
        for (int i = 0; i < 50; ++i) host->inbox().post({"ZR_RewardManager", "Take", std::to_string(i)});
    });
    // Joining first guarantees that all 50 answers are queued before the frame runs. The empty
    // list then shows that posting alone delivers nothing.
    host_thread.join();
    EXPECT_TRUE(r->seen.empty());

    frame();
    // The 50 answers plus one update. The size is asserted first because the loop indexes the
    // vector.
    ASSERT_EQ(r->seen.size(), 51u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(r->seen[i], "Take:" + std::to_string(i));
    EXPECT_EQ(r->seen.back(), "update");  // delivered before the frame's updates
    for (auto id : r->threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(host->callbacks().size(), 50u);
}

TEST_F(HostServiceTest, AnOperationWithoutParameterIgnoresTheValue) {
    useRecording();
    Receiver* r = receiver("LevelController");
    // Ping takes no parameter, so the value is dropped and the handler still runs.
    host->inbox().post({"LevelController", "Ping", "whatever the host sent"});
    frame();
    EXPECT_THAT(r->seen, ElementsAre("Ping", "update"));
}

TEST_F(HostServiceTest, AnAnswerForAMissingObjectIsLoggedOnceAndTheOthersStillArrive) {
    useRecording();
    Receiver* r = receiver("ZR_PolicyManager");
    // The answer that cannot be delivered is queued first, so a delivery loop that gave up on it
    // would lose the second one.
    host->inbox().post({"ZR_NoSuchObject", "setPolicy", "-1"});
    host->inbox().post({"ZR_PolicyManager", "Take", "1"});
    frame();
    EXPECT_THAT(world.log().lines(), ElementsAre("Host callback setPolicy for missing object ZR_NoSuchObject"));
    EXPECT_THAT(r->seen, ElementsAre("Take:1", "update"));
    // The record holds both answers, including the one that found no object.
    EXPECT_THAT(host->callbacks(), ElementsAre(HostCallback{"ZR_NoSuchObject", "setPolicy", "-1"},
                                               HostCallback{"ZR_PolicyManager", "Take", "1"}));
}

TEST_F(HostServiceTest, AnAnswerReachesOnlyTheComponentsThatRegisteredItAsAnAnswer) {
    useRecording();
    Receiver* r = receiver("GameManager");
    // Sits on the same object as the receiver and has an operation of the same name, so matching
    // on object and name alone would reach both components.
    auto* b = static_cast<Bystander*>(world.find("GameManager")->addComponent("HostTestBystander"));
    auto* alone = static_cast<Bystander*>(world.createObject("Alone")->addComponent("HostTestBystander"));
    frame();
    r->seen.clear();

    // Take runs on the receiver and logs nothing, although the bystander beside it is passed over.
    // Complete and the Ping for Alone find no component that registered them as answers, so each
    // is refused with a line.
    host->inbox().post({"GameManager", "Take", "1"});
    host->inbox().post({"GameManager", "Complete", ""});
    host->inbox().post({"Alone", "Ping", ""});
    frame();
    EXPECT_THAT(r->seen, ElementsAre("Take:1", "update"));
    EXPECT_TRUE(b->seen.empty());
    EXPECT_TRUE(alone->seen.empty());
    EXPECT_THAT(world.log().lines(), ElementsAre("Host answer GameManager.Complete refused: not a host answer",
                                                 "Host answer Alone.Ping refused: not a host answer"));
    // Scenes and code still reach the ordinary operations by name.
    EXPECT_EQ(world.find("GameManager")->sendMessage("Complete"), 1);
    // A single entry, from sendMessage; the host's earlier attempt left none.
    EXPECT_THAT(b->seen, ElementsAre("Complete"));
}

TEST_F(HostServiceTest, AnAnswerGivenDuringDeliveryWaitsForTheFrameAfter) {
    auto& recording = *useRecording().bridgeAs<RecordingHostBridge>();
    // A scripted host answering every "PlayVideo" at once, the way the stand-in host will.
    recording.setResponder([](const HostCall& c, HostInbox& inbox) {
        // Posts from inside the call itself, so when a handler makes the call, the inbox grows
        // while the frame is still delivering from it.
        if (c.method == "PlayVideo") inbox.post({"Selection", "Take", c.args.at(0)});
    });
    Receiver* r = receiver("Selection");
    host->inbox().post({"Selection", "Ping", ""});
    frame();
    r->seen.clear();

    // The handler of one answer makes a call whose answer is posted while the frame delivers.
    world.find("Selection")->addComponent("HostTestAsker");
    // Ask makes the PlayVideo call during this frame's delivery, and the responder posts Take with
    // level3 straight away. The first frame therefore shows only its update, and the second
    // delivers Take:level3 ahead of its own. A handler that keeps asking gets one round per frame
    // instead of holding up a single frame.
    host->inbox().post({"Selection", "Ask", ""});
    frame();
    EXPECT_THAT(r->seen, ElementsAre("update"));
    frame();
    EXPECT_THAT(r->seen, ElementsAre("update", "Take:level3", "update"));
}

TEST_F(HostServiceTest, CallsAreRecordedInOrderWithTheirArgumentsAndOutcome) {
    struct Case {
        const char* backend;
        bool ok;
    };
    for (Case c : {Case{"recording", true}, Case{"none", false}, Case{"throwing", false}}) {
        SCOPED_TRACE(c.backend);
        World w;
        w.log().setEcho(false);
        // Host::call names no service, so the world of this case has to be the current one for the
        // calls to land in s.
        CurrentWorld cw(w);
        // Stays null for the "none" case, where the service must accept having no bridge and
        // report every call as failed.
        std::unique_ptr<HostBridge> bridge;
        // Compared through std::string, since comparing two char pointers would test addresses and
        // not text.
        if (c.backend == std::string("recording")) bridge = std::make_unique<RecordingHostBridge>();
        if (c.backend == std::string("throwing")) bridge = std::make_unique<ThrowingBridge>();
        auto& s = w.addService<HostService>(std::move(bridge));

        EXPECT_EQ(Host::call("ShowAD"), c.ok);
        EXPECT_EQ(Host::call("PlayVideo", "level2"), c.ok);
        EXPECT_EQ(Host::call("Pair", "a", "b"), c.ok);
        EXPECT_EQ(Host::call("SetPolicy", "ZR_PolicyManager", "setPolicy", "1"), c.ok);
        // Failed calls are recorded too, so the count is four for all three backends and only ok
        // differs.
        ASSERT_EQ(s.calls().size(), 4u);
        EXPECT_EQ(s.calls()[0].call, (HostCall{"ShowAD", {}}));
        EXPECT_EQ(s.calls()[1].call, (HostCall{"PlayVideo", {"level2"}}));
        EXPECT_EQ(s.calls()[2].call, (HostCall{"Pair", {"a", "b"}}));
        EXPECT_EQ(s.calls()[3].call, (HostCall{"SetPolicy", {"ZR_PolicyManager", "setPolicy", "1"}}));
        for (auto& rec : s.calls()) EXPECT_EQ(rec.ok, c.ok);
        // The bridge reports failures to its caller; the game's log is the game's to write.
        EXPECT_TRUE(w.log().lines().empty());
    }
}

// The fixture's world is current but useRecording was not called, so there is no service to find
// and the result must be false, not a crash.
TEST_F(HostServiceTest, WithoutAHostServiceEveryCallFails) {
    EXPECT_FALSE(Host::call("ShowAD"));
    EXPECT_FALSE(Host::call("ShowVideo", "ZR_RewardManager", "RewardCallBack", ""));
}

TEST_F(HostServiceTest, TheRecordingBackendAnswersNothingByItself) {
    auto& recording = *useRecording().bridgeAs<RecordingHostBridge>();
    receiver("ZR_RewardManager");
    EXPECT_TRUE(Host::call("ShowVideo", "ZR_RewardManager", "RewardCallBack", ""));
    frame();
    // A second frame, because an answer posted during the first would not be delivered until this
    // one.
    frame();
    EXPECT_THAT(recording.calls(), ElementsAre(HostCall{"ShowVideo", {"ZR_RewardManager", "RewardCallBack", ""}}));
    EXPECT_TRUE(host->callbacks().empty());
}

}  // namespace
