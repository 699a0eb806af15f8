// Best times: each completed level keeps the shortest race time it was ridden in, under a key of
// the game's own ("BestTime_level1" … , a float of seconds) beside the level keys, and the complete
// panel shows the ride's time against it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

struct BestTimeResult {
    float time = 0;                 // this ride's
    std::optional<float> previous;  // the best before it, if the level was completed before
    bool improved = false;          // stored as the new best
};

std::string bestTimeKey(std::string_view level);
// Compares a completed ride's time with the stored best and stores it when it is better (or the
// first); a time that is not a positive finite number is never stored.
BestTimeResult recordBestTime(std::string_view level, float seconds);
// The level's stored best, when it was completed before (a positive finite number of seconds).
std::optional<float> storedBestTime(std::string_view level);
// The level selection's line under a completed level: "最佳 0:42.30".
std::string bestTimeBadge(float seconds);
// "用时 0:42.30 · 新纪录！" or "用时 0:45.00 · 最佳 0:42.30".
std::string bestTimeCaption(const BestTimeResult& r);
// The same caption written over `out`: within its capacity it reaches no heap.
void bestTimeCaption(const BestTimeResult& r, std::string& out);
// 42.3 → "0:42.30".
std::string raceTimeText(float seconds);

}  // namespace game
