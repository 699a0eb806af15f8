// The game in a real window under Xvfb losing the X input focus to another window and getting it
// back: a running level pauses with its panel and frozen time and every sound holds; coming back
// brings the sound back and leaves the level paused. Outside a level only the sound holds.
#include <gtest/gtest.h>

#include <memory>

#include "app/game_app.h"
#include "engine/audio/audio_service.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/core/game_object.h"
#include "game/game_manager.h"
#include "tests/platform/temp_dir.h"

// Last: Xlib's macros (None, Bool, Status …) would clash with the game's names.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

using namespace mt;

// Under the leak checker: libdbus, which SDL's video start connects to the session bus through,
// keeps a buffer for the life of the process on purpose.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

class WindowFocus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test runs under xvfb-run)";
        display_ = XOpenDisplay(nullptr);
        ASSERT_TRUE(display_);
        other_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 64, 64, 0, 0, 0);
        XMapWindow(display_, other_);
        XSync(display_, False);
    }
    void TearDown() override {
        app_.reset();
        if (display_) {
            XDestroyWindow(display_, other_);
            XCloseDisplay(display_);
        }
    }
    void start(const char* scene) {
        AppOptions o;
        o.scene = scene;
        o.prefs = dir_ / "prefs.db";
        o.width = 640;
        o.height = 360;
        o.fixedFrames = true;
        app_ = std::make_unique<GameApp>(o);
        int exitCode = 0;
        ASSERT_TRUE(app_->begin(exitCode)) << exitCode;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(Renderer::of(app_->world())->backend().window()->sdlWindow()), &info));
        game_ = info.info.x11.window;
        focus(game_);
    }
    // Hands the X focus to `w` and runs frames until the game has seen it.
    void focus(::Window w) {
        XSetInputFocus(display_, w, RevertToParent, CurrentTime);
        XSync(display_, False);
        const bool expected = w == game_;
        for (int i = 0; i < 120 && app_->foreground() != expected; ++i) {
            app_->frame(1.0f / 60);
            SDL_Delay(5);
        }
        ASSERT_EQ(app_->foreground(), expected);
        for (int i = 0; i < 3; ++i) app_->frame(1.0f / 60);
    }
    bool soundHeld() { return app_->world().service<AudioService>()->suspended(); }
    float timeScale() { return app_->world().time().timeScale; }

    test::TempDir dir_;
    Display* display_ = nullptr;
    ::Window other_ = 0, game_ = 0;
    std::unique_ptr<GameApp> app_;
};

TEST_F(WindowFocus, ALevelPausesWhenTheWindowLosesFocusAndStaysPausedWhenItComesBack) {
    start("level1");
    for (int i = 0; i < 30; ++i) app_->frame(1.0f / 60);
    ASSERT_TRUE(game_Manager::instance);
    ASSERT_FALSE(game_Manager::instance->ispause);

    focus(other_);
    EXPECT_TRUE(game_Manager::instance->ispause);
    EXPECT_TRUE(game_Manager::instance->pauseDialog->activeSelf());
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(soundHeld());

    focus(game_);
    EXPECT_TRUE(game_Manager::instance->ispause);
    EXPECT_EQ(timeScale(), 0);
    EXPECT_FALSE(soundHeld());
}

TEST_F(WindowFocus, OutsideALevelOnlyTheSoundHolds) {
    start("proving_ground");
    for (int i = 0; i < 10; ++i) app_->frame(1.0f / 60);
    focus(other_);
    EXPECT_TRUE(soundHeld());
    EXPECT_EQ(timeScale(), 1);
    focus(game_);
    EXPECT_FALSE(soundHeld());
    EXPECT_EQ(timeScale(), 1);
}

}  // namespace
