#include "game/best_time.h"

#include <cmath>
#include <cstdio>

#include "engine/platform/prefs_store.h"

namespace game {

std::string bestTimeKey(std::string_view level) { return "BestTime_" + std::string(level); }

std::optional<float> storedBestTime(std::string_view level) {
    const std::string key = bestTimeKey(level);
    if (!mt::Prefs::hasKey(key)) return std::nullopt;
    const float stored = mt::Prefs::getFloat(key);
    if (std::isfinite(stored) && stored > 0) return stored;
    return std::nullopt;
}

std::string bestTimeBadge(float seconds) { return "最佳 " + raceTimeText(seconds); }

BestTimeResult recordBestTime(std::string_view level, float seconds) {
    BestTimeResult r;
    r.time = seconds;
    r.previous = storedBestTime(level);
    if (!(std::isfinite(seconds) && seconds > 0)) return r;
    if (!r.previous || seconds < *r.previous) {
        mt::Prefs::setFloat(bestTimeKey(level), seconds);
        r.improved = true;
    }
    return r;
}

std::string raceTimeText(float seconds) {
    if (!(std::isfinite(seconds) && seconds >= 0)) seconds = 0;
    const int hundredths = static_cast<int>(std::lround(seconds * 100));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return buf;
}

std::string bestTimeCaption(const BestTimeResult& r) {
    std::string s = "用时 " + raceTimeText(r.time);
    if (r.improved) return s + " · 新纪录！";
    if (r.previous) return s + " · 最佳 " + raceTimeText(*r.previous);
    return s;
}

}  // namespace game
