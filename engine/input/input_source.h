// A live source of input (the SDL backend, a test double): polled at the start of every frame.
#pragma once

namespace mt {

class InputService;

class InputSource {
public:
    virtual ~InputSource() = default;
    // Hands everything that happened since the last poll to the service through its feed calls
    // (feedKey, feedTouch, feedAccel), in the order it happened.
    virtual void poll(InputService& input) = 0;
};

}  // namespace mt
