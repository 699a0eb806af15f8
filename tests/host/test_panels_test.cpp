// The test panel made from "ZRTestCanvas", the pop-out panel, the pressed-button report, the touch
// diagnostics that feed the click decision, and the video icon.
#include <gmock/gmock.h>

#include "engine/input/input_service.h"
#include "engine/input/key.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene/resource_store.h"
#include "engine/ui/ui.h"
#include "host/native_test_manager.h"
#include "host/show_ad_manager.h"
#include "host/touch_detection.h"
#include "tests/host/host_fixture.h"

using namespace mt;
using namespace mt::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// Runs the sliding panels frame by frame and reads their size, state and text. The test panel is a
// single instance that the first show creates from a resource, so panel() is valid only after
// something has shown it. Tests that need exact sizes build a panel in code with bare() instead,
// which fixes the curve and leaves the other defaults in place. Time passes only through frame(),
// at 60 frames to the second.
class TestPanels : public HostFixture {
protected:
    // Names the nested enum of a panel type. P can't be deduced through it, so callers of bare()
    // always spell out the panel type.
    template <class P>
    using popDirOf = typename P::popDir;

    void SetUp() override {
        HostFixture::SetUp();
        // The first show loads the panel from this store, so it must be registered before any test
        // calls one.
        world.addService<ResourceStore>(std::string(MT_SOURCE_DIR) + "/content");
        ShowADManager::_ADList = std::make_shared<ADList>();
        withHost();
    }
    NativeTestManager& panel() { return *NativeTestManager::instance; }
    float width() { return panel()._rect->rect().width; }
    void seconds(float s) {
        // Rounds to whole frames instead of truncating, so a product just below a whole number
        // loses no frame: 1.1 s gives 66 frames, 0.3 s gives 18.
        for (int i = 0, n = static_cast<int>(std::lround(s * 60)); i < n; ++i) frame();
    }
    // A panel built in code with every default but its curve.
    template <class P>
    P& bare(popDirOf<P> dir = popDirOf<P>::Horizontal) {
        GameObject* c = world.createObject("Canvas");
        c->addComponent<Canvas>();
        GameObject* o = world.createObject("Panel", &c->transform());
        auto* rect = o->addComponent<RectTransform>();
        rect->sizeDelta = {40, 120};
        auto* p = o->addComponent<P>();
        p->_rect = rect;
        p->_popOutDirection = dir;
        p->OpenCurve = EasingCurve::linear();
        return *p;
    }
    EventSystem& events = world.addService<EventSystem>(world);
    InputService& input = *world.service<InputService>();
};

TEST_F(TestPanels, TheFirstShowMakesThePanelFromItsResourceAndSlidesItOpen) {
    NativeTestManager::ShowTestNative("x");
    // An assertion that ends the test, since panel() dereferences the instance on the lines below.
    ASSERT_TRUE(NativeTestManager::instance);
    EXPECT_THAT(panel()._defaultInfo, StartsWith("测试面板"));
    EXPECT_EQ(panel()._infoText->text, "x");
    frame();
    EXPECT_TRUE(panel().opening());
    EXPECT_LT(width(), 60);
    // Halfway through, only bounds are checked, because the curve comes from the resource here and
    // not from the test.
    seconds(0.5f);
    EXPECT_GT(width(), 5);
    EXPECT_LT(width(), 420);
    // Together with the steps above, a little over 1.1 s has passed, enough for the one-second
    // slide to end exactly at its open size.
    seconds(0.6f);
    EXPECT_TRUE(panel()._openPanel);
    EXPECT_FLOAT_EQ(width(), 420);
    EXPECT_FLOAT_EQ(panel()._rect->rect().height, 320);
    // The canvas survives scene loads, and a second show only changes the text.
    EXPECT_TRUE(panel().transform().parent()->gameObject().survivesSceneLoads());
    // Without an argument the default text comes back. The panel is already open, so no new slide
    // starts.
    NativeTestManager::ShowTestNative();
    EXPECT_EQ(panel()._infoText->text, panel()._defaultInfo);
    EXPECT_FALSE(panel().PanelInAnimal());
    EXPECT_EQ(world.findObjectsOfType<NativeTestManager>().size(), 1u);
}

