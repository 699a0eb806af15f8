// What the end panels say about a ride: why a level failed and whether a revive can help, and
// the stars a completed ride earns from the time it had left on the clock.
#pragma once

#include <string>
#include <string_view>

namespace game {

enum class FailCause {
    crash,      // the rider came off the bike
    water,      // the bike went into the lake, or onto other ground it must not touch
    timeOut,    // the clock ran out
    fall,       // the bike left the course and fell below the world
};

// The failed panel's title for the cause: "翻车", "落水", "超时" or "坠落".
std::string_view failCaption(FailCause cause);
// The failed panel's line under the title.
std::string_view failSubtitle(FailCause cause);
// A revive puts the rider back on the bike (on the course, after the lake); it gives no time
// back, so it cannot help once the clock has run out.
bool reviveHelps(FailCause cause);

// Stars from the share of the time limit still left at the finish:
// ★★★ with at least 20 % left, ★★ with at least 10 %, ★ otherwise. A level without a limit
// (limit ≤ 0) earns three.
int starsFor(float remaining, float limit);
// 3 → "★ ★ ★", 2 → "★ ★ ☆", 1 → "★ ☆ ☆".
std::string starsText(int stars);

}  // namespace game
