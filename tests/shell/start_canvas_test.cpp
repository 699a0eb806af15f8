// The start canvas: the home panel, the loading panel up for at least two seconds of real time,
// the information panel with "进入游戏" and its two interstitials, and a second canvas.
#include "shell_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "shell/zr_canvas_controller.h"

namespace shelltest {
namespace {

struct StartCanvas {
    ZR_CanvasController* controller = nullptr;
    mt::GameObject *home = nullptr, *loading = nullptr, *info = nullptr;
    mt::Button* start = nullptr;
    mt::Slider* slider = nullptr;
    mt::Text* text = nullptr;
};

class CanvasTest : public ShellTest {
protected:
    CanvasTest() { withHost(); }
    void SetUp() override { ASSERT_TRUE(scenes->loadNow("Start")); }
    ~CanvasTest() override { ZR_CanvasController::instance = nullptr; }

    StartCanvas makeCanvas() {
        StartCanvas c;
        mt::GameObject* root = make("Canvas");
        root->addComponent<mt::Canvas>();
        c.controller = root->addComponent<ZR_CanvasController>();
        c.controller->reset();
        c.home = make("HomePanel", root);
        c.start = make("StartButton", c.home)->addComponent<mt::Button>();
        c.loading = make("LoadingPanel", root);
        c.slider = make("Slider", c.loading)->addComponent<mt::Slider>();
        c.info = make("PausePanel", root);
        c.text = make("Info", c.info)->addComponent<mt::Text>();
        c.controller->HomePanel = c.home;
        c.controller->LoadingPanel = c.loading;
        c.controller->PausePanel = c.info;
        c.controller->StartButton = c.start;
        c.controller->LoadingSlider = c.slider;
        c.controller->_infoText = c.text;
        return c;
    }
    bool firstSceneIn() const { return world.find("FirstSceneMarker") != nullptr; }
    float timeScale() const { return world.time().timeScale; }
    double realTime() const { return world.time().realTime; }
};

TEST_F(CanvasTest, TheSetUpNamesTheCanvasAndPutsItAboveEverything) {
    StartCanvas c = makeCanvas();
    EXPECT_EQ(c.controller->gameObject().name(), "ZR_Canvas");
    EXPECT_EQ(c.controller->getComponent<mt::Canvas>()->sortingOrder, 32767);
}

TEST_F(CanvasTest, TheHomePanelShowsFirstAndTheSliderCannotBeDragged) {
    StartCanvas c = makeCanvas();
    frame();
    EXPECT_TRUE(c.home->activeSelf());
    EXPECT_FALSE(c.loading->activeSelf());
    EXPECT_FALSE(c.info->activeSelf());
    EXPECT_FALSE(c.slider->interactable);
    EXPECT_EQ(ZR_CanvasController::instance.get(), c.controller);
    EXPECT_TRUE(c.controller->gameObject().survivesSceneLoads());
}

// The load is held back for a while, as a slow device holds it; the minimum time counts from
// the start button.
TEST_F(CanvasTest, AQuickLoadKeepsTheLoadingPanelUpForTwoSecondsWithTimeFrozen) {
    const struct {
        double loadSeconds;
        bool freezes;
    } cases[] = {{0.5, true}, {0.0, true}, {2.5, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.loadSeconds);
        ASSERT_TRUE(scenes->loadNow("Start"));
        StartCanvas c = makeCanvas();
        frame();
        c.start->invokeClick();
        const double pressed = realTime();
        EXPECT_TRUE(c.loading->activeSelf());
        EXPECT_FALSE(c.home->activeSelf());
        c.controller->async.setAllowActivation(false);
        while (realTime() - pressed < k.loadSeconds - 1e-6) frame();
        c.controller->async.setAllowActivation(true);
        bool frozeAtSomePoint = false;
        double shownAt = -1;
        for (int i = 0; i < 300 && shownAt < 0; ++i) {
            frame();
            frozeAtSomePoint |= timeScale() == 0;
            if (c.info->activeSelf()) shownAt = realTime();
        }
        ASSERT_GE(shownAt, 0) << "the information panel never came";
        EXPECT_TRUE(firstSceneIn());
        EXPECT_EQ(frozeAtSomePoint, k.freezes);
        EXPECT_EQ(timeScale(), 1);
        EXPECT_FALSE(c.loading->activeSelf());
        EXPECT_EQ(c.text->text, "进入游戏");
        if (k.freezes)
            EXPECT_NEAR(shownAt - pressed, 2.0, 2.5 / 60);
        else
            EXPECT_NEAR(shownAt - pressed, k.loadSeconds, 2.5 / 60);  // as soon as the load is done
        ZR_CanvasController::instance = nullptr;
        world.destroy(&c.controller->gameObject());
        frame();
    }
}

TEST_F(CanvasTest, TheSliderShowsTheLoadsProgressWithNinetyPercentAsDone) {
    StartCanvas c = makeCanvas();
    frame();
    c.start->invokeClick();
    c.controller->async.setAllowActivation(false);
    frames(3);  // parsed and waiting, at 0.9
    EXPECT_FLOAT_EQ(c.controller->async.progress(), 0.9f);
    EXPECT_FLOAT_EQ(c.controller->progressValue, 1.0f);
    EXPECT_FLOAT_EQ(c.slider->value(), 1.0f);
    for (auto [progress, shown] : {std::pair{0.5f, 0.5f}, {0.0f, 0.0f}, {0.89f, 0.89f}, {0.9f, 1.0f}, {0.95f, 1.0f}})
        EXPECT_FLOAT_EQ(ZR_CanvasController::progressShown(progress), shown) << progress;
}

TEST_F(CanvasTest, TheInformationPanelComesWithTwoInterstitialsAndAnyText) {
    StartCanvas c = makeCanvas();
    frame();
    ZR_CanvasController::ShowPausePanel.raise("继续游戏");
    EXPECT_TRUE(c.info->activeSelf());
    EXPECT_EQ(c.text->text, "继续游戏");
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].method, "ShowOPPO");
    EXPECT_EQ(calls()[1].method, "ShowVIVO");
    ZR_CanvasController::ALL_ZR_Panel_Close.raise();
    EXPECT_FALSE(c.info->activeSelf());
    EXPECT_FALSE(c.home->activeSelf());
}