// The open width is the collapsed 5 plus a travel of 87.5. The pop-out panel further down covers
// the same distance, from 40 to 127.5.
TEST_F(TestPanels, WithTheDefaultsTheTestPanelRunsFrom5To92AndAHalf) {
    auto& p = bare<NativeTestManager>();
    frame();
    EXPECT_EQ(p._rect->rect().width, 5);
    EXPECT_EQ(p._rect->rect().height, 300);
    p.OpenPanel(std::string("a"));
    seconds(1.1f);
    EXPECT_FLOAT_EQ(p._rect->rect().width, 92.5f);
    EXPECT_TRUE(p._openPanel);
    p.ChangePanelState();
    EXPECT_TRUE(p.closing());
    p.ChangePanelState();  // ignored while it runs
    EXPECT_TRUE(p.closing());
    seconds(0.5f);
    // Opening while it closes stops the closing; the opening runs its whole course.
    p.OpenPanel(std::string("b"));
    EXPECT_FALSE(p.closing());
    EXPECT_TRUE(p.opening());
    // The opening was restarted halfway through a closing yet still takes its full second: at 0.9
    // s it is running, at 1.1 s it is done.
    seconds(0.9f);
    EXPECT_TRUE(p.opening());
    seconds(0.2f);
    EXPECT_TRUE(p._openPanel);
    EXPECT_FLOAT_EQ(p._rect->rect().width, 92.5f);
    // Closing while it opens stops the opening; afterwards the toggle works again.
    p.ClosePanel();
    seconds(1.1f);
    p.OpenPanel(std::nullopt);
    seconds(0.3f);
    p.ClosePanel();
    EXPECT_FALSE(p.opening());
    seconds(1.1f);
    EXPECT_FALSE(p._openPanel);
    EXPECT_FLOAT_EQ(p._rect->rect().width, 5);
    // The interrupted opening left the panel marked closed, so the toggle chooses to open.
    p.ChangePanelState();
    EXPECT_TRUE(p.opening());
}

TEST_F(TestPanels, ThePanelStandsStillWhileTheGameIsPaused) {
    auto& p = bare<NativeTestManager>();
    frame();
    p.OpenPanel(std::nullopt);
    seconds(0.5f);
    const float w = p._rect->rect().width;
    // Frames go on while scaled time stands still. The slide keeps both its width and its opening
    // state, and doesn't count as finished.
    world.time().timeScale = 0;
    seconds(2);
    EXPECT_FLOAT_EQ(p._rect->rect().width, w);
    EXPECT_TRUE(p.opening());
}

// The collapsed size is taken from the rect's width even when the panel opens vertically. Here the
// height therefore starts at 40, not at the 120 it was built with, and the width becomes 300.
TEST_F(TestPanels, APopOutPanelStartsFromItsWidthAndLabelsItsState) {
    auto& p = bare<PopOutController>(PopOutController::popDir::Vertical);
    GameObject* label = world.createObject("Label", &p.transform());
    p.Btn_text = label->addComponent<Text>();
    frame();
    EXPECT_EQ(p.collapsedSize(), 40);
    EXPECT_EQ(p._rect->rect().height, 40);  // its height starts at its initial width
    EXPECT_EQ(p._rect->rect().width, 300);
    EXPECT_EQ(p.Btn_text->text, "<");
    p.ChangePanelState();
    seconds(1.1f);
    // 40 collapsed plus the travel of 87.5.
    EXPECT_FLOAT_EQ(p._rect->rect().height, 127.5f);
    EXPECT_EQ(p.Btn_text->text, ">");
    p.ClosePanel();
    seconds(0.4f);
    p.OpenPanel();  // always opens, stopping the closing
    EXPECT_TRUE(p.opening());
    EXPECT_FALSE(p.closing());
    seconds(1.1f);
    EXPECT_EQ(p.Btn_text->text, ">");
}

TEST_F(TestPanels, EveryPressedButtonIsReportedOnTheTestPanel) {
    // No show comes first: reporting a press creates the test panel by itself, which is why
    // panel() can be used on the next line.
    ADTools::PressButton("Play");
    EXPECT_THAT(panel()._infoText->text, HasSubstr("Play"));
    ADTools::PressButtonFinish("Play");
    // A press without a name is reported under the placeholder "UnKnowObject".
    ADTools::PressButton();
    EXPECT_THAT(panel()._infoText->text, HasSubstr("UnKnowObject"));
}

