// The game's log: plain text lines with no level or prefix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mt {

// A name from outside the program (an object, an operation, a file, a resource) as a log line may
// carry it: newlines, NUL and other control characters escaped ("a\\nb"). The log itself escapes
// every control character but the line feeds of the game's own texts.
std::string logSafe(std::string_view name);

// Collects the lines of one world; echoes them to standard output unless told not to.
class LogSink {
public:
    // Room for a level's worth of lines made up front: a line written in the middle of a ride
    // (an advert asked for, a revive) takes a string made ahead and does not reach the heap.
    LogSink();
    void write(std::string_view line);
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    bool contains(std::string_view line) const;
    int count(std::string_view line) const;
    void setEcho(bool echo) { echo_ = echo; }
    bool echo() const { return echo_; }

private:
    std::vector<std::string> lines_;
    std::vector<std::string> spare_;  // empty strings with room, for the next lines
    bool echo_ = true;
};

// Static facade: writes to the current world's sink, or to standard output without a world.
struct Log {
    static void line(std::string_view text);
};

}  // namespace mt
