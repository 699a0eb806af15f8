// What shows a slider's value: its fill rectangle spans from the start of its direction to the
// value, its handle sits at the value.
#include "tests/ui/ui_fixture.h"

using namespace mt;

namespace {
using SliderFill = test::UiWorld;
}

TEST_F(SliderFill, FillAndHandleFollowTheValueInEveryDirection) {
    GameObject* c = canvas("Canvas", 0);
    struct Case {
        Slider::Direction direction;
        int axis;
        float fillMin, fillMax, handle;  // at value 0.25 of 0 … 1
    } cases[] = {
        {Slider::Direction::LeftToRight, 0, 0, 0.25f, 0.25f},
        {Slider::Direction::RightToLeft, 0, 0.75f, 1, 0.75f},
        {Slider::Direction::BottomToTop, 1, 0, 0.25f, 0.25f},
        {Slider::Direction::TopToBottom, 1, 0.75f, 1, 0.75f},
    };
    for (const Case& k : cases) {
        auto* s = widget<Slider>(c, "Slider", {0, 0}, {200, 40});
        s->direction = k.direction;
        auto* fill = world.createObject("Fill", &s->transform())->addComponent<RectTransform>();
        auto* handle = world.createObject("Handle", &s->transform())->addComponent<RectTransform>();
        fill->anchorMin = {0, 0};
        fill->anchorMax = {1, 1};
        s->fillRect = fill;
        s->handleRect = handle;
        s->setValueWithoutNotify(0.25f);
        SCOPED_TRACE(static_cast<int>(k.direction));
        EXPECT_FLOAT_EQ(fill->anchorMin[k.axis], k.fillMin);
        EXPECT_FLOAT_EQ(fill->anchorMax[k.axis], k.fillMax);
        EXPECT_FLOAT_EQ(fill->anchorMin[1 - k.axis], 0) << "the other axis is left alone";
        EXPECT_FLOAT_EQ(fill->anchorMax[1 - k.axis], 1);
        EXPECT_FLOAT_EQ(handle->anchorMin[k.axis], k.handle);
        EXPECT_FLOAT_EQ(handle->anchorMax[k.axis], k.handle);
        // A new range moves them with the value's place in it: 0.25 is half of 0 … 0.5.
        s->setMaxValue(0.5f);
        EXPECT_FLOAT_EQ(handle->anchorMin[k.axis], 0.5f);
    }
}
