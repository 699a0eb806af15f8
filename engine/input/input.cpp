/*
 * Serves static input and screen reads by passing each one to the InputService of the current
 * world. The service is looked up again on every call and no input state is kept here, so results
 * follow whichever world is current. Reads by key name first turn the name into a Key, then take
 * the same service calls as reads by Key.
 */
#include "engine/input/input.h"

#include "engine/core/world.h"

namespace mt {

namespace {
// Must not be cached: CurrentWorld can swap the current world for a scope, and a kept pointer
// would then read the wrong one.
InputService* service() {
    World* w = World::current();
    return w ? w->service<InputService>() : nullptr;
}

// The service is checked before the name, because an unknown name is reported through it; with no
// service the name is not looked at.
template <class F>
bool byName(std::string_view name, F&& read) {
    InputService* in = service();
    if (!in) return false;
    auto k = keyFromName(name);
    if (!k) {
        in->reportUnknownKey(name);
        return false;
    }
    return read(*in, *k);
}
}  // namespace

bool Input::getKey(std::string_view n) { return byName(n, [](InputService& in, Key k) { return in.key(k); }); }
bool Input::getKeyDown(std::string_view n) {
    return byName(n, [](InputService& in, Key k) { return in.keyDown(k); });
}
bool Input::getKeyUp(std::string_view n) { return byName(n, [](InputService& in, Key k) { return in.keyUp(k); }); }

bool Input::getKey(Key k) {
    InputService* in = service();
    return in && in->key(k);
}
bool Input::getKeyDown(Key k) {
    InputService* in = service();
    return in && in->keyDown(k);
}
bool Input::getKeyUp(Key k) {
    InputService* in = service();
    return in && in->keyUp(k);
}

float Input::getAxis(std::string_view name) {
    InputService* in = service();
    return in ? in->axis(name) : 0.0f;
}
float Input::getAxisRaw(std::string_view name) {
    InputService* in = service();
    return in ? in->axisRaw(name) : 0.0f;
}
bool Input::getButton(std::string_view name) {
    InputService* in = service();
    return in && in->button(name);
}
bool Input::getButtonDown(std::string_view name) {
    InputService* in = service();
    return in && in->buttonDown(name);
}
bool Input::getButtonUp(std::string_view name) {
    InputService* in = service();
    return in && in->buttonUp(name);
}

int Input::touchCount() { return static_cast<int>(touches().size()); }

// With two touches, index 2 or -1 gives a default Touch.
Touch Input::getTouch(int index) {
    const auto& t = touches();
    return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(index)] : Touch{};
}

// The empty list is static so that the returned reference stays valid when there is no service.
const std::vector<Touch>& Input::touches() {
    static const std::vector<Touch> none;
    InputService* in = service();
    return in ? in->touches() : none;
}

Vec3 Input::acceleration() {
    InputService* in = service();
    return in ? in->acceleration() : Vec3(0, 0, 0);
}

float Input::tiltSteer(float sensitivity) {
    InputService* in = service();
    return in ? in->tilt().steer(sensitivity) : 0.0f;
}

void Input::calibrateTilt() {
    if (InputService* in = service()) in->calibrateTilt();
}

bool Input::gamepadInUse() {
    InputService* in = service();
    return in && in->gamepadInUse();
}

bool Input::backKeyDown() {
    InputService* in = service();
    return in && in->backKeyDown();
}

// Falls back to 1280, and height() to 720, so that a ratio of the two is still defined without a
// service.
int Screen::width() {
    InputService* in = service();
    return in ? in->screenWidth() : 1280;
}

int Screen::height() {
    InputService* in = service();
    return in ? in->screenHeight() : 720;
}

}  // namespace mt