// Adds physics and a TouchDetection to the panel fixture. A touch is cast through the cameras onto
// boxes, and every name it hits goes to the panel's text and to the click decision, whose outcome
// shows up as host calls.
class TouchDiagnostics : public TestPanels {
protected:
    void SetUp() override {
        TestPanels::SetUp();
        PhysicsWorld::install(world);
        world.createObject("TouchDetection")->addComponent<TouchDetection>();
    }
    Camera* camera(const char* name, float depth) {
        GameObject* o = world.createObject(name);
        auto* c = o->addComponent<Camera>();
        c->depth = depth;
        return c;
    }
    void box(const char* name, Vec3 at) {
        GameObject* o = world.createObject(name);
        o->transform().setPosition(at);
        o->addComponent<BoxCollider>();
    }
    // Began and Ended get a frame each, and the finger is up again afterwards, so the next call
    // counts as a new touch.
    void touch(Vec2 at) {
        input.feedTouch(1, TouchPhase::Began, at);
        frame();
        input.feedTouch(1, TouchPhase::Ended, at);
        frame();
    }
    std::vector<std::string> methods() {
        std::vector<std::string> out;
        for (const HostCall& c : takeCalls()) out.push_back(c.method);
        return out;
    }
};

TEST_F(TouchDiagnostics, ATouchReportsWhatEachCameraHitsAndFeedsTheClickDecision) {
    camera("Main Camera", 0);
    box("Crate", {0, 0, 5});
    box("FarCrate", {3, 0, 40});  // beyond the ten units a touch reaches
    // Lets the new camera and boxes take part before the touch arrives.
    frame();
    touch({640, 360});
    // The leading number counts touches, not hits or cameras: the third touch below shows 3 though
    // it hits nothing. "Crate" is in no list, so its decision is the general placement.
    EXPECT_EQ(panel()._infoText->text, "1你点击到了这些按钮：\nCrate;\n");
    EXPECT_THAT(methods(), ElementsAre("ShowADOnAnyWhere"));

    // Seen by two cameras: reported and decided twice.
    camera("Second Camera", 1);
    frame();
    touch({640, 360});
    EXPECT_EQ(panel()._infoText->text, "2你点击到了这些按钮：\nCrate;\nCrate;\n");
    EXPECT_THAT(methods(), ElementsAre("ShowADOnAnyWhere", "ShowADOnAnyWhere"));

    // Nothing hit: the count and the heading, no decision.
    touch({10, 10});
    EXPECT_EQ(panel()._infoText->text, "3你点击到了这些按钮：\n");
    EXPECT_THAT(methods(), IsEmpty());
}

TEST_F(TouchDiagnostics, PListsTheCamerasAndLClosesThePanel) {
    camera("Main Camera", 0);
    camera("Mirror", 1);
    frame();
    // Throws away lines logged during start-up, so the check below sees only what P writes.
    takeLog();
    input.feedKey(Key::P, true);
    frame();
    input.feedKey(Key::P, false);
    EXPECT_THAT(takeLog(), ElementsAre("Camera 1 Name:Main Camera", "Camera 2 Name:Mirror"));
    EXPECT_EQ(panel()._infoText->text, "正在使用的摄像机们为：\nMain Camera;Mirror;");
    // P also opened the panel. Waiting out the slide makes sure that L closes an open panel and
    // doesn't interrupt an opening.
    seconds(1.1f);
    EXPECT_TRUE(panel()._openPanel);
    input.feedKey(Key::L, true);
    frame();
    EXPECT_TRUE(panel().closing());
}

TEST_F(TestPanels, TheVideoIconShowsAndHidesOnEveryEnabledIcon) {
    // The test never assigns _chi; the component finds its icon object itself. reset() also
    // renames the parent, so both end up with the same name and are told apart by pointer.
    auto icon = [&](const char* name) {
        GameObject* o = world.createObject(name);
        world.createObject("Icon", &o->transform());
        auto* v = o->addComponent<PlayVideoIcon>();
        v->reset();
        return v;
    };
    PlayVideoIcon* a = icon("A");
    PlayVideoIcon* b = icon("B");
    frame();
    EXPECT_EQ(a->gameObject().name(), "ZR_PlayVideoIconManager");
    EXPECT_FALSE(a->_chi->activeSelf());
    // A disabled component no longer follows the static call, so b's icon stays hidden while a's
    // appears.
    b->setEnabled(false);
    PlayVideoIcon::ShowVideoIcon(true);
    EXPECT_TRUE(a->_chi->activeSelf());
    EXPECT_FALSE(b->_chi->activeSelf());
    PlayVideoIcon::ShowVideoIcon(false);
    EXPECT_FALSE(a->_chi->activeSelf());
}

}  // namespace
