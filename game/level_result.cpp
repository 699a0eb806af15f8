#include "game/level_result.h"

namespace game {

std::string_view failCaption(FailCause cause) {
    switch (cause) {
    case FailCause::water: return "落水";
    case FailCause::timeOut: return "超时";
    // Off the edge of the course the rider did not crash and there is no water below: he fell.
    case FailCause::fall: return "坠落";
    case FailCause::crash: break;
    }
    return "翻车";
}

std::string_view failSubtitle(FailCause cause) {
    switch (cause) {
    case FailCause::water: return "你掉进了水里！看一段视频即可原地复活";
    case FailCause::timeOut: return "时间到了！再试一次吧";
    case FailCause::fall: return "你冲出了赛道！看一段视频即可回到赛道";
    case FailCause::crash: break;
    }
    return "你翻车了！看一段视频即可原地复活";
}

bool reviveHelps(FailCause cause) { return cause != FailCause::timeOut; }

int starsFor(float remaining, float limit) {
    if (!(limit > 0)) return 3;
    const float share = remaining / limit;
    if (share >= 0.2f) return 3;
    if (share >= 0.1f) return 2;
    return 1;
}

std::string starsText(int stars) {
    std::string s;
    for (int i = 0; i < 3; ++i) {
        if (i) s += ' ';
        s += i < stars ? "★" : "☆";
    }
    return s;
}

}  // namespace game
