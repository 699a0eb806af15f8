// The button-driven triggers: the click decision over the nine lists, the key-combination edits,
// the hooks on every control of a scene, the refresh, and the companions.
#include <gmock/gmock.h>

#include "engine/input/input_service.h"
#include "engine/input/key.h"
#include "engine/ui/ui.h"
#include "host/show_ad_manager.h"
#include "host/zr_ad_manager.h"
#include "tests/host/host_fixture.h"

using namespace mt;
using namespace mt::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drives the click decision from both ends: a test feeds keys, touches or direct clicks, then
// reads what came out as host calls, tips and log lines. The button lists and the tip event are
// static and outlive a test, so SetUp starts each one with empty lists and its own subscription.
// Names are sorted by list index, and control() and manager() build the smallest scene the hooks
// can be tried on.
class ShowADManagerTest : public HostFixture {
protected:
    static void SetUpTestSuite() {
        registerUiTypes();
        registerHostTypes();
    }
    void SetUp() override {
        HostFixture::SetUp();
        // Both managers keep their list in a static, so what an earlier test left there would
        // otherwise decide this test's clicks.
        ZRADManager::_ADList.reset();
        ShowADManager::_ADList = std::make_shared<ADList>();
        // The lambda captures this while tipShown is static, so the handle is kept for TearDown; a
        // subscription left behind would push into a destroyed fixture.
        tips_ = ShowADManager::tipShown.subscribe([this](const std::string& t) { tips.push_back(t); });
        withHost();
    }
    void TearDown() override { ShowADManager::tipShown.unsubscribe(tips_); }

    // Index by meaning, as the decision table below shows: 0 OPPO and VIVO, 1 OPPO, 2 VIVO, 3 test
    // native, 4 test table, 5 gameplay, 6 rewarded, 7 no ad, 8 refresh. The reference points into
    // the current ADList, so don't hold it after _ADList is replaced.
    BtnList& list(int i) { return ShowADManager::_ADList->按钮列表[i]; }
    // Drops the arguments and keeps the order of the calls. Taking them also empties the record,
    // so each check sees just what happened since the one before it.
    std::vector<std::string> methods() {
        std::vector<std::string> out;
        for (const HostCall& c : takeCalls()) out.push_back(c.method);
        return out;
    }
    // Holds keys from the next frame on.
    void hold(std::initializer_list<const char*> keys, bool down = true) {
        // The result of keyFromName is dereferenced unchecked, so the names passed in must be
        // known keys. A key stays down until it is fed again with down set to false.
        for (const char* k : keys) input.feedKey(*keyFromName(k), down);
        frame();
    }
    GameObject* canvas() {
        GameObject* c = world.createObject("Canvas");
        c->addComponent<Canvas>();
        return c;
    }
    template <class W>
    W* control(GameObject* parent, const char* name) {
        GameObject* o = world.createObject(name, &parent->transform());
        auto* rect = o->addComponent<RectTransform>();
        rect->sizeDelta = {200, 80};
        // Successive controls land at y 300, 200, 100 and so on. At a height of 80 that leaves a
        // gap of 20, so a touch at one control's centre can't land on its neighbour.
        rect->anchoredPosition = {0, 300 - 100.0f * controls_++};  // one below the other
        o->addComponent<Image>();
        return o->addComponent<W>();
    }
    ShowADManager* manager() {
        GameObject* o = world.createObject("ZR_ADManager");
        o->addComponent<ZRADManager>();
        return o->addComponent<ShowADManager>();
    }

    // These initializers run while the fixture is constructed, after the HostFixture base and
    // before SetUp. The InputService must already be in the world by then, because its pointer is
    // dereferenced here.
    EventSystem& events = world.addService<EventSystem>(world);
    InputService& input = *world.service<InputService>();
    std::vector<std::string> tips;

private:
    Subscription tips_ = 0;
    int controls_ = 0;
};

// One row: the list indices the clicked name is put into, and the host methods expected from a
// single click, in order.
struct Decision {
    const char* what;
    std::vector<int> lists;
    std::vector<std::string> calls;
};

