#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/world.h"

namespace mt {

void LogSink::write(std::string_view line) {
    lines_.emplace_back(line);
    if (echo_) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
}

bool LogSink::contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

int LogSink::count(std::string_view line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

void Log::line(std::string_view text) {
    if (World* w = World::current()) {
        w->log().write(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
}

}  // namespace mt
