/*
 * Opens one GL surface for the process, gives each test a fresh world and UI renderer on top of
 * it, and reads drawn frames back as RGBA bytes. SetUp must obtain the surface before it builds
 * the renderer, which keeps using that pointer; TearDown drops the renderer, and the surface goes
 * only when the suite ends. The builders assemble objects that draw() then steps, batches, renders
 * and copies into a Pixels, so an earlier Pixels does not follow later changes to the world.
 */
#include "tests/ui/draw/ui_draw_fixture.h"

#include <cmath>
#include <cstdlib>

namespace mt::test {

namespace {
std::unique_ptr<RenderBackend> surface;
std::string failure;
bool tried = false;

WindowOptions surfaceOptions(bool offscreen) {
    WindowOptions o;
    o.width = kSurfaceWidth;
    o.height = kSurfaceHeight;
    o.resizable = false;
    o.vsync = false;
    o.offscreen = offscreen;
    o.hidden = !offscreen;
    return o;
}
}  // namespace

RenderBackend* uiSurface(std::string* why) {
    // Creation is attempted once: where no context can be had, later tests get the stored reason
    // at once instead of retrying both drivers.
    if (!tried) {
        tried = true;
        std::string error;
        surface = makeGlBackend(surfaceOptions(true), &error);
        failure = "offscreen driver: " + error;
        if (!surface && std::getenv("DISPLAY")) {
            surface = makeGlBackend(surfaceOptions(false), &error);
            if (!surface) failure += "; on the display: " + error;
        }
    }
    if (!surface && why) *why = failure;
    return surface.get();
}

void releaseUiSurface() { surface.reset(); }

std::shared_ptr<FontLibrary> sharedFonts() {
    static std::shared_ptr<FontLibrary> fonts = std::make_shared<FontLibrary>();
    return fonts;
}

std::filesystem::path resourceRoot() {
    // The environment variable wins over the macro of the same name, so a built binary can be
    // pointed at another source tree.
    const char* src = std::getenv("MT_SOURCE_DIR");
    return std::filesystem::path(src ? src : MT_SOURCE_DIR) / "content" / "resources";
}

Color Pixels::at(int x, int y) const {
    // Rows are stored one after another, four bytes a pixel: in a 320-wide frame, (2, 1) starts at
    // byte (320 + 2) * 4 = 1288. There is no range check, so callers clip first.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

int Pixels::count(int x0, int y0, int x1, int y1, Color c, float tol) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
            const Color p = at(x, y);
            if (std::abs(p.r - c.r) <= tol && std::abs(p.g - c.g) <= tol && std::abs(p.b - c.b) <= tol) ++n;
        }
    return n;
}

std::array<int, 4> Pixels::bounds(Color c, float tol) const {
    // The seeds are inverted so that the first match replaces all four; a lone match at (5, 7)
    // gives {5, 7, 6, 8}. Without a match they would come back as they are, hence `any`.
    std::array<int, 4> b{width, height, 0, 0};
    bool any = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color p = at(x, y);
            if (std::abs(p.r - c.r) > tol || std::abs(p.g - c.g) > tol || std::abs(p.b - c.b) > tol) continue;
            any = true;
            b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
        }
    return any ? b : std::array<int, 4>{0, 0, 0, 0};
}

void UiDrawWorld::SetUp() {
    world.log().setEcho(false);
    input.setScreenSize(kSurfaceWidth, kSurfaceHeight);
    std::string why;
    gl = uiSurface(&why);
    // The skip returns from SetUp and keeps the test body from running, so bodies may use `gl` and
    // `ui` unchecked.
    if (!gl) GTEST_SKIP() << "no OpenGL context here: " << why;
    ui = std::make_unique<UiRenderer>(gl, sharedFonts(), resourceRoot());
}

GameObject* UiDrawWorld::canvas(const char* name, int sortingOrder, bool constant) {
    GameObject* c = world.createObject(name);
    auto* cv = c->addComponent<Canvas>();
    cv->sortingOrder = sortingOrder;
    if (constant) cv->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    return c;
}

GameObject* UiDrawWorld::rect(GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
    GameObject* o = world.createObject(name, &parent->transform());
    auto* rt = o->addComponent<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

Image* UiDrawWorld::image(GameObject* parent, const char* name, Vec2 pos, Vec2 size, Color c, const char* sprite) {
    auto* img = rect(parent, name, pos, size)->addComponent<Image>();
    img->color = c;
    img->sprite = sprite;
    return img;
}

Text* UiDrawWorld::text(GameObject* parent, const char* name, Vec2 pos, Vec2 size, const std::string& s, int fontSize,
                        Color c) {
    auto* t = rect(parent, name, pos, size)->addComponent<Text>();
    t->text = s;
    t->fontSize = fontSize;
    t->color = c;
    return t;
}

Pixels UiDrawWorld::draw() {
    // Input fed and properties changed since the last draw take effect in this step, before
    // anything is batched.
    world.frame(1.0f / 60);
    batch.begin(gl->width(), gl->height());
    ui->draw(world, batch);
    batch.setScissor(std::nullopt);
    gl->drawFrame(world, batch);
    Pixels p;
    EXPECT_TRUE(gl->readPixels(p.rgba, p.width, p.height));
    if (const char* dir = std::getenv("MT_UI_TEST_DUMP")) {
        // The counter runs across the whole process, so several draws in one test get separate
        // files.
        static int n = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        writePng(std::filesystem::path(dir) / (std::string(info->name()) + "_" + std::to_string(++n) + ".png"), p.width,
                 p.height, p.rgba);
    }
    return p;
}

}  // namespace mt::test
