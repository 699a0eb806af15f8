// The publisher's pause and tip panels: the default panels of the set-up step, the tip with a
// callback step by step, the timed reminders, the button locks in real time, the time scale, and
// the two mended faults of the callback hand-over; the simpler TipTimer.
#include <gmock/gmock.h>

#include "engine/core/core.h"
#include "engine/platform/host_backends.h"
#include "engine/platform/host_service.h"
#include "engine/ui/ui.h"
#include "shell/canvas_events.h"
#include "shell/shell_types.h"
#include "shell/zr_pause_panel_manager.h"

using namespace mt;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Stands in for a game object that asks for a tip with a callback.
class CallbackProbe : public Component {
public:
    // Values in the order they arrived. The tests compare the whole list, so a callback delivered
    // twice or to the wrong probe would show.
    std::vector<std::string> received;
    void Deliver(std::string value) { received.push_back(std::move(value)); }
};

// Each test gets its own world with a recording host and an event system. A test builds the
// manager through manager(), drives it with frame() or seconds(), clicks through button() and
// reads the result from the panels, the host's calls and the time scale.
class PausePanels : public ::testing::Test {
protected:
    // A sixtieth of a second a frame, so 60 frames make one second of real time, and one of game
    // time while the scale is 1.
    static constexpr float kFrame = 1.0f / 60;
    static void SetUpTestSuite() {
        // ShowTip takes the callback's method as a string. Registering the op ties the string
        // "Deliver" to the member function.
        registerShellTypes();
        Registry::global().component<CallbackProbe>("CallbackProbe").op("Deliver", &CallbackProbe::Deliver);
    }
    void SetUp() override {
        world.log().setEcho(false);
        host = &world.addService<HostService>(std::make_unique<RecordingHostBridge>());
        // The waiting callback is kept in statics, which outlive a test's world. Without clearing
        // them here, one test's pending callback would carry over into the next.
        ZR_PausePanelManager::CallbackObject = nullptr;
        ZR_PausePanelManager::preCallbackObjectName.reset();
    }

    // A manager with the panels its set-up step builds, past its first frame.
    ZR_PausePanelManager& manager(bool timed = false) {
        GameObject* o = world.createObject("Canvas");
        auto* m = o->addComponent<ZR_PausePanelManager>();
        // The set-up step is run by hand, since the panels the tests look at come from it. The
        // reminder switch is set before the first frame, so whatever starts in that frame already
        // sees it.
        m->reset();
        m->定时提示 = timed;
        frame();
        return *m;
    }
    void frame() { world.frame(kFrame); }
    void seconds(float s) {
        // Rounds to whole frames: 1.9 s gives 114 frames and 0.15 s gives 9. Cutting the fraction
        // off could lose a frame when the float quotient falls just short of a whole number.
        for (int i = 0, n = static_cast<int>(std::lround(s / kFrame)); i < n; ++i) frame();
    }
    // Passing true also finds components on inactive objects; both panels are hidden after the
    // set-up, so the search would otherwise come back empty. The panel must have a button, as the
    // result is dereferenced at once.
    Button& button(const Ref<GameObject>& panel) { return *panel->getComponentInChildren<Button>(true); }
    Text& label(const Ref<GameObject>& panel) { return *button(panel).getComponentInChildren<Text>(true); }
    std::vector<std::string> hostMethods() {
        std::vector<std::string> out;
        for (const auto& r : host->calls()) out.push_back(r.call.method);
        return out;
    }
    float timeScale() { return world.time().timeScale; }

    // The world comes first because the members below are built from it. Members are destroyed in
    // reverse order, so it also goes last.
    World world;
    CurrentWorld current{world};
    EventSystem& events = world.addService<EventSystem>(world);
    HostService* host = nullptr;
};

