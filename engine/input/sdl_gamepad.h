// Gamepads through SDL's game-controller interface, as the keys of the on-screen controls: a pad
// presses the very keys the controls answer to, so its input reaches the bike by the controls'
// own press and release path and nothing of the bike knows about pads.
//
//   left stick sideways or the d-pad's left / right   steer       "left" / "right"
//   right trigger (or the d-pad's up)                   throttle    "up"
//   left trigger (or the d-pad's down)                  brake, back "down"
//   A (the bottom face button)                          boost       "left shift"
//   B (the right face button)                           handbrake   "space"
//   start                                               back key    "escape"
//
// The stick presses its key beyond half way and lets go below a third (no chatter around the
// threshold); a trigger at 30 % and below 20 %. Pads are opened as they are plugged in and
// closed as they are pulled out; the keys a pulled pad held are released. With several pads a
// key is held while any pad holds it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/input/key.h"

union SDL_Event;

namespace mt {

class InputService;

class SdlGamepads {
public:
    // The keys a pad can press, in a fixed order.
    static constexpr std::array<Key, 7> kKeys = {Key::Left, Key::Right, Key::Up, Key::Down,
                                                 Key::LeftShift, Key::Space, Key::Escape};

    SdlGamepads();
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Takes the game-controller events; false for any other event.
    bool handle(const SDL_Event& e, InputService& input);
    int count() const { return static_cast<int>(pads_.size()); }
    // A pad was the last to give input (it stops being when a touch or a key comes: SdlInput).
    bool inUse() const { return inUse_; }
    void setInUse(bool u) { inUse_ = u; }

private:
    struct Pad {
        void* controller = nullptr;
        std::int32_t instance = -1;
        std::array<bool, kKeys.size()> held{};
    };
    void open(int deviceIndex);
    void close(std::int32_t instance, InputService& input);
    void refresh(Pad& pad, InputService& input);
    // Presses or releases `key` when no pad holds it any more / the first one does.
    void apply(InputService& input, std::size_t key, bool before);

    std::vector<Pad> pads_;
    bool inUse_ = false;
};

}  // namespace mt