TEST_F(ShowADManagerTest, TheListsOfAClickedNameDecideItsPlacements) {
    // Lists 0 to 4 add their own calls first; 5, 6 and 7 then settle what becomes of the closing
    // ShowADOnAnyWhere. For {0, 5}, list 0 gives ShowOPPO and ShowVIVO, and list 5 puts
    // ShowADOnPlay in place of the closing call. For {1, 6}, ShowOPPO stays and the closing call
    // is dropped.
    const Decision cases[] = {
        {"in no list", {}, {"ShowADOnAnyWhere"}},
        {"OPPO and VIVO", {0}, {"ShowOPPO", "ShowVIVO", "ShowADOnAnyWhere"}},
        {"OPPO", {1}, {"ShowOPPO", "ShowADOnAnyWhere"}},
        {"VIVO", {2}, {"ShowVIVO", "ShowADOnAnyWhere"}},
        {"test native", {3}, {"ShowTestNative", "ShowADOnAnyWhere"}},
        {"test table", {4}, {"ShowTestChaPing", "ShowADOnAnyWhere"}},
        {"gameplay", {5}, {"ShowADOnPlay"}},
        {"rewarded", {6}, {}},
        {"no ad", {7}, {}},
        {"refresh", {8}, {"ShowADOnAnyWhere"}},
        {"OPPO and VIVO, gameplay", {0, 5}, {"ShowOPPO", "ShowVIVO", "ShowADOnPlay"}},
        {"gameplay and no ad: gameplay wins", {7, 5}, {"ShowADOnPlay"}},
        {"OPPO, rewarded", {1, 6}, {"ShowOPPO"}},
    };
    for (const Decision& d : cases) {
        SCOPED_TRACE(d.what);
        // Each row needs empty lists, or "Play" would still be listed from the rows before it.
        ShowADManager::_ADList = std::make_shared<ADList>();
        for (int i : d.lists) list(i).Add("Play");
        ShowADManager::ClickEvent("Play");
        EXPECT_EQ(methods(), d.calls);
    }
}

// A name in two lists passes one tip per list, in list order. A name in none passes the single tip
// of the general placement.
TEST_F(ShowADManagerTest, EveryDecisionPassesItsTip) {
    list(0).Add("Play");
    list(6).Add("Play");
    ShowADManager::ClickEvent("Play");
    ShowADManager::ClickEvent("Home");
    EXPECT_THAT(tips, ElementsAre("按钮 \"Play\" 是 OV都弹广告按钮 。", "按钮 \"Play\" 是 激励广告的按钮 。",
                                  "按钮 \"Home\" 是 点哪都弹的按钮 。"));
}

TEST_F(ShowADManagerTest, KeyCombinationsEditTheListsAndTheSameClickFollowsTheEdit) {
    list(1).Add("Next");
    list(7).Add("Next");
    // T + D takes the clicked name out of every list that holds it, with one tip per removal. The
    // decision comes after the edit, so only the general placement is left.
    hold({"t", "d"});
    ShowADManager::ClickEvent("Next");
    EXPECT_FALSE(list(1).Contains("Next"));
    EXPECT_FALSE(list(7).Contains("Next"));
    EXPECT_THAT(methods(), ElementsAre("ShowADOnAnyWhere"));
    EXPECT_THAT(tips, ElementsAre("按钮\"Next\"从列表 OPPO广告的按钮 移除。", "按钮\"Next\"从列表 不接广告的按钮 移除。",
                                  "按钮 \"Next\" 是 点哪都弹的按钮 。"));
    // D belongs to H + D as well. Left down, it would complete that pair as soon as H is pressed
    // further on.
    hold({"t", "d"}, false);

    tips.clear();
    hold({"a", "n"});
    ShowADManager::ClickEvent("Home");
    ShowADManager::ClickEvent("Home");  // already listed: added once
    EXPECT_EQ(list(0).按钮列表, std::vector<std::string>{"Home"});
    // The second click changes no list but is still decided, so there are three calls for each of
    // the two clicks.
    EXPECT_THAT(methods(), ElementsAre("ShowOPPO", "ShowVIVO", "ShowADOnAnyWhere", "ShowOPPO", "ShowVIVO", "ShowADOnAnyWhere"));
    EXPECT_EQ(tips.front(), "按钮\"Home\"更换为 OV都弹广告按钮 。");
    hold({"a", "n"}, false);

    // One key of a pair is not enough; H + D puts a control among the ones without ads.
    hold({"h"});
    ShowADManager::ClickEvent("Reset");
    EXPECT_THAT(methods(), ElementsAre("ShowADOnAnyWhere"));
    // H is still down from the step before, so pressing D now completes the pair. The name goes
    // into list 7 and the same click already makes no placement.
    hold({"d"});
    ShowADManager::ClickEvent("Reset");
    EXPECT_TRUE(list(7).Contains("Reset"));
    EXPECT_THAT(methods(), IsEmpty());
}

