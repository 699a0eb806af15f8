// The placement facade: which host call each placement makes, what it logs without a host, the
// general calls with their arguments and the counted placement.
#include <gmock/gmock.h>

#include "host/zr_ad_manager.h"
#include "tests/host/host_fixture.h"

using namespace mt;
using namespace mt::test;
using ::testing::ElementsAre;

namespace {

// One facade operation seen from three sides: the name a scene control sends, the function game
// code calls, and the host methods both must lead to, in order.
struct Placement {
    const char* operation;
    void (*run)();
    std::vector<std::string> methods;
};

// Serves both the test with a host and the one without. Most operations share their name with the
// host method, but ShowTestTable reaches ShowTestChaPing and ShowOV makes two calls. ShowOV needs
// the cast because it is overloaded: a counted version takes a key and a click number.
const Placement kPlacements[] = {
    {"ShowADOnPlay", &ZRADManager::ShowADOnPlay, {"ShowADOnPlay"}},
    {"ShowADOnAnyWhere", &ZRADManager::ShowADOnAnyWhere, {"ShowADOnAnyWhere"}},
    {"ShowADOnStart", &ZRADManager::ShowADOnStart, {"ShowADOnStart"}},
    {"ShowADOnSetting", &ZRADManager::ShowADOnSetting, {"ShowADOnSetting"}},
    {"ShowADOnFinish", &ZRADManager::ShowADOnFinish, {"ShowADOnFinish"}},
    {"ShowADOnPause", &ZRADManager::ShowADOnPause, {"ShowADOnPause"}},
    {"ShowADOnBack", &ZRADManager::ShowADOnBack, {"ShowADOnBack"}},
    {"ShowTestNative", &ZRADManager::ShowTestNative, {"ShowTestNative"}},
    {"ShowTestTable", &ZRADManager::ShowTestTable, {"ShowTestChaPing"}},
    {"ShowOPPO", &ZRADManager::ShowOPPO, {"ShowOPPO"}},
    {"ShowVIVO", &ZRADManager::ShowVIVO, {"ShowVIVO"}},
    {"ShowOV", static_cast<void (*)()>(&ZRADManager::ShowOV), {"ShowOPPO", "ShowVIVO"}},
    {"Show233", &ZRADManager::Show233, {"Show233"}},
    {"ShowSanXing", &ZRADManager::ShowSanXing, {"ShowSanXing"}},
    {"UnityExit", &ZRADManager::UnityExit, {"UnityExit"}},
};

// Installs nothing itself; each test chooses withHost or withoutHost first, and that choice
// decides whether a placement becomes a recorded call or a log line.
class ZRADManagerTest : public HostFixture {};

TEST_F(ZRADManagerTest, EachPlacementCallsItsHostMethodDirectlyAndFromASceneControl) {
    withHost();
    // A scene control reaches the same placement by name through the manager's object.
    GameObject* manager = world.createObject("ZR_ADManager");
    // The component is added by its type name, as a string. The test stops here on null, because
    // the loop below sends its messages to this object.
    ASSERT_NE(manager->addComponent("ZRADManager"), nullptr);
    takeLog();  // this world has no resources: the manager says its button lists are empty
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.operation);
        std::vector<HostCall> expected;
        // Placements carry no arguments, so each expected call has an empty list.
        for (const std::string& m : p.methods) expected.push_back({m, {}});
        p.run();
        EXPECT_EQ(takeCalls(), expected);
        // The return value counts the receivers: exactly one component took the message.
        EXPECT_EQ(manager->sendMessage(p.operation), 1);
        EXPECT_EQ(takeCalls(), expected);
    }
    EXPECT_TRUE(takeLog().empty());
}

// One line is logged for each host method, not for each operation, so ShowOV logs two: ShowOPPO,
// then ShowVIVO.
TEST_F(ZRADManagerTest, WithoutAHostEveryPlacementLogsItsLineAndReturns) {
    withoutHost();
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.operation);
        std::vector<std::string> expected;
        for (const std::string& m : p.methods) expected.push_back("接口：" + m + "()没有实现");
        p.run();
        EXPECT_EQ(takeLog(), expected);
    }
}

