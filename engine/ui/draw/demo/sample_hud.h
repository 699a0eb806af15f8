// A sample HUD built in code: the tip panel with the healthy-gaming reminder, the dashboard
// (speed digits, gear letter, needle on a gauge, boost bar), the on-screen driving controls and a
// loading bar. The UI demo draws it; the UI benchmark times it.
#pragma once

#include <cmath>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/ui.h"

namespace mt::demo {

inline constexpr Color kInk{0.16f, 0.18f, 0.22f, 1};
inline constexpr Color kShade{0.05f, 0.06f, 0.08f, 0.55f};
inline constexpr Color kOrange{1.0f, 0.55f, 0.12f, 1};

// Small builders that stack on each other: rect makes an object with its RectTransform, image adds
// an Image to one, and button puts a label inside an image. The world is held by reference and
// must outlive this.
struct Hud {
    World& w;

    // A rectangle under `parent` anchored at `anchor` (0 … 1 of the parent), its pivot `pos` from it.
    GameObject* rect(GameObject* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
        GameObject* o = w.createObject(name, &parent->transform());
        auto* rt = o->addComponent<RectTransform>();
        // Both anchors coincide, so sizeDelta is the full size rather than a difference from the
        // parent's size.
        rt->anchorMin = rt->anchorMax = anchor;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        rt->pivot = pivot;
        return o;
    }
    Image* image(GameObject* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, Color c, const char* sprite) {
        auto* img = rect(parent, name, anchor, pos, size)->addComponent<Image>();
        img->color = c;
        img->sprite = sprite;
        return img;
    }
    // A text filling its parent.
    Text* label(GameObject* parent, const char* s, int size, Color c, bool bold = false, Text::Anchor a = Text::Anchor::MiddleCenter) {
        GameObject* o = w.createObject("Text", &parent->transform());
        auto* rt = o->addComponent<RectTransform>();
        // The anchors span the parent and sizeDelta adds nothing, so callers place a text by
        // sizing the rect they pass in.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        auto* t = o->addComponent<Text>();
        t->text = s;
        t->fontSize = size;
        t->color = c;
        t->alignment = a;
        if (bold) t->fontStyle = Text::FontStyle::Bold;
        return t;
    }
    Button* button(GameObject* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, Color c, const char* sprite,
                   const char* text, int fontSize, Color textColor = Color::white()) {
        Image* img = image(parent, name, anchor, pos, size, c, sprite);
        label(&img->gameObject(), text, fontSize, textColor, true);
        return img->gameObject().addComponent<Button>();
    }
};

inline GameObject* canvas(World& w, const char* name, int order) {
    GameObject* c = w.createObject(name);
    c->addComponent<Canvas>()->sortingOrder = order;
    return c;
}

// The widgets a test or benchmark turns while the HUD runs.
struct SampleHud {
    // Raw pointers that do not keep the widgets alive. They are null until buildSampleHud fills
    // them, and showDashboard needs all three set.
    Text* speed = nullptr;
    Image* needle = nullptr;
    GameObject* boostBar = nullptr;
};

// Sets the dashboard the way the chase camera's refresh does.
inline void showDashboard(SampleHud& hud, float speed, float motorRPM, float powerShift) {
    // The cast drops the fraction: 87.9 shows as 87.
    hud.speed->text = std::to_string(static_cast<int>(speed));
    // Up to the stop, 1000 rpm turns the needle 50 degrees, the spacing of the digits: 3900 / 20 −
    // 175 = 20, applied as −20 degrees, just short of the 4 at −25. The upper clamp holds the
    // needle from 5300 rpm on.
    const float thisAngle = clamp(motorRPM / 20 - 175, -180, 90);
    hud.needle->transform().setEulerAngles({0, 0, -thisAngle});
    // powerShift is a percentage: 65 scales the bar to 0.65 of its width. The pivot is the bar's
    // left end, so that end stays put.
    hud.boostBar->transform().setLocalScale({powerShift / 100, 1, 1});
}

// Builds two canvases, the driving HUD at order 0 and the tip panel with the loading bar at order
// 100, then shows sample values. Only the widgets that showDashboard changes are returned.
inline SampleHud buildSampleHud(World& w) {
    Hud h{w};
    GameObject* play = canvas(w, "Canvas", 0);

    // Level and clock, top left.
    Image* info = h.image(play, "LevelInfo", {0, 1}, {190, -52}, {340, 72}, kShade, "rounded");
    // Pivot and anchor sit on the matching side, so the text starts 24 units inside the panel's
    // left edge; the clock mirrors this on the right.
    h.label(h.rect(&info->gameObject(), "Level", {0, 0.5f}, {24, 0}, {120, 60}, {0, 0.5f}), "第 3 关", 30, Color::white(), true,
            Text::Anchor::MiddleLeft);
    h.label(h.rect(&info->gameObject(), "Clock", {1, 0.5f}, {-24, 0}, {190, 60}, {1, 0.5f}), "剩余时间 01:27", 24,
            {1, 0.86f, 0.45f, 1}, false, Text::Anchor::MiddleRight);
    h.button(play, "Pause", {1, 1}, {-60, -52}, {84, 72}, kShade, "rounded", "暂停", 24);

    // Steering, bottom left; pedals and the rest, bottom right.
    h.button(play, "SteerLeft", {0, 0}, {110, 110}, {140, 140}, kShade, "circle", "◀", 52);
    h.button(play, "SteerRight", {0, 0}, {280, 110}, {140, 140}, kShade, "circle", "▶", 52);
    h.button(play, "Brake", {1, 0}, {-330, 100}, {130, 130}, {0.86f, 0.22f, 0.2f, 0.9f}, "rounded", "刹车", 30);
    // Brake and throttle differ in height but share a bottom edge 35 units up: 100 − 65 and 120 −
    // 85.
    h.button(play, "Throttle", {1, 0}, {-170, 120}, {150, 170}, {0.18f, 0.68f, 0.32f, 0.92f}, "rounded", "油门", 32);
    h.button(play, "Boost", {1, 0}, {-170, 270}, {150, 84}, kOrange, "rounded", "加速", 28);
    h.button(play, "Camera", {1, 0}, {-330, 222}, {130, 58}, kShade, "rounded_small", "视角", 24);
    Button* reset = h.button(play, "Reset", {1, 0}, {-330, 290}, {130, 58}, kShade, "rounded_small", "复位", 24);
    reset->interactable = false;  // cooling down: faded

    // The dashboard, bottom centre.
    GameObject* dash = h.rect(play, "Dashboard", {0.5f, 0}, {0, 140}, {420, 260});
    // The centre (−90, 0) is shared by the gauge, the ring of digits and the needle; move all
    // three together.
    h.image(dash, "Gauge", {0.5f, 0.5f}, {-90, 0}, {240, 240}, Color::white(), "gauge");
    const char* digits[] = {"0", "1", "2", "3", "4", "5"};
    for (int k = 0; k <= 5; ++k) {
        // Digit k gets the angle the needle is turned to at k × 1000 rpm: 0 at 175 degrees, 3 at
        // 25, 5 at −75. A change here needs the same change in showDashboard.
        const float a = (175.0f - 50.0f * k) * kDeg2Rad;
        GameObject* d = h.rect(dash, digits[k], {0.5f, 0.5f}, Vec2(-90, 0) + 66.0f * Vec2(std::cos(a), std::sin(a)), {30, 30});
        h.label(d, digits[k], 20, {0.9f, 0.92f, 0.95f, 1});
    }
    // In the quarter the needle never sweeps, below left of the hub.
    GameObject* rpm = h.rect(dash, "RpmUnit", {0.5f, 0.5f}, {-124, -34}, {90, 22});
    h.label(rpm, "×1000 rpm", 14, {0.75f, 0.78f, 0.82f, 1});
    Image* needle = h.image(dash, "Needle", {0.5f, 0.5f}, {-90, 0}, {200, 200}, kOrange, "needle");

    GameObject* speed = h.rect(dash, "Speed", {0.5f, 0.5f}, {120, 40}, {170, 80});
    Text* speedText = h.label(speed, "87", 68, Color::white(), true);
    auto* speedOutline = speedText->gameObject().addComponent<Outline>();
    speedOutline->effectColor = {0, 0, 0, 0.6f};
    speedOutline->effectDistance = {2, -2};
    GameObject* unit = h.rect(dash, "Unit", {0.5f, 0.5f}, {120, -10}, {170, 26});
    h.label(unit, "km/h", 20, {0.85f, 0.88f, 0.92f, 1});
    Image* gearBox = h.image(dash, "GearBox", {0.5f, 0.5f}, {52, -62}, {56, 56}, kShade, "rounded_small");
    h.label(&gearBox->gameObject(), "3", 38, Color::green(), true);
    GameObject* gearLabel = h.rect(dash, "GearLabel", {0.5f, 0.5f}, {140, -62}, {100, 30});
    h.label(gearLabel, "档位", 20, {0.85f, 0.88f, 0.92f, 1}, false, Text::Anchor::MiddleLeft);
    h.image(dash, "BoostBack", {0.5f, 0.5f}, {120, -104}, {190, 18}, {0.1f, 0.1f, 0.12f, 0.6f}, "bar");
    // Placed by its left end at 25 = 120 − 190 / 2, so at full scale it covers BoostBack exactly.
    GameObject* fill = h.rect(dash, "BoostBar", {0.5f, 0.5f}, {25, -104}, {190, 18}, {0, 0.5f});
    auto* bar = fill->addComponent<Image>();
    bar->sprite = "bar";
    bar->color = kOrange;

    // The reminder on its own canvas above the game.
    GameObject* tips = canvas(w, "ZR_PausePanelManager", 100);
    Image* panel = h.image(tips, "TipPanel", {0.5f, 0.5f}, {0, 150}, {600, 250}, {1, 1, 1, 0.96f}, "rounded");
    h.label(h.rect(&panel->gameObject(), "Title", {0.5f, 1}, {0, -38}, {500, 44}), "温馨提示", 32, kInk, true);
    Text* body = h.label(h.rect(&panel->gameObject(), "Text", {0.5f, 0.5f}, {0, 6}, {520, 90}),
                         "健康游戏提醒：请合理安排游戏时间。适度游戏益脑，沉迷游戏伤身。", 26, {0.3f, 0.32f, 0.36f, 1});
    body->lineSpacing = 1.1f;
    h.button(&panel->gameObject(), "Button", {0.5f, 0}, {0, 52}, {225, 64}, kOrange, "rounded", "好的", 30);

    // A loading bar, as the start canvas shows it.
    GameObject* load = h.rect(tips, "Loading", {0.5f, 1}, {0, -40}, {360, 34});
    load->addComponent<Image>()->color = {0, 0, 0, 0};
    auto* slider = load->addComponent<Slider>();
    h.image(load, "Background", {0.5f, 0.5f}, {0, -6}, {360, 12}, {0.1f, 0.1f, 0.12f, 0.55f}, "bar");
    Image* fillImg = h.image(load, "Fill", {0, 0.5f}, {0, -6}, {0, 12}, {0.35f, 0.8f, 1, 1}, "bar");
    auto* fr = fillImg->gameObject().getComponent<RectTransform>();
    // Replaces the point anchor set by image: the fill now stretches with the parent's height, and
    // −22 leaves 34 − 22 = 12 units, as tall as Background.
    fr->anchorMin = {0, 0};
    fr->anchorMax = {0, 1};
    fr->sizeDelta = {0, -22};
    // Assigned before setValue, so the slider already has its fill when the value arrives. The 68%
    // in the label below is fixed text and must be changed along with the value.
    slider->fillRect = fr;
    slider->interactable = false;
    slider->setValue(0.68f);
    Text* pct = h.label(h.rect(load, "Label", {0.5f, 1}, {0, 0}, {360, 24}), "正在加载… 68%", 18, Color::white(), false,
                        Text::Anchor::UpperCenter);
    pct->gameObject().addComponent<Outline>()->effectColor = {0, 0, 0, 0.5f};

    SampleHud hud{speedText, needle, fill};
    // Until this call the needle is unturned and the boost bar full; only the speed text already
    // agrees.
    showDashboard(hud, 87, 3900, 65);
    return hud;
}

}  // namespace mt::demo

