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
#include "engine/ui/draw/demo/sample_hud.h"
#include "engine/ui/draw/ui_draw.h"
#include "engine/ui/ui.h"

using namespace mt;

// SDL's session-bus connection is kept until exit by design; leak checkers need not report it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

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
    demo::buildSampleHud(w);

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