TEST_F(PausePanels, TheSetUpStepBuildsTheDefaultPanelsAboveEverything) {
    ZR_PausePanelManager& m = manager();
    EXPECT_EQ(m.gameObject().name(), "ZR_PausePanelManager");
    EXPECT_EQ(m.getComponent<Canvas>()->sortingOrder, 32767);
    EXPECT_EQ(m.getComponent<Canvas>()->referenceResolution, Vec2(1280, 720));

    ASSERT_TRUE(m.TipPanel && m.TipPanelText && m.PausePanel);
    auto* tip = m.TipPanel->getComponent<RectTransform>();
    EXPECT_EQ(tip->rect().width, 800);
    EXPECT_EQ(tip->rect().height, 600);
    EXPECT_NE(m.TipPanel->getComponent<Image>(), nullptr);
    auto* text = m.TipPanelText->getComponent<RectTransform>();
    EXPECT_EQ(text->anchoredPosition, Vec2(0, 50));
    EXPECT_EQ(text->rect().width, 600);
    EXPECT_EQ(text->rect().height, 300);
    EXPECT_EQ(m.TipPanelText->text, "记得修改一下这个的尺寸");
    EXPECT_EQ(m.TipPanelText->fontSize, 45);
    EXPECT_EQ(m.TipPanelText->alignment, Text::Anchor::MiddleCenter);

    auto* ok = button(m.TipPanel).getComponent<RectTransform>();
    EXPECT_EQ(ok->rect().width, 225);
    EXPECT_EQ(ok->rect().height, 75);
    // 63 above the panel's bottom edge.
    EXPECT_FLOAT_EQ(ok->canvasRect().y - tip->canvasRect().y, 63);
    EXPECT_EQ(label(m.TipPanel).text, "好的");

    EXPECT_NE(m.PausePanel->getComponent<ZR_PausePanelController>(), nullptr);
    // The pause panel is as wide as the canvas, so the check follows the canvas and not a fixed
    // number.
    EXPECT_EQ(m.PausePanel->getComponent<RectTransform>()->rect().width, m.getComponent<RectTransform>()->rect().width);
    EXPECT_EQ(button(m.PausePanel).getComponent<RectTransform>()->anchoredPosition, Vec2(0, 350));
    EXPECT_EQ(label(m.PausePanel).text, "继续游戏");
    EXPECT_FALSE(m.PausePanel->activeSelf());
    EXPECT_FALSE(m.TipPanel->activeSelf());
    // Showing the pause panel stops game time, so building it and hiding it again must leave the
    // scale at 1.
    EXPECT_EQ(timeScale(), 1);
}

TEST_F(PausePanels, ATipWithACallbackGoesThroughThePausePanelToItsObject) {
    ZR_PausePanelManager& m = manager();
    // With a single picture in the list the choice is certain, and the sprite can be checked by
    // name below.
    m.宣传图 = {"promo_ride"};
    GameObject* target = world.createObject("Target");
    auto* probe = target->addComponent<CallbackProbe>();
    // Drops what the set-up logged, so the exact match below sees just the entry made by ShowTip.
    world.log().clear();

    // 1. The object waits under a marked name; the tip shows.
    m.ShowTip(*target, "Deliver", "42", "看完提示继续");
    // The suffix marks the object only while its callback waits; the end of this test checks that
    // the plain name is back.
    EXPECT_EQ(target->name(), "Target_QOZR");
    EXPECT_TRUE(m.TipPanel->activeSelf());
    EXPECT_EQ(m.TipPanelText->text, "看完提示继续");
    EXPECT_THAT(world.log().lines(),
                ElementsAre("Target(Target_QOZR)的 Deliver 方法调用了弹窗.\n值为：42 ,提示信息为： 看完提示继续"));

    // 2. Confirming shows the pause panel with a picture, freezes time, makes both placements.
    button(m.TipPanel).invokeClick();
    EXPECT_FALSE(m.TipPanel->activeSelf());
    EXPECT_TRUE(m.PausePanel->activeSelf());
    EXPECT_EQ(m.PausePanel->getComponent<Image>()->sprite, "promo_ride");
    EXPECT_EQ(timeScale(), 0);
    // ElementsAre checks the order too, and fails if one click asked for a placement twice.
    EXPECT_THAT(hostMethods(), ElementsAre("ShowOPPO", "ShowVIVO"));
    // The continue button takes no clicks for 2 s of real time, while game time stands still.
    Button& resume = button(m.PausePanel);
    // The two waits close in on the 2 s lock, which is 120 frames: after 114 the button is still
    // locked, after 9 more (123) it is free.
    seconds(1.9f);
    EXPECT_FALSE(resume.isInteractable());
    seconds(0.15f);
    EXPECT_TRUE(resume.isInteractable());

    // 3. Continue: the panel hides and time runs again; 4. the callback comes 0.1 s later.
    resume.invokeClick();
    EXPECT_FALSE(m.PausePanel->activeSelf());
    EXPECT_EQ(timeScale(), 1);
    // Three frames are short of the 0.1 s delay, which is six frames; the six that follow make
    // nine and take it well past.
    seconds(0.05f);
    EXPECT_THAT(probe->received, IsEmpty());
    seconds(0.1f);
    EXPECT_THAT(probe->received, ElementsAre("42"));
    EXPECT_EQ(target->name(), "Target");
    EXPECT_FALSE(ZR_PausePanelManager::callbackPending());
}

