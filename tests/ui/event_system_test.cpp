// Hit-testing and the pointer events of buttons and press / release triggers.
#include "ui_fixture.h"

using namespace mt;
using test::UiWorld;

namespace {
struct Counter {
    int n = 0;
    void count(Button* b) {
        b->clicked.subscribe([this] { ++n; });
    }
};
}  // namespace

TEST_F(UiWorld, TheHigherSortOrderWinsWhereCanvasesOverlap) {
    GameObject* front = canvas("Front", 5);  // created first, drawn on top
    GameObject* back = canvas("Back", 0);
    Button* a = widget(front, "A", {0, 0}, {200, 200});
    Button* b = widget(back, "B", {100, 0}, {200, 200});
    Counter ca, cb;
    ca.count(a);
    cb.count(b);

    tap({640 + 50, 360});  // in both
    EXPECT_EQ(ca.n, 1);
    EXPECT_EQ(cb.n, 0);
    tap({640 + 150, 360});  // only in B
    EXPECT_EQ(cb.n, 1);

    front->getComponent<Canvas>()->sortingOrder = -1;
    tap({640 + 50, 360});
    EXPECT_EQ(cb.n, 2);
    EXPECT_EQ(ca.n, 1);

    back->getComponent<Canvas>()->setEnabled(false);  // a canvas that is off is not hit
    tap({640 + 50, 360});
    EXPECT_EQ(ca.n, 2);
}

TEST_F(UiWorld, WithinACanvasLaterSiblingsAndChildrenLieOnTop) {
    GameObject* c = canvas("Canvas", 0);
    Button* under = widget(c, "Under", {0, 0}, {300, 300});
    Button* over = widget(c, "Over", {0, 0}, {100, 100});
    EXPECT_EQ(events.raycast({640, 360}), &over->gameObject());
    EXPECT_EQ(events.raycastAll({640, 360}), (std::vector<GameObject*>{&over->gameObject(), &under->gameObject()}));

    over->gameObject().transform().setParent(&under->transform(), false);
    EXPECT_EQ(events.raycast({640, 360}), &over->gameObject());  // a child on top of its parent
    over->getComponent<Image>()->raycastTarget = false;            // not a hit target: passes through
    EXPECT_EQ(events.raycast({640, 360}), &under->gameObject());
    under->gameObject().setActive(false);
    EXPECT_EQ(events.raycast({640, 360}), nullptr);
}

// Canvases are hit in hierarchy order whenever they were made: the roots in the order they were
// made, then sibling order; one that ends is hit no more.
TEST_F(UiWorld, CanvasesKeepHierarchyOrderWhateverOrderTheyAreMadeIn) {
    GameObject* early = world.createObject("Early");  // a root without a canvas, made first
    GameObject* late = canvas("Late", 0);
    Button* top = widget(late, "Top", {0, 0}, {100, 100});
    GameObject* nested = world.createObject("Nested", &early->transform());
    nested->addComponent<Canvas>();  // made last, but it lies under the first root
    Button* below = widget(nested, "Below", {0, 0}, {100, 100});
    EXPECT_EQ(events.raycastAll({640, 360}), (std::vector<GameObject*>{&top->gameObject(), &below->gameObject()}));
    world.destroy(late);
    frame();
    EXPECT_EQ(events.raycast({640, 360}), &below->gameObject());
}

TEST_F(UiWorld, AClickNeedsPressAndReleaseOnTheSameWidget) {
    GameObject* c = canvas("Canvas", 0);
    Button* left = widget(c, "Left", {-200, 0}, {100, 100});
    Button* right = widget(c, "Right", {200, 0}, {100, 100});
    Counter cl, cr;
    cl.count(left);
    cr.count(right);

    press({440, 360});
    frame();
    EXPECT_TRUE(left->isPressed());
    release({840, 360});  // slid off onto the other button
    frame();
    EXPECT_FALSE(left->isPressed());
    EXPECT_EQ(cl.n + cr.n, 0);

    press({440, 360});
    frame();
    move({445, 365});
    frame();
    release({445, 365});
    frame();
    EXPECT_EQ(cl.n, 1);

    press({640, 360});  // pressed on nothing, released on a button
    frame();
    release({840, 360});
    frame();
    EXPECT_EQ(cr.n, 0);
}

// Fingers on several buttons at once, let go in another order than pressed: each release clicks
// the button its own finger pressed, whichever pointers left before it.
TEST_F(UiWorld, EachFingerClicksWhatItPressedWhateverOrderTheyLeave) {
    GameObject* c = canvas("Canvas", 0);
    Button* buttons[3] = {widget(c, "A", {-300, 0}, {100, 100}), widget(c, "B", {0, 0}, {100, 100}),
                          widget(c, "C", {300, 0}, {100, 100})};
    Counter counts[3];
    for (int i = 0; i < 3; ++i) counts[i].count(buttons[i]);
    const Vec2 at[3] = {{340, 360}, {640, 360}, {940, 360}};
    for (int i = 0; i < 3; ++i) press(at[i], 10 + i);
    frame();
    for (Button* b : buttons) EXPECT_TRUE(b->isPressed());
    release(at[0], 10);  // the first pressed leaves first: the last takes its place
    frame();
    EXPECT_EQ(counts[0].n, 1);
    EXPECT_TRUE(buttons[1]->isPressed());
    EXPECT_TRUE(buttons[2]->isPressed());
    release(at[0], 12);  // C's finger slid onto A: no click anywhere
    frame();
    EXPECT_EQ(counts[0].n + counts[2].n, 1);
    release(at[1], 11);
    frame();
    EXPECT_EQ(counts[1].n, 1);
    for (Button* b : buttons) EXPECT_FALSE(b->isPressed());
}

