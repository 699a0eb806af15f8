// The live input of a desktop or phone: SDL's events turned into the input service's feed calls.
//
// - Keys by their labels (the keycode), so "r" is the key that says R; repeats are dropped. The
//   phone's back key (AC_BACK) is "escape", the game's back key.
// - The left mouse button is touch 0: pressed, moved while held, released. SDL's mouse events
//   made up from touches are ignored, the fingers come in themselves.
// - Fingers are touches 1, 2, … (the lowest free number at the moment a finger goes down), at
//   SDL's normalised finger position scaled to the screen.
// - Device acceleration, in g with the game's axes (a phone lying face up reads (0, 0, −1)), from
//   the first accelerometer SDL offers. Without one the right mouse button tilts the device:
//   while it is held, the pointer's horizontal position across the window sets x from −1 (left
//   edge) to +1 (right edge), the rest of 1 g staying on z; releasing it lays the device flat.
// - Screen coordinates are the input service's screen (screen.h): the window's drawable size,
//   which this source keeps the service up to date with, so the mouse and fingers land on the
//   pixels the canvases are drawn on.
// - Gamepads press the keys of the on-screen controls (sdl_gamepad.h).
// - Closing the window (or SDL's quit request) is remembered for whoever runs the frames, and so
//   is the window losing or regaining focus, or a phone sending the app to the background and
//   back.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/input/input_source.h"
#include "engine/input/sdl_gamepad.h"
#include "engine/math/math.h"

union SDL_Event;

namespace mt {

class SdlInput : public InputSource {
public:
    // `sdlWindow` is the SDL_Window the events belong to; null reads positions as screen pixels
    // (tests without a window). Starts SDL's event and sensor subsystems for its lifetime.
    explicit SdlInput(void* sdlWindow = nullptr);
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Drains SDL's event queue into `input`.
    void poll(InputService& input) override;

    // The window was closed or the system asked the program to end.
    bool closeRequested() const { return closeRequested_; }
    // Whether the game is in the player's sight: the window has focus, the app is in front.
    // Starts true; the last focus or background event decides.
    bool foreground() const { return foreground_; }
    // A real accelerometer drives the acceleration (else the right mouse button does).
    bool hasAccelerometer() const { return sensor_ != nullptr; }
    // The gamepads plugged in; whether one gave the last input (not a key, mouse or finger).
    const SdlGamepads& gamepads() const { return gamepads_; }

private:
    void handle(const SDL_Event& e, InputService& input);
    Vec2 windowToScreen(float x, float y, const InputService& input) const;
    void emulateTilt(float windowX, InputService& input) const;
    void syncScreenSize(InputService& input) const;
    // The touch number of an SDL finger: a new one takes the lowest free number; 0 when unknown.
    int fingerNumber(std::int64_t sdlFinger, bool allocate);

    void* window_;
    void* sensor_ = nullptr;
    SdlGamepads gamepads_;
    bool closeRequested_ = false;
    bool foreground_ = true;
    bool leftDown_ = false;
    bool rightDown_ = false;
    bool sizeKnown_ = false;
    std::vector<std::optional<std::int64_t>> fingers_;  // the SDL finger of touch n at n − 1
};

}  // namespace mt