TEST_F(PausePanels, WhileACallbackWaitsTheOtherTipsShowNothing) {
    ZR_PausePanelManager& m = manager();
    GameObject* target = world.createObject("Target");
    m.ShowTip(*target, "Deliver", "", "等待");
    // Hides the tip without its button, so the callback goes on waiting and a tip shown afterwards
    // could be told from this one.
    m.TipPanel->setActive(false);
    m.ShowTip("别的提示");
    EXPECT_FALSE(m.TipPanel->activeSelf());
    m.ShowTip();
    EXPECT_FALSE(m.TipPanel->activeSelf());
}

TEST_F(PausePanels, ADestroyedWaitingObjectDropsItsCallbackAndTheRemindersComeBack) {
    ZR_PausePanelManager& m = manager(true);
    GameObject* target = world.createObject("Target");
    m.ShowTip(*target, "Deliver", "", "等待");
    m.TipPanel->setActive(false);
    // The destruction takes effect with the frame that follows. Only then does the next ShowTip
    // find that the waiting object is gone, drop its callback and show its own text.
    world.destroy(target);
    frame();
    m.ShowTip("新的提示");
    EXPECT_TRUE(m.TipPanel->activeSelf());
    EXPECT_EQ(m.TipPanelText->text, "新的提示");
    EXPECT_FALSE(ZR_PausePanelManager::callbackPending());

    // Delivered to nobody: CallBack drops it too.
    GameObject* other = world.createObject("Other");
    m.ShowTip(*other, "Deliver", "", "等待");
    world.destroy(other);
    frame();
    // Called with the object already gone: nothing is delivered, yet the remembered name must be
    // cleared as well, or the manager would still seem to wait for it.
    m.CallBack();
    EXPECT_FALSE(ZR_PausePanelManager::preCallbackObjectName.has_value());
}

TEST_F(PausePanels, AReplacingCallbackGivesTheEarlierObjectItsNameBack) {
    ZR_PausePanelManager& m = manager();
    GameObject* first = world.createObject("First");
    GameObject* second = world.createObject("Second");
    auto* probe = second->addComponent<CallbackProbe>();
    m.ShowTip(*first, "Deliver", "1", "一");
    // Only one callback waits at a time. The second tip takes the place of the first, so First
    // must get its name back now; the later CallBack serves Second alone.
    m.ShowTip(*second, "Deliver", "2", "二");
    EXPECT_EQ(first->name(), "First");
    EXPECT_EQ(second->name(), "Second_QOZR");
    // Calling it directly skips the panels and the 0.1 s delay. The probe gets "2" and nothing of
    // the replaced "1".
    m.CallBack();
    EXPECT_THAT(probe->received, ElementsAre("2"));
    EXPECT_EQ(second->name(), "Second");
}

TEST_F(PausePanels, TheHealthyGamingReminderComesAfter45SecondsThenEvery30InGameTime) {
    ZR_PausePanelManager& m = manager(true);
    std::vector<int> shown, shownReal;
    bool wasShown = false;
    for (int i = 0; i < 130 * 60; ++i) {
        frame();
        const bool now = m.TipPanel->activeSelf();
        if (now && !wasShown) {
            shown.push_back(static_cast<int>(std::lround(world.time().time)));
            shownReal.push_back(static_cast<int>(std::lround(world.time().realTime)));
            EXPECT_EQ(m.TipPanelText->text, "健康游戏提醒：请合理安排游戏时间。");
            // Hidden directly, because a click on its button would open the pause panel, and that
            // would stop the game time being measured here.
            m.TipPanel->setActive(false);  // read and put away
        }
        wasShown = false;
        // Ten frozen seconds in the middle push every later reminder back by as much in real time.
        if (i == 80 * 60) world.time().timeScale = 0;
        if (i == 90 * 60) world.time().timeScale = 1;
    }
    // 45, then 45 + 30 = 75 and 75 + 30 = 105. The loop runs 130 real seconds, of which 120 count
    // as game time, so a fourth reminder at 135 stays out of reach.
    EXPECT_THAT(shown, ElementsAre(45, 75, 105));
    // The freeze lasts from 80 to 90 s of real time, so the third reminder, due at 105 of game
    // time, comes at 105 + 10 = 115.
    EXPECT_THAT(shownReal, ElementsAre(45, 75, 115));
}

TEST_F(PausePanels, ATipWithADelayCountsDownOnItsButtonInRealTime) {
    ZR_PausePanelManager& m = manager();
    // With game time stopped, the countdown can move only if it runs on real time.
    world.time().timeScale = 0;
    m.ShowTip("稍等", 3);
    Button& ok = button(m.TipPanel);
    Text& text = label(m.TipPanel);
    EXPECT_EQ(m.TipPanelText->text, "稍等");
    // The first label is taken before any frame runs: ShowTip itself must already have written the
    // 3.
    std::vector<std::string> labels{text.text};
    for (int s = 0; s < 3; ++s) {
        EXPECT_FALSE(ok.interactable);
        seconds(1);
        // One frame more than the second, so that rounding cannot leave the count just short of
        // its step. Over three rounds this adds up to 0.05 s, too little to reach the next step
        // early.
        frame();
        labels.push_back(text.text);
    }
    EXPECT_THAT(labels, ElementsAre("好的(3)", "好的(2)", "好的(1)", "好的"));
    EXPECT_TRUE(ok.interactable);
}

