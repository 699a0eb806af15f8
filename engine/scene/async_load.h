// The handle of a background scene load. Progress runs from 0 while the file is parsed on a worker
// thread up to 0.9 when the parse is done; the scene replaces the current one at the end of that
// frame (or, with activation held, of the first frame after it is allowed again), and then the
// load is done with progress 1. A load that fails is done too, with failed() set.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace mt {

namespace detail {
struct AsyncLoadState {
    std::string scene;
    std::atomic<float> parsed{0};  // written by the worker up to 0.99; 1 once the frame has its result
    bool allowActivation = true;
    bool done = false;
    bool failed = false;
    std::string error;
};
}  // namespace detail

class AsyncLoad {
public:
    AsyncLoad() = default;
    explicit AsyncLoad(std::shared_ptr<detail::AsyncLoadState> s) : state_(std::move(s)) {}

    // 0 … 0.9 while parsing and waiting for activation, 1 when done.
    float progress() const;
    bool isDone() const { return state_ && state_->done; }
    bool failed() const { return state_ && state_->failed; }
    const std::string& error() const;
    const std::string& sceneName() const;

    // When false, a parsed scene waits (at 0.9) instead of replacing the current one.
    bool allowActivation() const { return state_ && state_->allowActivation; }
    void setAllowActivation(bool allow) {
        if (state_) state_->allowActivation = allow;
    }

    explicit operator bool() const { return state_ != nullptr; }

private:
    std::shared_ptr<detail::AsyncLoadState> state_;
};

}  // namespace mt
