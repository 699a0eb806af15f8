// Worlds with the UI drawn for real: one OpenGL surface of 320 × 180 for the whole suite (SDL's
// offscreen driver, or a hidden window where a display exists), the system's Chinese font, and
// helpers that build canvases, images and texts in a line each and read the drawn pixels back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/ui/draw/ui_draw.h"
#include "engine/ui/ui.h"

namespace mt::test {

inline constexpr int kSurfaceWidth = 320;
inline constexpr int kSurfaceHeight = 180;

// Null (with the reason in `why`) when no OpenGL context can be had here.
RenderBackend* uiSurface(std::string* why);
void releaseUiSurface();
// The fonts every test shares (opening the CJK collection once is enough).
std::shared_ptr<FontLibrary> sharedFonts();
// The game's own resource folder, found through MT_SOURCE_DIR.
std::filesystem::path resourceRoot();

struct Pixels {
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;

    Color at(int x, int y) const;
    // Pixels inside [x0, x1) × [y0, y1) (clipped to the frame) that are within `tol` of `c`.
    int count(int x0, int y0, int x1, int y1, Color c, float tol = 0.1f) const;
    int count(Color c, float tol = 0.1f) const { return count(0, 0, width, height, c, tol); }
    // The bounding box of the pixels near `c`, as [x0, y0, x1, y1); all zero when none.
    std::array<int, 4> bounds(Color c, float tol = 0.1f) const;
};

// A world of kSurfaceWidth × kSurfaceHeight pixels with the event system and a UI drawer.
struct UiDrawWorld : ::testing::Test {
    World world;
    EventSystem& events = world.addService<EventSystem>(world);
    InputService& input = *world.service<InputService>();
    RenderBackend* gl = nullptr;
    std::unique_ptr<UiRenderer> ui;
    Batch2D batch;

    static void TearDownTestSuite() { releaseUiSurface(); }
    void SetUp() override;
    void TearDown() override { ui.reset(); }

    // A root canvas; `constant` keeps one canvas unit one pixel, else it scales from 1280 × 720.
    GameObject* canvas(const char* name, int sortingOrder = 0, bool constant = true);
    // An object with a rectangle under `parent`: its pivot `pos` units from the parent's centre.
    GameObject* rect(GameObject* parent, const char* name, Vec2 pos, Vec2 size);
    Image* image(GameObject* parent, const char* name, Vec2 pos, Vec2 size, Color c, const char* sprite = "");
    Text* text(GameObject* parent, const char* name, Vec2 pos, Vec2 size, const std::string& s, int fontSize = 24,
               Color c = Color::white());
    // Runs a frame, draws the canvases over a black frame and reads it back.
    Pixels draw();
};

}  // namespace mt::test