TEST_F(PausePanels, ThePausePanelRestoresTheTimeScaleItFoundThenTheTipsOwn) {
    ZR_PausePanelManager& m = manager();
    m.ShowTip("提示");  // m_TimeScale = 1
    // Changed after the tip has stored 1 and before the pause panel opens, so the two remembered
    // scales differ and each way of closing can be told apart.
    world.time().timeScale = 0.5f;
    button(m.TipPanel).invokeClick();
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(m.PausePanel->getComponent<ZR_PausePanelController>()->PauseTimeScale, 0.5f);
    EXPECT_EQ(m.PausePanel->getComponent<Image>()->sprite, "");  // no pictures, no picture
    seconds(2.1f);
    // Hiding the panel directly brings back the 0.5 its controller found when it opened. The
    // continue button further down ends with the tip's own scale, 1.
    m.PausePanel->setActive(false);
    EXPECT_EQ(timeScale(), 0.5f);
    m.PausePanel->setActive(true);
    seconds(2.1f);
    button(m.PausePanel).invokeClick();
    EXPECT_EQ(timeScale(), 1);
}

TEST_F(PausePanels, ASecondManagerDestroysItsOwnObject) {
    ZR_PausePanelManager& first = manager();
    GameObject* later = world.createObject("Later");
    later->addComponent<ZR_PausePanelManager>();
    frame();
    EXPECT_EQ(ZR_PausePanelManager::instance.get(), &first);
    // Passing true counts inactive managers too, so a second one that was merely switched off
    // would still fail here.
    EXPECT_EQ(world.findObjectsOfType<ZR_PausePanelManager>(true).size(), 1u);
    EXPECT_TRUE(first.gameObject().survivesSceneLoads());
}

TEST_F(PausePanels, TipTimerShowsItsPanelAt60And108And156SecondsWithACountdown) {
    GameObject* root = world.createObject("TipTimer");
    root->addComponent<Canvas>();
    GameObject* panel = world.createObject("ConfirmPanel", &root->transform());
    GameObject* btn = world.createObject("Confirm", &panel->transform());
    btn->addComponent<RectTransform>();
    btn->addComponent<Image>();
    auto* confirm = btn->addComponent<Button>();
    world.createObject("Label", &btn->transform())->addComponent<Text>();
    auto* timer = root->addComponent<TipTimer>();
    // The test hands over the button alone; Confirm_Text, read in the loop, is filled in by the
    // timer.
    timer->Confirm_btn = confirm;
    std::vector<std::string> asked;
    Subscription s = ZR_CanvasEvents::ShowPausePanel.subscribe([&](std::string t) { asked.push_back(t); });

    std::vector<int> shown;
    std::vector<std::string> countdown;
    bool was = false;
    for (int i = 0; i < 160 * 60; ++i) {
        frame();
        const bool now = panel->activeSelf();
        if (now && !was) shown.push_back(static_cast<int>(std::lround(world.time().time)));
        // Notes the label only during the first showing, and only when it changes, so 180 frames
        // of countdown shrink to a handful of entries.
        if (now && shown.size() == 1 && (countdown.empty() || countdown.back() != timer->Confirm_Text->text))
            countdown.push_back(timer->Confirm_Text->text);
        if (now && timer->Confirm_Text->text == "确认") {
            EXPECT_TRUE(confirm->interactable);
            confirm->invokeClick();
            EXPECT_FALSE(panel->activeSelf());
        } else if (now) {
            EXPECT_FALSE(confirm->interactable);
        }
        // Read again after the click, so a panel closed in this frame counts as hidden and its
        // next showing is noted as a new one.
        was = panel->activeSelf();
    }
    // The event is static and the handler refers to the local list, so it must be taken off before
    // the test returns.
    ZR_CanvasEvents::ShowPausePanel.unsubscribe(s);
    // The showings lie 48 s apart. The last comes at 156 and counts down 3 s, so its click still
    // falls within the 160 s of the loop and makes the third request.
    EXPECT_THAT(shown, ElementsAre(60, 108, 156));
    EXPECT_THAT(countdown, ElementsAre("3", "2", "1", "确认"));
    EXPECT_THAT(asked, ElementsAre("继续游戏", "继续游戏", "继续游戏"));
}

}  // namespace
