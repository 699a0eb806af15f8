/*
 * Turns SDL controller events into key presses and releases on the input service. handle() opens
 * and closes pads as they come and go; an axis or button event makes refresh() re-read the whole
 * pad, compare the result with the keys it held and pass each change to apply(). That looks at the
 * pads together and feeds a key only when their combined state flips.
 */
#include "engine/input/sdl_gamepad.h"

#include <SDL2/SDL.h>
#include "lazy/sdl2.h"

#include <algorithm>

#include "engine/input/input_service.h"

namespace mt {

namespace {

// A stick pushed to 0.55 presses its key, keeps it at 0.4 and lets go at 0.3.
constexpr float kStickPress = 0.5f, kStickRelease = 1.0f / 3;
constexpr float kTriggerPress = 0.3f, kTriggerRelease = 0.2f;

SDL_GameController* controllerOf(void* c) { return static_cast<SDL_GameController*>(c); }

float axis(SDL_GameController* c, SDL_GameControllerAxis a) {
    // SDL axes run from −32768 to 32767, so a full push left gives slightly less than −1; only
    // thresholds are compared with it, so it needs no clamp.
    return static_cast<float>(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
}

bool button(SDL_GameController* c, SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; }

// Pressed beyond `press`, released below `release`, unchanged in between.
bool withHysteresis(float v, bool was, float press, float release) { return was ? v >= release : v >= press; }

}  // namespace

SdlGamepads::SdlGamepads() {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Pads plugged in before the start arrive as "added" events too.
}

SdlGamepads::~SdlGamepads() {
    for (Pad& p : pads_) SDL_GameControllerClose(controllerOf(p.controller));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // An added event carries a device index, which can shift as pads come and go; the instance id
    // stays with the pad and is what the later events name.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == id; })) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) pads_.push_back({c, id, {}});
}

void SdlGamepads::close(std::int32_t instance, InputService& input) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == instance; });
    if (it == pads_.end()) return;
    // Copied because the erase destroys the entry. The pad must be out of the list before apply()
    // looks, or it would still count as holding its keys.
    const auto held = it->held;
    SDL_GameControllerClose(controllerOf(it->controller));
    pads_.erase(it);
    for (std::size_t k = 0; k < kKeys.size(); ++k)
        if (held[k]) apply(input, k, true);
}

void SdlGamepads::apply(InputService& input, std::size_t k, bool before) {
    const bool now = std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.held[k]; });
    if (now != before) input.feedKey(kKeys[k], now);
}

void SdlGamepads::refresh(Pad& pad, InputService& input) {
    SDL_GameController* c = controllerOf(pad.controller);
    const float x = axis(c, SDL_CONTROLLER_AXIS_LEFTX);
    auto want = pad.held;
    want[0] = button(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT) || withHysteresis(-x, pad.held[0], kStickPress, kStickRelease);
    want[1] = button(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || withHysteresis(x, pad.held[1], kStickPress, kStickRelease);
    want[2] = button(c, SDL_CONTROLLER_BUTTON_DPAD_UP) ||
              withHysteresis(axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT), pad.held[2], kTriggerPress, kTriggerRelease);
    want[3] = button(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN) ||
              withHysteresis(axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT), pad.held[3], kTriggerPress, kTriggerRelease);
    want[4] = button(c, SDL_CONTROLLER_BUTTON_A);
    want[5] = button(c, SDL_CONTROLLER_BUTTON_B);
    want[6] = button(c, SDL_CONTROLLER_BUTTON_START);
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
        if (want[k] == pad.held[k]) continue;
        // Taken before this pad's flag changes, so that apply() can see a flip. If two pads hold a
        // key and one lets go, both readings are true and nothing is fed.
        const bool before = std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.held[k]; });
        pad.held[k] = want[k];
        apply(input, k, before);
        inUse_ = true;
    }
}

bool SdlGamepads::handle(const SDL_Event& e, InputService& input) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: open(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: close(e.cdevice.which, input); return true;
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const SDL_JoystickID id = e.type == SDL_CONTROLLERAXISMOTION ? e.caxis.which : e.cbutton.which;
            for (Pad& p : pads_)
                if (p.instance == id) refresh(p, input);
            return true;
        }
        default: return false;
    }
}

}  // namespace mt