TEST_F(ShowADManagerTest, TheManagerHooksEveryButtonAndToggleOfTheSceneActiveOrNot) {
    GameObject* c = canvas();
    Button* play = control<Button>(c, "Play");
    Button* hidden = control<Button>(c, "Hidden");
    hidden->gameObject().setActive(false);
    Toggle* music = control<Toggle>(c, "Music");
    manager();
    list(5).Add("Play");
    // The controls are collected during this frame, so they have to exist before it.
    frame();
    EXPECT_EQ(ShowADManager::_instance->_allButton.size(), 2u);
    EXPECT_EQ(ShowADManager::_instance->_allToggle.size(), 1u);

    // A player's tap on the button.
    input.feedTouch(0, TouchPhase::Began, play->getComponent<RectTransform>()->screenCenter());
    // Both phases are fed before one frame and at the same point, which makes a complete tap of
    // them.
    input.feedTouch(0, TouchPhase::Ended, play->getComponent<RectTransform>()->screenCenter());
    frame();
    EXPECT_THAT(methods(), ElementsAre("ShowADOnPlay"));
    // invokeClick goes round the touch input, which lets the test reach the hook on an inactive
    // button.
    hidden->invokeClick();
    EXPECT_THAT(methods(), ElementsAre("ShowADOnAnyWhere"));
    // A toggle reports every change, on and off.
    music->setIsOn(false);
    music->setIsOn(true);
    EXPECT_THAT(methods(), ElementsAre("ShowADOnAnyWhere", "ShowADOnAnyWhere"));
    EXPECT_THAT(takeLog(), ::testing::Contains("检测场景加载是否完成"));
}

// Clicking a name in list 8 makes the general placement at once and hooks newer controls a second
// later. Until then a control made after the scene loaded stays silent.
TEST_F(ShowADManagerTest, ARefreshControlHooksTheControlsMadeSinceTheSceneLoadedOneSecondLater) {
    GameObject* c = canvas();
    Button* refresh = control<Button>(c, "Refresh");
    manager();
    list(8).Add("Refresh");
    frame();
    Button* late = control<Button>(c, "Late");
    late->invokeClick();
    EXPECT_THAT(methods(), IsEmpty());

    refresh->invokeClick();
    EXPECT_THAT(methods(), ElementsAre("ShowADOnAnyWhere"));
    EXPECT_THAT(takeLog(), ::testing::Contains("更新列表"));
    // At 60 frames a second, 50 frames are about 0.83 s; the 15 further down bring the total to
    // 65, about 1.08 s, just past the delay.
    for (int i = 0; i < 50; ++i) frame();
    late->invokeClick();
    EXPECT_THAT(methods(), IsEmpty()) << "hooked before the second had passed";
    for (int i = 0; i < 15; ++i) frame();
    late->invokeClick();
    EXPECT_THAT(methods(), ElementsAre("ShowADOnAnyWhere"));
    // The refresh hooks each control once: the old one still makes one placement per click.
    refresh->invokeClick();
    EXPECT_THAT(methods(), ElementsAre("ShowADOnAnyWhere"));
}

TEST_F(ShowADManagerTest, ASecondManagerDestroysItsOwnObject) {
    ShowADManager* first = manager();
    manager();
    // The second manager's object is gone once this frame has run, so the count is taken after it.
    frame();
    EXPECT_EQ(ShowADManager::_instance.get(), first);
    int managers = 0;
    // The comparison adds 1 for each object that carries the component and 0 for the others.
    for (const auto& o : world.objects()) managers += o->getComponent<ShowADManager>() != nullptr;
    EXPECT_EQ(managers, 1);
    EXPECT_TRUE(first->gameObject().survivesSceneLoads());
}

