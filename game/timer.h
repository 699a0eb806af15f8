// The race clock: shows the time left as minutes and seconds and fails the level when it is up.
//
// It counts game time from the level's start (the settings panel is up by then already), so it
// stands still while the game is paused, complete or failed. The game time it counts is the
// physics steps' (their number times their duration), and the time is up in the step that reaches
// the limit: the finish and the end of time fall on the same step, and the race time reads the
// same, at any frame length.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace mt {
class GameObject;
class Text;
}  // namespace mt

class Timer : public mt::Component {
public:
    float elapsed = 0;        // game seconds since the start
    float t = 0;              // the game time it started at
    float gameTime = 0;       // the level's time limit
    float RemainingTime = 0;  // never below 0
    mt::Ref<mt::Text> mins;
    mt::Ref<mt::Text> secs;
    mt::Ref<mt::GameObject> gameManager;  // carries the level's game_Manager

    void start() override;
    // Counts the step and fails the level when it reaches the limit.
    void fixedUpdate() override;
    // Late, so that the clock shows the time after every component's step of the frame.
    void lateUpdate() override;

    // At least two digits: 5 → "05", 0 → "00", 123 → "123".
    static std::string twoDigits(int n);

private:
    void measure();
    void failWhenUp();
    long long steps_ = 0;  // physics steps since the start
};
