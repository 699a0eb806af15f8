// Replays every level's recorded ride headless and fails when one no longer finishes, or finishes
// with less than a tenth of its time limit to spare. Prints a table of level, finishing time,
// limit and margin; with --markdown the same table as content/README.md shows it.
//
//   ride_check [--markdown] [level …]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/level_ride.h"

int main(int argc, char** argv) {
    constexpr double kLeast = 0.10;
    bool markdown = false;
    std::vector<std::string> levels;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--markdown")) markdown = true;
        else levels.emplace_back(argv[i]);
    }
    if (levels.empty()) levels = ride::levelsInSceneList();
    if (levels.empty()) {
        std::fprintf(stderr, "ride_check: the scene list has no levels\n");
        return 1;
    }
    if (markdown) {
        std::printf("| level | time (s) | limit (s) | margin |\n|---|---:|---:|---:|\n");
    } else {
        std::printf("%-8s %9s %9s %7s  %s\n", "level", "time (s)", "limit (s)", "margin", "");
    }
    int bad = 0;
    for (const std::string& level : levels) {
        std::string note;
        ride::Outcome o;
        std::string error;
        auto script = mt::InputScript::load(ride::replayFile(level), error);
        if (!script) note = "no ride: " + error;
        else {
            o = ride::replay(level, *script);
            if (!o.complete) note = "does not finish: " + o.reason + " at z " + std::to_string(static_cast<int>(o.z));
            else if (o.margin() < kLeast) note = "less than 10 % to spare";
        }
        bad += !note.empty();
        if (markdown)
            std::printf("| %s | %.2f | %.0f | %.0f %% |\n", level.c_str(), o.elapsed, o.limit, 100 * o.margin());
        else
            std::printf("%-8s %9.2f %9.0f %6.0f%%  %s\n", level.c_str(), o.elapsed, o.limit, 100 * o.margin(),
                        note.empty() ? "ok" : ("FAIL: " + note).c_str());
    }
    if (!markdown) std::printf("%zu passed, %d failed\n", levels.size() - static_cast<std::size_t>(bad), bad);
    return bad ? 1 : 0;
}