TEST_F(UiWorld, NonInteractableOrDisabledButtonsDoNotReactButStillCover) {
    GameObject* c = canvas("Canvas", 0);
    Button* behind = widget(c, "Behind", {0, 0}, {300, 300});
    Button* front = widget(c, "Front", {0, 0}, {100, 100});
    Counter cb, cf;
    cb.count(behind);
    cf.count(front);

    front->interactable = false;
    tap({640, 360});
    EXPECT_EQ(cf.n, 0);
    EXPECT_EQ(cb.n, 0);  // the front one still takes the touch
    EXPECT_FALSE(front->isPressed());

    front->interactable = true;
    front->setEnabled(false);  // a disabled button's image still covers; no handler up the tree
    tap({640, 360});
    EXPECT_EQ(cf.n, 0);
    EXPECT_EQ(cb.n, 0);

    front->setEnabled(true);
    tap({640, 360});
    EXPECT_EQ(cf.n, 1);
}

TEST_F(UiWorld, TheHandlerIsTheNearestOneUpFromTheHitTarget) {
    GameObject* c = canvas("Canvas", 0);
    Button* b = widget(c, "Button", {0, 0}, {200, 80});
    GameObject* label = world.createObject("Text", &b->transform());
    label->addComponent<RectTransform>()->sizeDelta = {200, 80};
    label->addComponent<Text>()->text = "继续游戏";
    Counter cb;
    cb.count(b);
    EXPECT_EQ(events.raycast({640, 360}), label);
    tap({640, 360});
    EXPECT_EQ(cb.n, 1);
}

namespace {
// Receives scene bindings, as a game component would.
struct Receiver : Component {
    std::vector<std::string> calls;
    void accel(float v) { calls.push_back("accel " + std::to_string(v)); }
    void brake(bool on) { calls.push_back(on ? "brake on" : "brake off"); }
    void hello() { calls.push_back("hello"); }
};
void registerReceiver() {
    Registry::global()
        .component<Receiver>("UiTestReceiver")
        .op("Accel", &Receiver::accel)
        .op("Brake", &Receiver::brake)
        .op("Hello", &Receiver::hello);
}
}  // namespace

TEST_F(UiWorld, PressAndReleaseTriggersActWhileHeldByTouchAndByKey) {
    registerReceiver();
    GameObject* target = world.createObject("BikeCamera");
    auto* rx = target->addComponent<Receiver>();
    GameObject* c = canvas("Canvas", 0);
    auto* gas = widget<EventTrigger>(c, "Gas", {500, -250}, {150, 150});
    gas->onPointerDownBindings.push_back({target, "Accel", 1.0f});
    gas->onPointerUpBindings.push_back({target, "Accel", 0.0f});
    gas->keys = {"up", "w"};
    auto* brake = widget<EventTrigger>(c, "Brake", {-500, -250}, {150, 150});
    brake->onPointerDownBindings.push_back({target, "Brake", true});
    brake->onPointerUpBindings.push_back({target, "Brake", false});

    Vec2 gasAt{640 + 500, 360 + 250}, brakeAt{640 - 500, 360 + 250};
    EXPECT_FALSE(gas->isHeld());
    press(gasAt, 1);
    frame();
    EXPECT_TRUE(gas->isHeld());  // the held look while the finger stays
    EXPECT_FALSE(brake->isHeld());
    press(brakeAt, 2);  // a second finger while the first holds
    frame();
    frame();
    EXPECT_TRUE(gas->isHeld());
    EXPECT_TRUE(brake->isHeld());
    release({0, 0}, 1);  // released anywhere: the pressed control hears it
    frame();
    EXPECT_FALSE(gas->isHeld());
    release(brakeAt, 2);
    frame();
    EXPECT_FALSE(brake->isHeld());
    EXPECT_EQ(rx->calls, (std::vector<std::string>{"accel 1.000000", "brake on", "accel 0.000000", "brake off"}));

    rx->calls.clear();
    input.feedKey(Key::W, true);
    frame();
    frame();
    EXPECT_TRUE(gas->isHeld());  // a key holds it as a finger does
    input.feedKey(Key::W, false);
    frame();
    EXPECT_FALSE(gas->isHeld());
    EXPECT_EQ(rx->calls, (std::vector<std::string>{"accel 1.000000", "accel 0.000000"}));

    gas->gameObject().setActive(false);  // hidden controls do not answer keys
    input.feedKey(Key::Up, true);
    frame();
    EXPECT_EQ(rx->calls.size(), 2u);
    input.feedKey(Key::Up, false);
    frame();

    // A control made while the game runs answers its keys; one that has ended does not.
    auto* boost = widget<EventTrigger>(c, "Boost", {0, -250}, {150, 150});
    boost->onPointerDownBindings.push_back({target, "Brake", true});
    boost->keys = {"b"};
    input.feedKey(Key::B, true);
    frame();
    EXPECT_EQ(rx->calls.back(), "brake on");
    input.feedKey(Key::B, false);
    frame();
    world.destroy(&boost->gameObject());
    frame();
    rx->calls.clear();
    input.feedKey(Key::B, true);
    frame();
    EXPECT_TRUE(rx->calls.empty());
}

TEST_F(UiWorld, ButtonBindingsRunBeforeCodeHandlers) {
    registerReceiver();
    GameObject* target = world.createObject("Manager");
    auto* rx = target->addComponent<Receiver>();
    GameObject* c = canvas("Canvas", 0);
    Button* b = widget(c, "Home", {0, 0}, {100, 100});
    b->onClick.push_back({target, "Hello", {}});
    b->clicked.subscribe([&] { rx->calls.push_back("code"); });
    tap({640, 360});
    EXPECT_EQ(rx->calls, (std::vector<std::string>{"hello", "code"}));
}
