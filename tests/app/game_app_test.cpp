#include "app/game_app.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/draw/ui_renderer.h"
#include "tests/platform/temp_dir.h"

using namespace mt;

namespace {

// Quits in its third frame, and writes a preference on the way.
struct Quitter : Component {
    int frames = 0;
    void update() override {
        Prefs::setInt("frames", ++frames);
        if (frames == 3) Device::quit();
    }
};

}  // namespace

TEST(GameApp, RunStopsAfterTheFrameInWhichTheGameQuits) {
    test::TempDir dir;
    AppOptions o;
    o.headless = true;
    o.frames = 100;
    o.prefs = dir / "prefs.db";
    o.content = std::string(MT_SOURCE_DIR) + "/tests/app/data/empty";
    GameApp app(o);
    app.world().log().setEcho(false);
    app.world().createObject("quitter")->addComponent<Quitter>();
    EXPECT_EQ(app.run(), 0);
    RunReport::Json r = app.report().json();
    EXPECT_EQ(r["frames"], 3);
    EXPECT_EQ(r["prefs"]["frames"], 3);
}

TEST(GameApp, TheFontOptionIsTheFontOfTheUiTexts) {
    // Another file than the one the game would find by itself, so the option shows.
    auto regular = FontLibrary::findCjkFont(false), cjk = FontLibrary::findCjkFont(true);
    if (!regular || !cjk || cjk->path == regular->path) GTEST_SKIP() << "no second CJK font file on this machine";
    test::TempDir dir;
    AppOptions o;
    o.headless = true;
    o.frames = 1;
    o.prefs = dir / "prefs.db";
    o.content = std::string(MT_SOURCE_DIR) + "/tests/app/data/empty";
    o.font = cjk->path;
    GameApp app(o);
    UiRenderer* ui = app.world().service<UiRenderer>();
    ASSERT_NE(ui, nullptr);
    // A headless run that lays out no text never opens a font; the first use opens the one asked for.
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(ui->fonts().loaded());
    ASSERT_NE(ui->fonts().defaultFace(), nullptr);
    EXPECT_EQ(ui->fonts().defaultFace()->file().path, cjk->path);
}
