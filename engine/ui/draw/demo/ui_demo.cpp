// Draws a sample HUD over a plain background and writes it to a PNG: the tip panel with the
// healthy-gaming reminder, the dashboard (speed digits, gear letter, needle on a gauge, boost
// bar), the on-screen driving controls and a loading bar.
//   ui_demo OUT.png [--width W] [--height H] [--font PATH] [--offscreen]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/ui/draw/ui_draw.h"
#include "engine/ui/ui.h"

using namespace mt;

namespace {

constexpr Color kInk{0.16f, 0.18f, 0.22f, 1};
constexpr Color kShade{0.05f, 0.06f, 0.08f, 0.55f};
constexpr Color kOrange{1.0f, 0.55f, 0.12f, 1};

struct Hud {
    World& w;

    // A rectangle under `parent` anchored at `anchor` (0 … 1 of the parent), its pivot `pos` from it.
    GameObject* rect(GameObject* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
        GameObject* o = w.createObject(name, &parent->transform());
        auto* rt = o->addComponent<RectTransform>();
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

GameObject* canvas(World& w, const char* name, int order) {
    GameObject* c = w.createObject(name);
    c->addComponent<Canvas>()->sortingOrder = order;
    return c;
}

void buildHud(World& w) {
    Hud h{w};
    GameObject* play = canvas(w, "Canvas", 0);

    // Level and clock, top left.
    Image* info = h.image(play, "LevelInfo", {0, 1}, {190, -52}, {340, 72}, kShade, "rounded");
    h.label(h.rect(&info->gameObject(), "Level", {0, 0.5f}, {24, 0}, {120, 60}, {0, 0.5f}), "第 3 关", 30, Color::white(), true,
            Text::Anchor::MiddleLeft);
    h.label(h.rect(&info->gameObject(), "Clock", {1, 0.5f}, {-24, 0}, {190, 60}, {1, 0.5f}), "剩余时间 01:27", 24,
            {1, 0.86f, 0.45f, 1}, false, Text::Anchor::MiddleRight);
    h.button(play, "Pause", {1, 1}, {-60, -52}, {84, 72}, kShade, "rounded", "暂停", 24);

    // Steering, bottom left; pedals and the rest, bottom right.
    h.button(play, "SteerLeft", {0, 0}, {110, 110}, {140, 140}, kShade, "circle", "◀", 52);
    h.button(play, "SteerRight", {0, 0}, {280, 110}, {140, 140}, kShade, "circle", "▶", 52);
    h.button(play, "Brake", {1, 0}, {-330, 100}, {130, 130}, {0.86f, 0.22f, 0.2f, 0.9f}, "rounded", "刹车", 30);
    h.button(play, "Throttle", {1, 0}, {-170, 120}, {150, 170}, {0.18f, 0.68f, 0.32f, 0.92f}, "rounded", "油门", 32);
    h.button(play, "Boost", {1, 0}, {-170, 270}, {150, 84}, kOrange, "rounded", "加速", 28);
    h.button(play, "Camera", {1, 0}, {-330, 222}, {130, 58}, kShade, "rounded_small", "视角", 24);
    Button* reset = h.button(play, "Reset", {1, 0}, {-330, 290}, {130, 58}, kShade, "rounded_small", "复位", 24);
    reset->interactable = false;  // cooling down: faded

    // The dashboard, bottom centre.
    GameObject* dash = h.rect(play, "Dashboard", {0.5f, 0}, {0, 140}, {420, 260});
    h.image(dash, "Gauge", {0.5f, 0.5f}, {-90, 0}, {240, 240}, Color::white(), "gauge");
    const char* digits[] = {"0", "1", "2", "3", "4", "5"};
    for (int k = 0; k <= 5; ++k) {
        const float a = (175.0f - 50.0f * k) * kDeg2Rad;
        GameObject* d = h.rect(dash, digits[k], {0.5f, 0.5f}, Vec2(-90, 0) + 66.0f * Vec2(std::cos(a), std::sin(a)), {30, 30});
        h.label(d, digits[k], 20, {0.9f, 0.92f, 0.95f, 1});
    }
    GameObject* rpm = h.rect(dash, "RpmUnit", {0.5f, 0.5f}, {-90, -52}, {120, 24});
    h.label(rpm, "×1000 rpm", 15, {0.75f, 0.78f, 0.82f, 1});
    Image* needle = h.image(dash, "Needle", {0.5f, 0.5f}, {-90, 0}, {200, 200}, kOrange, "needle");
    const float thisAngle = clamp(3900.0f / 20 - 175, -180, 90);
    needle->transform().setEulerAngles({0, 0, -thisAngle});

    GameObject* speed = h.rect(dash, "Speed", {0.5f, 0.5f}, {120, 40}, {170, 80});
    Text* speedText = h.label(speed, "87", 68, Color::white(), true);
    speed->addComponent<Outline>()->effectDistance = {2, -2};
    speedText->gameObject().addComponent<Outline>()->effectColor = {0, 0, 0, 0.6f};
    GameObject* unit = h.rect(dash, "Unit", {0.5f, 0.5f}, {120, -10}, {170, 26});
    h.label(unit, "km/h", 20, {0.85f, 0.88f, 0.92f, 1});
    Image* gearBox = h.image(dash, "GearBox", {0.5f, 0.5f}, {52, -62}, {56, 56}, kShade, "rounded_small");
    h.label(&gearBox->gameObject(), "3", 38, Color::green(), true);
    GameObject* gearLabel = h.rect(dash, "GearLabel", {0.5f, 0.5f}, {140, -62}, {100, 30});
    h.label(gearLabel, "档位", 20, {0.85f, 0.88f, 0.92f, 1}, false, Text::Anchor::MiddleLeft);
    h.image(dash, "BoostBack", {0.5f, 0.5f}, {120, -104}, {190, 18}, {0.1f, 0.1f, 0.12f, 0.6f}, "bar");
    GameObject* fill = h.rect(dash, "BoostBar", {0.5f, 0.5f}, {25, -104}, {190, 18}, {0, 0.5f});
    auto* bar = fill->addComponent<Image>();
    bar->sprite = "bar";
    bar->color = kOrange;
    const float powerShift = 65;
    fill->transform().setLocalScale({powerShift / 100, 1, 1});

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
    fr->anchorMin = {0, 0};
    fr->anchorMax = {0, 1};
    fr->sizeDelta = {0, -22};
    slider->fillRect = fr;
    slider->interactable = false;
    slider->setValue(0.68f);
    Text* pct = h.label(h.rect(load, "Label", {0.5f, 1}, {0, 0}, {360, 24}), "正在加载… 68%", 18, Color::white(), false,
                        Text::Anchor::UpperCenter);
    pct->gameObject().addComponent<Outline>()->effectColor = {0, 0, 0, 0.5f};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_demo OUT.png [--width W] [--height H] [--font PATH] [--offscreen]\n");
        return 2;
    }
    const std::string out = argv[1];
    WindowOptions wo;
    wo.resizable = false;
    wo.vsync = false;
    UiDrawSettings settings;
    for (int i = 2; i < argc; ++i) {
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (!std::strcmp(argv[i], "--width")) wo.width = std::atoi(next());
        else if (!std::strcmp(argv[i], "--height")) wo.height = std::atoi(next());
        else if (!std::strcmp(argv[i], "--font")) settings.fontFile = next();
        else if (!std::strcmp(argv[i], "--offscreen")) wo.offscreen = true;
    }
    registerRenderTypes();
    registerUiTypes();
    std::string error;
    auto backend = makeGlBackend(wo, &error);
    if (!backend) {
        std::fprintf(stderr, "ui_demo: %s\n", error.c_str());
        return 1;
    }
    World w;
    Renderer& r = Renderer::install(w, std::move(backend));
    w.addService<EventSystem>(w);
    w.service<InputService>()->setScreenSize(r.width(), r.height());
    UiRenderer& ui = UiRenderer::install(w, r, settings);

    GameObject* cam = w.createObject("Main Camera");
    auto* c = cam->addComponent<Camera>();
    c->clearFlags = CameraClear::SolidColor;
    c->backgroundColor = {0.42f, 0.52f, 0.60f, 1};
    buildHud(w);

    for (int i = 0; i < 3; ++i) w.frame(1.0f / 30);
    if (!r.screenshot(out)) {
        std::fprintf(stderr, "ui_demo: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("ui_demo: %dx%d, %d graphics, %d glyphs, %d atlas pages, %d draw calls -> %s\n", r.width(), r.height(),
                ui.stats().graphics, ui.stats().glyphs, ui.atlas() ? ui.atlas()->pageCount() : 0, r.stats().drawCalls,
                out.c_str());
    return 0;
}