TEST_F(ShowADManagerTest, TheSetUpStepNamesTheObjectAndAddsTheFacade) {
    GameObject* o = world.createObject("GameObject");
    o->transform().setPosition({3, 4, 5});
    // reset() is called by hand here. It renames the object, adds ZRADManager beside the component
    // and moves the object to the origin.
    o->addComponent<ShowADManager>()->reset();
    EXPECT_EQ(o->name(), "ZR_ADManager");
    EXPECT_NE(o->getComponent<ZRADManager>(), nullptr);
    EXPECT_EQ(o->transform().position(), Vec3(0, 0, 0));
    EXPECT_THAT(takeLog(), ::testing::Contains("按钮检测器已就绪"));
}

TEST_F(ShowADManagerTest, SceneWideHooksMakeTheirOnePlacementOnEveryControl) {
    GameObject* c = canvas();
    Button* a = control<Button>(c, "A");
    Toggle* t = control<Toggle>(c, "T");
    world.createObject("X")->addComponent<ShowADOnAnyWhere>();
    world.createObject("Y")->addComponent<ShowADOnPlay>();
    // Both components hook the controls that exist by this frame. "Later" is made after it and
    // therefore stays without a hook.
    frame();
    a->invokeClick();
    EXPECT_THAT(methods(), ElementsAre("ShowADOnAnyWhere", "ShowADOnPlay"));
    t->setIsOn(false);
    EXPECT_THAT(methods(), ElementsAre("ShowADOnAnyWhere", "ShowADOnPlay"));
    control<Button>(c, "Later")->invokeClick();
    EXPECT_THAT(methods(), IsEmpty());

    GameObject* finish = world.createObject("Finish");
    // The object is inactive before the component is added, so adding it makes no placement. Each
    // activation then makes one and the deactivation between them makes none, which gives two
    // calls.
    finish->setActive(false);
    finish->addComponent<ShowADOnFinish>();
    EXPECT_THAT(methods(), IsEmpty());
    finish->setActive(true);
    finish->setActive(false);
    finish->setActive(true);
    EXPECT_THAT(methods(), ElementsAre("ShowADOnFinish", "ShowADOnFinish"));
}

// The placement comes on every press number divisible by count + 1. With a count of 2, presses 1
// and 2 pass silently and 3 calls, then again 6 and 9; with 0 each press calls.
TEST_F(ShowADManagerTest, AClickADCallsTheHostOnEveryPressAfterItsCount) {
    struct Case {
        int count;
        ADClass type;
        std::vector<int> callingPresses;
    };
    for (const Case& k : {Case{0, ADClass::ShowADOnAnyWhere, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                          Case{2, ADClass::ShowTestTable, {3, 6, 9}}, Case{1, ADClass::ShowOV, {2, 4, 6, 8}}}) {
        SCOPED_TRACE(k.count);
        // A new component for each case starts its press count afresh.
        auto* click = world.createObject("Banner")->addComponent<ClickAD>();
        click->弹出广告的点击次数 = k.count;
        click->_adtype = k.type;
        std::vector<int> calling;
        for (int press = 1; press <= 9; ++press) {
            click->onPointerDown({});
            std::vector<std::string> m = methods();
            if (!m.empty()) {
                // One call under the name of the type, even for ShowOV, which ZRADManager turns
                // into ShowOPPO and ShowVIVO.
                EXPECT_THAT(m, ElementsAre(std::string(adClassName(k.type))));
                calling.push_back(press);
            }
        }
        EXPECT_EQ(calling, k.callingPresses);
    }
}

// A fixture of its own, because ShowADManagerTest's SetUp installs a host.
class ShowADManagerNoHostTest : public HostFixture {};

TEST_F(ShowADManagerNoHostTest, WithoutAHostOnlyOV_ClickADLogsAFailure) {
    withoutHost();
    auto* click = world.createObject("Banner")->addComponent<ClickAD>();
    click->onPointerDown({});
    EXPECT_THAT(takeLog(), IsEmpty());
    OV_ClickAD::ShowAD("ShowOV");
    // The name stands without the parentheses that ZRADManager's failure lines put after it.
    EXPECT_THAT(takeLog(), ElementsAre("接口：ShowOV没有实现。"));
}

}  // namespace
