// engine/input — keys, named axes and buttons, touches, device acceleration, the back key;
// live sources and input scripts.
#pragma once

#include <string_view>
#include <vector>

#include "engine/input/input_script.h"   // InputScript: timed events from a file, and recordings
#include "engine/input/input_service.h"  // InputService: the state of one world's input
#include "engine/input/input_source.h"   // InputSource: a live backend polled every frame
#include "engine/input/key.h"            // Key and key names
#include "engine/input/screen.h"         // Screen size and the screen coordinate convention
#include "engine/input/touch.h"          // Touch, TouchPhase

namespace mt {

// Static facade over the current world's input service. Without a world or service every read
// is 0 / false / empty.
struct Input {
    // Keys by name ("page up", "left shift", "escape", "a"…); an unknown name is logged once.
    static bool getKey(std::string_view name);
    static bool getKeyDown(std::string_view name);
    static bool getKeyUp(std::string_view name);
    static bool getKey(Key k);
    static bool getKeyDown(Key k);
    static bool getKeyUp(Key k);
    // "Horizontal", "Vertical": smoothed in −1 … 1; raw: −1, 0 or 1.
    static float getAxis(std::string_view name);
    static float getAxisRaw(std::string_view name);
    // "Jump".
    static bool getButton(std::string_view name);
    static bool getButtonDown(std::string_view name);
    static bool getButtonUp(std::string_view name);
    static int touchCount();
    static Touch getTouch(int index);
    static const std::vector<Touch>& touches();
    static Vec3 acceleration();
    // The steering the device's tilt asks for (filtered, calibrated, dead zone, clamped), at the
    // given sensitivity; and the calibration that makes the way it is held now straight ahead.
    static float tiltSteer(float sensitivity = 1.0f);
    static void calibrateTilt();
    // A gamepad gave the last live input.
    static bool gamepadInUse();
    // The back key (escape) went down in this frame.
    static bool backKeyDown();
};

}  // namespace mt
