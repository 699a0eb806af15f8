// Routines across frames: C++20 coroutines owned by a component.
//
//   Routine Blink::flash() {
//       for (int i = 0; i < 3; ++i) { light->enabled = !light->enabled; co_await gameSeconds(0.5f); }
//   }
//   startRoutine(flash());
//
// The first step runs at once, inside startRoutine. A routine ends when its body returns, when
// it is stopped, when its component is destroyed or when its object is deactivated.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace mt {

enum class WaitKind : std::uint8_t { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame };

struct RoutineState;

namespace detail {
// Routine frames come from per-size free lists of this thread: a routine started again and again
// (a fade each time a zone is entered) reuses the frame the last one left instead of the heap.
void* allocateRoutineFrame(std::size_t size);
void freeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        WaitKind wait = WaitKind::None;
        double until = 0;
        long long frame = 0;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        static void* operator new(std::size_t size) { return detail::allocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::freeRoutineFrame(frame, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// Makes room, ahead (when a scene is built), for `count` (at most 8) routines made by `make`
// alive at once: their frames are made and given back unrun, so that starting such a routine in
// the middle of a ride later takes a frame from the free list rather than from the heap.
template <class Make>
void prepareRoutines(int count, Make make) {
    Routine made[8];
    for (int i = 0; i < count && i < 8; ++i) made[i] = make();
}

// Identifies a started routine for stopRoutine; 0 is none.
using RoutineId = std::uint64_t;

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double amount;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resume in the next frame, after the per-frame updates.
inline detail::WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0}; }
// Resume once `s` seconds of game time have passed (stands still at time scale 0).
inline detail::WaitAwaiter gameSeconds(float s) { return {WaitKind::GameSeconds, s}; }
// Resume once `s` seconds of real time have passed, whatever the time scale.
inline detail::WaitAwaiter realSeconds(float s) { return {WaitKind::RealSeconds, s}; }
// Resume at the end of this frame, after rendering.
inline detail::WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0}; }

}  // namespace mt