// The first argument names the host method and up to three more are passed on to it unchanged. No
// table of known names is involved: "Policy" and "A1" go through as they are.
TEST_F(ZRADManagerTest, GeneralCallsPassTheirArgumentsInOrderAndNameThemWhenTheyFail) {
    withHost();
    ZRADManager::ShowAD("Policy");
    ZRADManager::ShowAD("A1", "ZR_Obj");
    ZRADManager::ShowAD("A2", "ZR_Obj", "Method");
    ZRADManager::ShowAD("SetPolicy", "ZR_PolicyManager", "setPolicy", "1");
    EXPECT_THAT(takeCalls(), ElementsAre(HostCall{"Policy", {}}, HostCall{"A1", {"ZR_Obj"}},
                                         HostCall{"A2", {"ZR_Obj", "Method"}},
                                         HostCall{"SetPolicy", {"ZR_PolicyManager", "setPolicy", "1"}}));
    // A scene control can name any placement.
    GameObject* manager = world.createObject("ZR_ADManager");
    manager->addComponent("ZRADManager");
    // A message with one string reaches the one-argument form, so the string is taken as the host
    // method's name.
    manager->sendMessage("ShowAD", std::string("ShowOPPO"));
    EXPECT_THAT(takeCalls(), ElementsAre(HostCall{"ShowOPPO", {}}));
}

// The object exists and both methods can be reached by sendMessage, yet an answer from the host
// may not call them. Being callable from a scene doesn't make a method a host answer; each attempt
// is logged and makes no call.
TEST_F(ZRADManagerTest, TheHostCannotMakeTheGameCallAMethodOfItsChoosing) {
    withHost();
    world.createObject("ZR_ADManager")->addComponent("ZRADManager");
    answer({"ZR_ADManager", "ShowAD", "AnyJavaMethod"});
    answer({"ZR_ADManager", "ShowOPPO", ""});
    // Answers are handled during a frame, so nothing could be checked before this one.
    frame();
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_THAT(takeLog(), ElementsAre("Host answer ZR_ADManager.ShowAD refused: not a host answer",
                                       "Host answer ZR_ADManager.ShowOPPO refused: not a host answer"));
}

// The number of arguments selects the parameter list in the line, and their values don't appear:
// "A1" with one argument logs "(String GameObjectName)" whatever that argument was.
TEST_F(ZRADManagerTest, GeneralCallsWithoutAHostLogTheirForm) {
    withoutHost();
    ZRADManager::ShowAD("Policy");
    ZRADManager::ShowAD("A1", "ZR_Obj");
    ZRADManager::ShowAD("A2", "ZR_Obj", "Method");
    ZRADManager::ShowAD("SetPolicy", "ZR_PolicyManager", "setPolicy", "1");
    EXPECT_THAT(takeLog(), ElementsAre("接口：Policy()没有实现", "接口：A1(String GameObjectName)没有实现",
                                       "接口：A2(String GameObjectName,String Method)没有实现",
                                       "接口：SetPolicy(String GameObjectName,String Method,String CallbackValue)没有实现"));
}

// The count is kept in Prefs under the caller's key. A call that finds it below clickNum adds one
// and shows nothing; otherwise the call shows both ads and sets it back to 0.
TEST_F(ZRADManagerTest, CountedPlacementShowsBothAdsOnEveryClickNumPlusFirstCall) {
    withHost();
    struct Case {
        int clickNum;
        int storedBefore;           // a count left from an earlier run
        std::vector<int> shows;     // whether call i shows the ads
        std::vector<int> storedAfter;
    };
    // With clickNum 2 the stored count goes 1, 2, then the third call finds 2, shows and stores 0.
    // A count of 2 left from before makes the very first call show. Negative values act like 0:
    // every call shows and the count stays 0.
    const Case cases[] = {
        {2, 0, {0, 0, 1, 0, 0, 1}, {1, 2, 0, 1, 2, 0}},
        {0, 0, {1, 1, 1}, {0, 0, 0}},
        {-1, 0, {1, 1, 1}, {0, 0, 0}},
        {-5, 0, {1, 1}, {0, 0}},
        {2, 2, {1, 0, 0, 1}, {0, 1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("clickNum " + std::to_string(c.clickNum) + ", stored " + std::to_string(c.storedBefore));
        // A key for each case keeps the counts apart: "OVCount2_0" and "OVCount2_2" share a
        // clickNum but not a counter.
        const std::string key = "OVCount" + std::to_string(c.clickNum) + "_" + std::to_string(c.storedBefore);
        // Rows that start from 0 leave the key unset, so they also cover a key that was never
        // stored.
        if (c.storedBefore) Prefs::setInt(key, c.storedBefore);
        for (std::size_t i = 0; i < c.shows.size(); ++i) {
            SCOPED_TRACE("call " + std::to_string(i + 1));
            ZRADManager::ShowOV(key, c.clickNum);
            std::vector<HostCall> expected;
            if (c.shows[i]) expected = {{"ShowOPPO", {}}, {"ShowVIVO", {}}};
            EXPECT_EQ(takeCalls(), expected);
            // Checked after every call, so a count that goes wrong is caught at the step where it
            // happens and not only at the next show.
            EXPECT_EQ(Prefs::getInt(key), c.storedAfter[i]);
        }
    }
}

}  // namespace