TEST_F(CanvasTest, TheCanvasSurvivesTheLoadOfTheFirstScene) {
    StartCanvas c = makeCanvas();
    frame();
    c.start->invokeClick();
    frames(200);
    EXPECT_TRUE(firstSceneIn());
    EXPECT_TRUE(ZR_CanvasController::instance);
    EXPECT_TRUE(c.info->activeSelf());
}

// The start scene loaded again brings a second canvas: it closes the first one's panels and shows
// its own home panel for its first frame, then it is gone and the first stays registered.
TEST_F(CanvasTest, ASecondCanvasDestroysItselfAfterItsFirstFrameSteps) {
    StartCanvas first = makeCanvas();
    frame();
    ZR_CanvasController::ShowPausePanel.raise("进入游戏");
    StartCanvas second = makeCanvas();
    mt::Ref<ZR_CanvasController> secondRef(second.controller);
    frame();
    EXPECT_FALSE(first.info->activeSelf());
    EXPECT_FALSE(first.home->activeSelf());
    EXPECT_FALSE(secondRef);  // destroyed at the end of that frame
    EXPECT_EQ(ZR_CanvasController::instance.get(), first.controller);
    // Its subscriptions went with it: the events reach the first canvas alone.
    ZR_CanvasController::ShowPausePanel.raise("继续游戏");
    EXPECT_TRUE(first.info->activeSelf());
    EXPECT_EQ(ZR_CanvasController::ShowPausePanel.size(), 1u);
}

}  // namespace
}  // namespace shelltest
