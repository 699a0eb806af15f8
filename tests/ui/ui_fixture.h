// A world with the UI and helpers to build widgets in a few lines.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace mt::test {

struct UiWorld : ::testing::Test {
    World world;
    EventSystem& events = world.addService<EventSystem>(world);
    InputService& input = *world.service<InputService>();

    UiWorld() { world.log().setEcho(false); }

    GameObject* canvas(const char* name, int sortingOrder) {
        GameObject* c = world.createObject(name);
        c->addComponent<Canvas>()->sortingOrder = sortingOrder;
        return c;
    }
    // A widget under `parent`: its pivot `pos` canvas units from the parent's centre.
    template <class W = Button>
    W* widget(GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
        GameObject* o = world.createObject(name, &parent->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        o->addComponent<Image>();
        return o->addComponent<W>();
    }
    void press(Vec2 at, int id = 0) { input.feedTouch(id, TouchPhase::Began, at); }
    void release(Vec2 at, int id = 0) { input.feedTouch(id, TouchPhase::Ended, at); }
    void move(Vec2 at, int id = 0) { input.feedTouch(id, TouchPhase::Moved, at); }
    void frame() { world.frame(1.0f / 60); }
    void tap(Vec2 at) {
        press(at);
        release(at);
        frame();
    }
};

}  // namespace mt::test
