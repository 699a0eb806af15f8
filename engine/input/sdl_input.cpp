/*
 * Drains SDL's event queue and feeds keys, touches and acceleration to the input service. Each
 * event is offered to the gamepads first; what they don't take is sorted by type in handle().
 * Positions are scaled to the service's screen size, so poll() sets that size before the first
 * event, and window size changes refresh it. The button flags and the finger table carry state
 * from one event to the next, pairing each press with its moves and release.
 */
#include "engine/input/sdl_input.h"

#include <SDL2/SDL.h>
#include "lazy/sdl2.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input_service.h"
#include "engine/input/sdl_key_map.h"

namespace mt {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_EVENTS | SDL_INIT_SENSOR;

SDL_Window* sdlWindow(void* w) { return static_cast<SDL_Window*>(w); }

// SDL measures in m/s² with +y pointing away from the ground when the device stands upright;
// the game reads g with the opposite sign, so a device lying face up reads (0, 0, −1).
Vec3 gameAcceleration(const float (&data)[6]) {
    return Vec3(-data[0], -data[1], -data[2]) / SDL_STANDARD_GRAVITY;
}

SDL_Sensor* openAccelerometer() {
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL)
            if (SDL_Sensor* s = SDL_SensorOpen(i)) return s;
    return nullptr;
}

}  // namespace

SdlInput::SdlInput(void* window) : window_(window) {
    // A failed start leaves the queue empty: the game runs on without live input.
    SDL_InitSubSystem(kSubsystems);
    // With no accelerometer this stays null, which is what turns on the right-button tilt.
    sensor_ = openAccelerometer();
}

SdlInput::~SdlInput() {
    if (sensor_) SDL_SensorClose(static_cast<SDL_Sensor*>(sensor_));
    SDL_QuitSubSystem(kSubsystems);
}

void SdlInput::poll(InputService& input) {
    // The constructor has no input service to tell, so the size is first set here, before any
    // event position is scaled by it.
    if (!sizeKnown_) {
        syncScreenSize(input);
        sizeKnown_ = true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, input);
    // Passed on after the queue is empty, so the last device to act in this batch decides.
    input.setGamepadInUse(gamepads_.inUse());
}

void SdlInput::handle(const SDL_Event& e, InputService& input) {
    if (gamepads_.handle(e, input)) return;
    // Only presses take the lead away from a pad; pointer motion and releases leave the flag as it
    // is.
    if (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) gamepads_.setInUse(false);
    switch (e.type) {
        case SDL_QUIT: closeRequested_ = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) syncScreenSize(input);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) foreground_ = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) foreground_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND: foreground_ = false; break;
        case SDL_APP_DIDENTERFOREGROUND: foreground_ = true; break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;
            input.feedKey(keyFromSdlKeycode(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Only a change of state is fed, so a release whose press was never seen doesn't end a
            // touch that never began.
            if (e.button.button == SDL_BUTTON_LEFT && down != leftDown_) {
                leftDown_ = down;
                input.feedTouch(0, down ? TouchPhase::Began : TouchPhase::Ended,
                                windowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), input));
            } else if (e.button.button == SDL_BUTTON_RIGHT && !sensor_ && down != rightDown_) {
                rightDown_ = down;
                if (down) emulateTilt(static_cast<float>(e.button.x), input);
                else input.feedAccel(Vec3(0, 0, -1));
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (leftDown_)
                input.feedTouch(0, TouchPhase::Moved,
                                windowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), input));
            // Needs no sensor check: the flag is set only when there is no accelerometer.
            if (rightDown_) emulateTilt(static_cast<float>(e.motion.x), input);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only a finger going down may claim a number. A motion or release of an unknown
            // finger gets 0, which is the mouse's touch, and is dropped.
            const int n = fingerNumber(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (n == 0) break;
            const Vec2 pos(e.tfinger.x * static_cast<float>(input.screenWidth()),
                           e.tfinger.y * static_cast<float>(input.screenHeight()));
            const TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            input.feedTouch(n, phase, pos);
            // Freed only after the end is fed, so the next finger down can take the number.
            if (phase == TouchPhase::Ended) fingers_[static_cast<std::size_t>(n - 1)].reset();
            break;
        }
        case SDL_SENSORUPDATE:
            if (sensor_ && e.sensor.which == SDL_SensorGetInstanceID(static_cast<SDL_Sensor*>(sensor_)))
                input.feedAccel(gameAcceleration(e.sensor.data));
            break;
        default: break;
    }
}

// Mouse events count in window units, which can differ from drawable pixels: with an 800-wide
// window on a 1600-wide screen, x = 400 becomes 800. Without a usable window size the position
// passes through unchanged.
Vec2 SdlInput::windowToScreen(float x, float y, const InputService& input) const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(sdlWindow(window_), &w, &h);
    if (w <= 0 || h <= 0) return Vec2(x, y);
    return Vec2(x * static_cast<float>(input.screenWidth()) / static_cast<float>(w),
                y * static_cast<float>(input.screenHeight()) / static_cast<float>(h));
}

void SdlInput::emulateTilt(float windowX, InputService& input) const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(sdlWindow(window_), &w, &h);
    if (w <= 0) w = input.screenWidth();
    // At 600 in an 800-wide window x is 0.5 and z about −0.87, a vector of length 1. The clamp
    // also keeps the square root below from going negative when the pointer is dragged outside the
    // window.
    const float x = std::clamp(2.0f * windowX / static_cast<float>(w) - 1.0f, -1.0f, 1.0f);
    input.feedAccel(Vec3(x, 0, -std::sqrt(1.0f - x * x)));
}

void SdlInput::syncScreenSize(InputService& input) const {
    if (!window_) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdlWindow(window_), &w, &h);
    // Falls back to the window size when the drawable has none; if both are empty, the service
    // keeps the size it had.
    if (w <= 0 || h <= 0) SDL_GetWindowSize(sdlWindow(window_), &w, &h);
    if (w > 0 && h > 0) input.setScreenSize(w, h);
}

int SdlInput::fingerNumber(std::int64_t sdlFinger, bool allocate) {
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == sdlFinger) return static_cast<int>(i) + 1;
    if (!allocate) return 0;
    // With fingers 1 and 2 down, lifting 1 empties its slot: the next finger becomes 1 while the
    // other stays 2. The table grows only when no slot is empty.
    auto free = std::find(fingers_.begin(), fingers_.end(), std::nullopt);
    if (free == fingers_.end()) free = fingers_.insert(fingers_.end(), std::nullopt);
    *free = sdlFinger;
    return static_cast<int>(free - fingers_.begin()) + 1;
}

}  // namespace mt
