/*
 * Keeps each level's best race time in mt::Prefs and turns race times into display text.
 * recordBestTime reads the old best through storedBestTime before it writes, so its result carries
 * both times, and bestTimeCaption builds its line from that result alone. All time text goes
 * through writeRaceTime, which fills a caller's stack buffer.
 */
#include "game/best_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/platform/prefs_store.h"

namespace game {

namespace {

constexpr std::string_view kKeyPrefix = "BestTime_";

// The level's key in `buf`, without a string of its own (a level's name is short; a longer one
// than the buffer takes gets a string after all).
class KeyText {
public:
    explicit KeyText(std::string_view level) {
        // The prefix takes 9 of the 64 bytes, so a level name of up to 55 bytes stays in the
        // buffer.
        if (kKeyPrefix.size() + level.size() <= sizeof buf_) {
            std::memcpy(buf_, kKeyPrefix.data(), kKeyPrefix.size());
            std::memcpy(buf_ + kKeyPrefix.size(), level.data(), level.size());
            view_ = {buf_, kKeyPrefix.size() + level.size()};
        } else {
            long_ = bestTimeKey(level);
            view_ = long_;
        }
    }
    // The view points into this object, so it must not outlive the KeyText; a temporary lasts to
    // the end of the call it is passed to.
    operator std::string_view() const { return view_; }

private:
    char buf_[64];
    std::string long_;
    std::string_view view_;
};

// "0:42.30" in `buf`; its length.
std::size_t writeRaceTime(float seconds, char (&buf)[32]) {
    if (!(std::isfinite(seconds) && seconds >= 0)) seconds = 0;
    // Rounding to whole hundredths before splitting lets a carry reach the minutes: 59.996 becomes
    // 6000 and prints as 1:00.00, not 0:60.00.
    const int hundredths = static_cast<int>(std::lround(seconds * 100));
    const int n =
        std::snprintf(buf, sizeof buf, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    // snprintf returns the length it wanted, which can exceed what fitted.
    return n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1);
}

}  // namespace

std::string bestTimeKey(std::string_view level) { return std::string(kKeyPrefix) + std::string(level); }

std::optional<float> storedBestTime(std::string_view level) {
    const KeyText key(level);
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
    // An equal time is no improvement: the stored best stays.
    if (!r.previous || seconds < *r.previous) {
        mt::Prefs::setFloat(KeyText(level), seconds);
        r.improved = true;
    }
    return r;
}

std::string raceTimeText(float seconds) {
    char buf[32];
    return std::string(buf, writeRaceTime(seconds, buf));
}

std::string bestTimeCaption(const BestTimeResult& r) {
    std::string s;
    bestTimeCaption(r, s);
    return s;
}

void bestTimeCaption(const BestTimeResult& r, std::string& out) {
    char buf[32];
    out.assign("用时 ");
    out.append(buf, writeRaceTime(r.time, buf));
    if (r.improved) {
        out.append(" · 新纪录！");
    } else if (r.previous) {
        out.append(" · 最佳 ");
        out.append(buf, writeRaceTime(*r.previous, buf));
    }
}

}  // namespace game
