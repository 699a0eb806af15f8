// A gamepad on the proving ground, through SDL's virtual joystick: plugged in while the game runs,
// its trigger drives the bike, its stick and d-pad steer, its face buttons boost and brake, all
// through the on-screen controls; pulled out, what it held lets go.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "app/game_app.h"
#include "bike/bike_control.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "tests/platform/temp_dir.h"

using namespace mt;
using namespace mt::test;

namespace {

class Gamepad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SDL_VIDEODRIVER")) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            unsetVideo_ = true;
        }
        // The offscreen window never has the focus, without which SDL holds a pad's events back.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        AppOptions o;
        o.scene = "proving_ground";
        o.host = "recording";
        o.prefs = dir_ / "prefs.db";
        o.fixedFrames = true;
        o.frames = 1;
        app_ = std::make_unique<GameApp>(o);
        app_->world().log().setEcho(false);
        if (app_->run() != 0) GTEST_SKIP() << "no window could be opened here";
        bike_ = app_->world().find("Bike")->getComponent<BikeControl>();
        ASSERT_NE(bike_, nullptr);
    }
    void TearDown() override {
        unplug();
        app_.reset();
        if (unsetVideo_) unsetenv("SDL_VIDEODRIVER");
    }
    void plugIn() {
        device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device_, 0) << SDL_GetError();
        stick_ = SDL_JoystickOpen(device_);
        ASSERT_NE(stick_, nullptr) << SDL_GetError();
        frames(2);
    }
    void unplug() {
        if (!stick_) return;
        SDL_JoystickClose(stick_);
        SDL_JoystickDetachVirtual(device_);
        stick_ = nullptr;
        frames(2);
    }
    // A stick from −1 to 1, a trigger from 0 (let go) to 1.
    void axis(SDL_GameControllerAxis a, float v) {
        const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        SDL_JoystickSetVirtualAxis(stick_, a, static_cast<Sint16>(trigger ? -32768 + v * 65535 : v * 32767));
        frames(1);
    }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(stick_, b, down ? 1 : 0);
        frames(1);
    }
    void frames(int n) {
        CurrentWorld current(app_->world());
        for (int i = 0; i < n; ++i) app_->world().frame(1.0f / 60);
    }

    TempDir dir_;
    bool unsetVideo_ = false;
    std::unique_ptr<GameApp> app_;
    BikeControl* bike_ = nullptr;
    int device_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

TEST_F(Gamepad, TheTriggersStickAndButtonsRideTheBikeThroughTheOnScreenControls) {
    plugIn();
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    EXPECT_EQ(bike_->accelFwd, 1);
    frames(60);
    EXPECT_GT(bike_->speed, 2);

    // The stick steers beyond half way and lets go below a third, not in between.
    const struct {
        float x;
        float steer;
    } stick[] = {{0.4f, 0}, {0.6f, 1}, {0.4f, 1}, {0.2f, 0}, {-0.7f, -1}, {0, 0}};
    for (const auto& s : stick) {
        SCOPED_TRACE(s.x);
        axis(SDL_CONTROLLER_AXIS_LEFTX, s.x);
        EXPECT_EQ(bike_->steerAmount, s.steer);
    }
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(bike_->steerAmount, -1);
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    EXPECT_EQ(bike_->steerAmount, 0);

    button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_TRUE(bike_->brake);
    button(SDL_CONTROLLER_BUTTON_B, false);
    EXPECT_FALSE(bike_->brake);
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(bike_->shift);
    button(SDL_CONTROLLER_BUTTON_A, false);

    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    EXPECT_EQ(bike_->accelFwd, 0);
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1);
    EXPECT_EQ(bike_->accelBack, -1);

    // Pulled out with the brake held: the brake lets go.
    unplug();
    EXPECT_EQ(bike_->accelBack, 0);
}

TEST_F(Gamepad, TheOnScreenControlsDimWhileAPadIsInUse) {
    GameObject* canvas = app_->world().find("GameplayCanvas");
    ASSERT_NE(canvas, nullptr);
    auto controls = canvas->getComponentsInChildren<EventTrigger>(true);
    ASSERT_FALSE(controls.empty());
    Graphic* picture = controls.front()->gameObject().getComponent<Graphic>();
    ASSERT_NE(picture, nullptr);
    const float alpha = picture->color.a;

    plugIn();
    EXPECT_EQ(picture->color.a, alpha) << "plugging in alone is no use of the pad";
    button(SDL_CONTROLLER_BUTTON_A, true);
    button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_NEAR(picture->color.a, alpha / 3, 1e-6);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_x;
    SDL_PushEvent(&key);
    frames(1);
    EXPECT_EQ(picture->color.a, alpha);
}

}  // namespace
