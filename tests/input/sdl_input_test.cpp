// The live SDL source: SDL's events, pushed into its queue as the system would, become the
// input service's keys, touches, acceleration and the window's close request.
#include "engine/input/sdl_input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/input/sdl_key_map.h"

using namespace mt;

namespace {

// Drives SdlInput through SDL's real event queue: small builders make the events, LiveWorld's
// frame pushes them, and the world frame that follows lets the source turn them into input for the
// InputService. Tests then read keys, touches and acceleration from the service, and the close
// request from the source itself. The left mouse button takes finger number 0 and real fingers
// count from 1, so the two do not collide. Without an accelerometer the right mouse button stands
// in for tilting.
SDL_Event keyEvent(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event mouseButton(Uint8 button, bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// x and y are fractions of the window, as SDL reports fingers, not pixels; mouse events carry
// pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

struct LiveWorld : ::testing::Test {
    World w;
    InputService& input = w.addService<InputService>();
    SdlInput sdl;

    LiveWorld() {
        w.log().setEcho(false);
        input.addSource(sdl);
        // SDL has one queue for the whole process, so events left by an earlier test or by
        // start-up would otherwise reach the first frame.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The events happen before the next frame, which sees them.
    void frame(std::vector<SDL_Event> events = {}) {
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative value on failure, so anything but 1 stops here.
        for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        w.frame(1.0f / 60);
    }
    // Gives null if no touch has that id. The pointer leads into the service's list, so look it up
    // again after each frame.
    const Touch* touch(int id) const {
        for (const Touch& t : input.touches())
            if (t.fingerId == id) return &t;
        return nullptr;
    }
};

}  // namespace

TEST(SdlKeyMap, NamesTheKeysTheGameReads) {
    struct Case {
        SDL_Keycode sdl;
        const char* name;
    } cases[] = {
        {SDLK_a, "a"},          {SDLK_z, "z"},         {SDLK_0, "0"},           {SDLK_9, "9"},
        {SDLK_UP, "up"},        {SDLK_SPACE, "space"}, {SDLK_LSHIFT, "left shift"}, {SDLK_RSHIFT, "right shift"},
        {SDLK_PAGEUP, "page up"}, {SDLK_PAGEDOWN, "page down"}, {SDLK_RETURN, "return"}, {SDLK_ESCAPE, "escape"},
        {SDLK_AC_BACK, "escape"}, {SDLK_F11, "f11"},   {SDLK_F12, "f12"},       {SDLK_F1, "f1"},
    };
    for (const Case& c : cases) EXPECT_EQ(keyName(keyFromSdlKeycode(c.sdl)), c.name) << c.name;
    // A key outside the map gives None and not an error.
    EXPECT_EQ(keyFromSdlKeycode(SDLK_CAPSLOCK), Key::None);
}

TEST_F(LiveWorld, KeysArePressedAndReleasedAndRepeatsAreNotNewPresses) {
    frame({keyEvent(SDLK_UP, true)});
    EXPECT_TRUE(input.keyDown(Key::Up));
    frame({keyEvent(SDLK_UP, true, true)});
    EXPECT_TRUE(input.key(Key::Up));
    EXPECT_FALSE(input.keyDown(Key::Up));
    frame({keyEvent(SDLK_UP, false)});
    EXPECT_TRUE(input.keyUp(Key::Up));
    // The phone's back key is the game's back key.
    frame({keyEvent(SDLK_AC_BACK, true)});
    EXPECT_TRUE(input.backKeyDown());
}

TEST_F(LiveWorld, TheLeftMouseButtonIsTouchZero) {
    frame({mouseMotion(5, 5), mouseButton(SDL_BUTTON_LEFT, true, 100, 200)});
    ASSERT_NE(touch(0), nullptr);
    EXPECT_EQ(touch(0)->phase, TouchPhase::Began);
    EXPECT_EQ(touch(0)->position, Vec2(100, 200));
    frame({mouseMotion(130, 210)});
    EXPECT_EQ(touch(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(touch(0)->deltaPosition, Vec2(30, 10));
    frame({mouseButton(SDL_BUTTON_LEFT, false, 130, 210)});
    EXPECT_EQ(touch(0)->phase, TouchPhase::Ended);
    frame({mouseMotion(300, 300)});
    EXPECT_TRUE(input.touches().empty()) << "a move without the button is no touch";
    // Mouse events SDL makes up from a finger would count that finger twice.
    frame({mouseButton(SDL_BUTTON_LEFT, true, 10, 10, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(input.touches().empty());
}

TEST_F(LiveWorld, FingersAreTouchesFromOneAtScreenPixels) {
    input.setScreenSize(1000, 500);
    // Numbers go by the order of going down, not by SDL's ids: 77 becomes touch 1 and 9 becomes
    // touch 2. Positions are scaled by the screen size, 0.5 × 1000 and 0.5 × 500 for the first.
    frame({finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 9, 0.1f, 0.2f)});
    ASSERT_EQ(input.touches().size(), 2u);
    ASSERT_NE(touch(1), nullptr);
    EXPECT_EQ(touch(1)->position, Vec2(500, 250));
    ASSERT_NE(touch(2), nullptr);
    EXPECT_EQ(touch(2)->position, Vec2(100, 100));
    // Finger 77 lifts while 9 stays down, which frees number 1 and leaves 2 taken for the next
    // step.
    frame({finger(SDL_FINGERMOTION, 9, 0.2f, 0.2f), finger(SDL_FINGERUP, 77, 0.5f, 0.5f)});
    EXPECT_EQ(touch(1)->phase, TouchPhase::Ended);
    EXPECT_EQ(touch(2)->phase, TouchPhase::Moved);
    EXPECT_EQ(touch(2)->position, Vec2(200, 100));
    // A new finger takes the lowest free number again.
    frame({finger(SDL_FINGERDOWN, 5, 0.9f, 0.9f)});
    ASSERT_NE(touch(1), nullptr);
    EXPECT_EQ(touch(1)->position, Vec2(900, 450));
    EXPECT_EQ(touch(1)->phase, TouchPhase::Began);
}

TEST_F(LiveWorld, WithoutAnAccelerometerTheRightMouseButtonTiltsTheDevice) {
    if (sdl.hasAccelerometer()) GTEST_SKIP() << "this machine has an accelerometer";
    input.setScreenSize(1280, 720);
    frame({mouseButton(SDL_BUTTON_RIGHT, true, 960, 100)});
    // The offset from the screen centre over half the width: (960 - 640) / 640 = 0.5. The vector
    // keeps length 1, so the other parts shrink as x grows.
    EXPECT_NEAR(input.acceleration().x, 0.5f, 1e-6);
    EXPECT_NEAR(glm::length(input.acceleration()), 1.0f, 1e-5);
    frame({mouseMotion(0, 100)});
    EXPECT_NEAR(input.acceleration().x, -1.0f, 1e-6);
    // Far outside the window the ratio would be about 6.8; it is held at 1.
    frame({mouseMotion(5000, 100)});
    EXPECT_NEAR(input.acceleration().x, 1.0f, 1e-6);
    EXPECT_TRUE(input.touches().empty()) << "tilting is no touch";
    frame({mouseButton(SDL_BUTTON_RIGHT, false, 5000, 100)});
    EXPECT_EQ(input.acceleration(), Vec3(0, 0, -1)) << "released, the device lies flat";
}

TEST_F(LiveWorld, ClosingTheWindowIsRemembered) {
    frame();
    EXPECT_FALSE(sdl.closeRequested());
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    frame({e});
    EXPECT_TRUE(sdl.closeRequested());
}
