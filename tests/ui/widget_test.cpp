// Toggles, sliders, rectangles on scaled canvases and easing curves.
#include <cmath>

#include "ui_fixture.h"

using namespace mt;
using test::UiWorld;

TEST_F(UiWorld, ToggleNotifiesOnRealChangesOnly) {
    GameObject* c = canvas("Canvas", 0);
    // At {0, 0} the toggle sits on the canvas centre, which is pixel {640, 360} on the default
    // screen, where the taps below land.
    Toggle* t = widget<Toggle>(c, "Music", {0, 0}, {100, 100});
    std::vector<bool> seen;
    t->valueChanged.subscribe([&](bool on) { seen.push_back(on); });
    EXPECT_TRUE(t->isOn());  // a new toggle is on

    t->setIsOn(true);  // unchanged: silent
    t->setIsOn(false);
    // Puts the state back on without an entry in seen, so the tap that follows has a real change
    // to report. The two false entries expected at the end come from setIsOn(false) and from that
    // tap.
    t->setIsOnWithoutNotify(true);
    EXPECT_TRUE(t->isOn());
    tap({640, 360});  // a click flips it
    EXPECT_FALSE(t->isOn());
    t->interactable = false;
    tap({640, 360});
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

TEST_F(UiWorld, ToggleBindingsWithoutArgumentReceiveTheNewState) {
    struct Rx : Component {
        std::vector<bool> got;
        void set(bool on) { got.push_back(on); }
    };
    // Bindings find their operation by name, so the receiver is registered before the toggle
    // changes. The registry is global, not part of this test's world.
    Registry::global().component<Rx>("UiTestToggleReceiver").op("Set", &Rx::set);
    GameObject* target = world.createObject("Target");
    auto* rx = target->addComponent<Rx>();
    GameObject* c = canvas("Canvas", 0);
    Toggle* t = widget<Toggle>(c, "Tilt", {0, 0}, {100, 100});
    t->onValueChanged.push_back({target, "Set", {}});
    t->onValueChanged.push_back({target, "Set", true});  // its own argument wins
    t->setIsOn(false);
    // One change runs both bindings in the order they were added: the first passes on the new
    // state, false, the second its fixed true.
    EXPECT_EQ(rx->got, (std::vector<bool>{false, true}));
}

TEST_F(UiWorld, ToggleGroupKeepsOneOn) {
    GameObject* c = canvas("Canvas", 0);
    auto* group = c->addComponent<ToggleGroup>();
    Toggle* tilt = widget<Toggle>(c, "Tilt", {-200, 0}, {100, 100});
    Toggle* handle = widget<Toggle>(c, "Handle", {200, 0}, {100, 100});
    tilt->group = group;
    handle->group = group;
    // A new toggle is on, so this one is switched off first to start with tilt alone on. It
    // happens before the subscription and silently, so it does not count in handleChanges.
    handle->setIsOnWithoutNotify(false);
    int handleChanges = 0;
    handle->valueChanged.subscribe([&](bool) { ++handleChanges; });

    handle->setIsOn(true);
    EXPECT_FALSE(tilt->isOn());
    tilt->setIsOn(false);  // the last one on stays on
    EXPECT_TRUE(handle->isOn());
    // Tilt's centre lies 200 units left of the middle: 640 - 200 = 440.
    tap({440, 360});  // click tilt
    EXPECT_TRUE(tilt->isOn());
    EXPECT_FALSE(handle->isOn());
    // One change is its own setIsOn(true), the other comes when the click on tilt makes the group
    // switch it off: being switched off by the group notifies too.
    EXPECT_EQ(handleChanges, 2);
}

TEST_F(UiWorld, SliderClampsRoundsAndNotifiesOnChange) {
    GameObject* c = canvas("Canvas", 0);
    Slider* s = widget<Slider>(c, "Volume", {0, 0}, {400, 40});
    std::vector<float> seen;
    s->valueChanged.subscribe([&](float v) { seen.push_back(v); });
    // The range has to grow first, or 6 would be clamped. This leaves the value as it was, so
    // nothing is reported: seen starts with 6.
    s->setMaxValue(10);
    // The steps share one slider and each starts from the value the last one left. The second 6 is
    // silent only because the first came before it.
    struct Step {
        float set;
        bool notify;
        float value;
    } steps[] = {
        {6, true, 6},          // 6
        {6, true, 6},          // unchanged: silent
        {12, true, 10},        // clamped to the maximum
        {-3, false, 0},        // clamped, silently
        {7.6f, true, 7.6f},    // fractions while not whole numbers
    };
    for (const Step& st : steps) {
        if (st.notify)
            s->setValue(st.set);
        else
            s->setValueWithoutNotify(st.set);
        EXPECT_FLOAT_EQ(s->value(), st.value) << st.set;
    }
    s->setWholeNumbers(true);  // re-rounds the value and says so
    EXPECT_EQ(s->value(), 8.0f);
    s->setValue(3.4f);
    EXPECT_EQ(s->value(), 3.0f);
    // What is reported is the value after clamping and rounding: 10 for the 12 asked for, 3 for
    // 3.4. The silent step to 0 leaves no entry.
    EXPECT_EQ(seen, (std::vector<float>{6, 10, 7.6f, 8, 3}));
}

TEST_F(UiWorld, SliderFollowsThePointerOnlyWhileInteractable) {
    GameObject* c = canvas("Canvas", 0);
    Slider* s = widget<Slider>(c, "Volume", {0, 0}, {400, 40});  // x 440 … 840 on screen
    s->setMaxValue(10);
    s->setWholeNumbers(true);
    press({540, 360});
    frame();
    EXPECT_EQ(s->value(), 3.0f);  // a quarter of the way: 2.5, rounded
    // The finger is still down from the press, so the slider follows it to its right end.
    move({840, 360});
    frame();
    EXPECT_EQ(s->value(), 10.0f);
    release({840, 360});
    frame();
    s->interactable = false;
    // The left end would mean 0, so a value still at 10 shows that the press was ignored.
    press({440, 360});
    frame();
    EXPECT_EQ(s->value(), 10.0f);
}

TEST_F(UiWorld, ScreenRectangleFromAnchorsOnAScaledCanvas) {
    input.setScreenSize(1920, 1080);  // 1.5 × the reference in both directions
    GameObject* c = canvas("Canvas", 0);
    EXPECT_FLOAT_EQ(c->getComponent<Canvas>()->scaleFactor(), 1.5f);

    GameObject* o = world.createObject("Corner", &c->transform());
    auto* rt = o->addComponent<RectTransform>();
    // With anchors and pivot all in the corner, anchoredPosition is the distance between the
    // parent's bottom-left corner and the rectangle's own.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};  // bottom-left
    rt->anchoredPosition = {10, 20};
    rt->sizeDelta = {100, 50};
    EXPECT_EQ(rt->canvasRect(), (Rect{10, 20, 100, 50}));
    // The top edge is at 20 + 50 = 70 units, or 105 pixels above the bottom, which gives y = 1080
    // - 105 = 975.
    EXPECT_EQ(rt->screenRect(), (Rect{15, 1080 - 70 * 1.5f, 150, 75}));  // y counts down from the top

    // Stretched across the top with a 10-unit margin, 80 high.
    GameObject* bar = world.createObject("Bar", &c->transform());
    auto* br = bar->addComponent<RectTransform>();
    br->anchorMin = {0, 1};
    br->anchorMax = {1, 1};
    br->pivot = {0.5f, 1};
    br->anchoredPosition = {0, -10};
    // Where the anchors are apart, sizeDelta is added to the span between them: 1280 - 20 = 1260
    // wide. Vertically they coincide, so 80 is the height itself.
    br->sizeDelta = {-20, 80};
    EXPECT_EQ(br->canvasRect(), (Rect{10, 720 - 90, 1260, 80}));
    EXPECT_EQ(br->screenRect(), (Rect{15, 15, 1890, 120}));

    // A button against the bottom edge of an 800 × 600 panel, inset 63, 75 high, 225 wide.
    GameObject* panel = world.createObject("Panel", &c->transform());
    panel->addComponent<RectTransform>()->setSize({800, 600});
    GameObject* b = world.createObject("Button", &panel->transform());
    auto* bt = b->addComponent<RectTransform>();
    bt->setInsetAndSizeFromParentEdge(RectTransform::Edge::Bottom, 63, 75);
    bt->setWidth(225);
    // The centred panel's bottom edge is at 360 - 300 = 60, so the button starts at 123.
    // Horizontally it stays centred on 640.
    EXPECT_EQ(bt->canvasRect(), (Rect{640 - 112.5f, 360 - 300 + 63, 225, 75}));
    EXPECT_FLOAT_EQ(bt->width(), 225);

    // Local scale shrinks the rectangle about its pivot.
    b->transform().setLocalScale({0.5f, 1, 1});
    EXPECT_EQ(bt->canvasRect(), (Rect{640 - 56.25f, 360 - 300 + 63, 112.5f, 75}));
}

TEST(CanvasScaling, MatchModesBlendWidthAndHeight) {
    World w;
    Canvas* c = w.createObject("Canvas")->addComponent<Canvas>();
    struct Case {
        Canvas::ScreenMatchMode mode;
        float match;
        float w, h, expect;
    } cases[] = {
        {Canvas::ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1280, 720, 1},
        {Canvas::ScreenMatchMode::MatchWidthOrHeight, 0.5f, 2560, 720, std::sqrt(2.0f)},
        {Canvas::ScreenMatchMode::MatchWidthOrHeight, 0.0f, 2560, 720, 2},
        {Canvas::ScreenMatchMode::MatchWidthOrHeight, 1.0f, 2560, 720, 1},
        {Canvas::ScreenMatchMode::Expand, 0.5f, 2560, 720, 1},
        {Canvas::ScreenMatchMode::Shrink, 0.5f, 2560, 720, 2},
    };
    for (const Case& k : cases) {
        c->screenMatchMode = k.mode;
        c->matchWidthOrHeight = k.match;
        // At 2560 x 720 the width ratio is 2 and the height ratio 1. An even match gives their
        // geometric mean, √2, not 1.5; Expand takes the smaller ratio and Shrink the larger.
        EXPECT_NEAR(c->scaleFactorFor(k.w, k.h), k.expect, 1e-5) << k.w << "x" << k.h << " match " << k.match;
    }
    c->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    EXPECT_EQ(c->scaleFactorFor(2560, 1440), 1.0f);
}

TEST_F(UiWorld, TapsAimAtTheWidgetCentreOnAnyScreen) {
    input.setScreenSize(2560, 1440);
    GameObject* c = canvas("Canvas", 0);
    Button* b = widget(c, "Start", {100, 50}, {200, 80});
    // The scale is 2, so the offset {100, 50} becomes 200 pixels right and 100 up, and up is
    // subtracted because screen y counts down.
    EXPECT_EQ(events.widgetCenter("/Canvas/Start"), Vec2(1280 + 200, 720 - 100));
    EXPECT_EQ(events.widgetCenter("/Canvas/Nothing"), std::nullopt);
    c->getComponent<Canvas>()->setEnabled(false);
    EXPECT_EQ(events.widgetCenter("/Canvas/Start"), std::nullopt);
    (void)b;
}

TEST(EasingCurves, HermiteSegmentsPresetsAndClamping) {
    EasingCurve lin = EasingCurve::linear();
    EasingCurve ease = EasingCurve::easeInOut();
    EXPECT_FLOAT_EQ(lin.evaluate(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(ease.evaluate(0.25f), 0.15625f);  // 3t² − 2t³
    EXPECT_FLOAT_EQ(ease.evaluate(0.5f), 0.5f);
    // Outside the time range of the keys the curve holds the value of the nearest end key.
    for (float t : {-1.0f, 0.0f}) EXPECT_EQ(ease.evaluate(t), 0.0f);
    for (float t : {1.0f, 7.0f}) EXPECT_EQ(ease.evaluate(t), 1.0f);

    // Out tangent 3 at 0, in tangent 0 at 1: v(t) = t³ − 3t² + 3t, 0.875 at 0.5.
    EasingCurve pop({{0, 0, 0, 3}, {1, 1, 0, 0}});
    EXPECT_FLOAT_EQ(pop.evaluate(0.5f), 0.875f);
    // Three keys over time 0 … 2 with the middle key added last.
    EasingCurve three = EasingCurve::linear(0, 0, 2, 2);
    // The key has to take its place by time, between the two that exist, for the curve to pass
    // through 5 at time 1 and then fall towards 2.
    three.addKey({1, 5, 0, 0});
    EXPECT_FLOAT_EQ(three.evaluate(1), 5);
    EXPECT_GT(three.evaluate(1.5f), 2);
    // A curve without keys gives 0 at any time.
    EXPECT_EQ(EasingCurve().evaluate(3), 0.0f);
}

TEST(UiTypes, RegisteredUnderTheGamesNames) {
    registerUiTypes();
    Registry& r = Registry::global();
    for (const char* name : {"Canvas", "RectTransform", "Image", "Text", "Outline", "Button", "Toggle", "ToggleGroup",
                             "Slider", "EventTrigger"})
        EXPECT_TRUE(r.has(name)) << name;
    EXPECT_TRUE(r.find("Text")->field("color"));  // through the Graphic base
    EXPECT_TRUE(r.find("Slider")->field("interactable"));
    EXPECT_TRUE(r.find("Toggle")->field("isOn"));
    // A button can carry several bindings, so the field is registered as an array.
    EXPECT_EQ(r.find("Button")->field("onClick")->type->kind, FieldKind::Array);
}
