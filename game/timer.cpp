#include "game/timer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "game/game_manager.h"

namespace {

// Whole units of a non-negative time; a limit too large for an int shows as the largest one
// instead of overflowing.
int whole(float v) {
    constexpr float kMax = static_cast<float>(std::numeric_limits<int>::max());
    const float f = std::floor(v);
    return f >= kMax ? std::numeric_limits<int>::max() : static_cast<int>(f);
}

}  // namespace

void Timer::start() {
    t = mt::Time::time();
    steps_ = 0;
}

void Timer::measure() {
    elapsed = static_cast<float>(static_cast<double>(steps_) * mt::Time::fixedDeltaTime());
    RemainingTime = std::max(gameTime - elapsed, 0.0f);
}

void Timer::failWhenUp() {
    // Every step and frame once the time is up; the level fails on the first of them only.
    if (RemainingTime > 0) return;
    if (auto* manager = gameManager ? gameManager->getComponent<game_Manager>() : nullptr) {
        manager->completedButWaiting = false;
        manager->TimeUpFailed();
    }
}

void Timer::fixedUpdate() {
    ++steps_;
    measure();
    failWhenUp();
}

void Timer::lateUpdate() {
    measure();
    const int m = whole(RemainingTime / 60);
    const int s = whole(RemainingTime - 60.0f * static_cast<float>(m));
    if (mins) mins->text = twoDigits(m);
    if (secs) secs->text = twoDigits(s);
    failWhenUp();
}

std::string Timer::twoDigits(int n) {
    std::string digits = std::to_string(n);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return digits;
}
