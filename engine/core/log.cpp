#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/world.h"

namespace mt {

namespace {
// One entry is one line: a name carrying a newline, a NUL or another control character (from a
// scene, a host answer, a file name) is written escaped, never raw.
bool clean(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}
std::string escaped(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    static constexpr char hex[] = "0123456789abcdef";
                    out += "\\x";
                    out += hex[u >> 4];
                    out += hex[u & 15];
                } else {
                    out += c;
                }
        }
    }
    return out;
}
void echoLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}
}  // namespace

void LogSink::write(std::string_view line) {
    if (clean(line)) lines_.emplace_back(line);
    else lines_.push_back(escaped(line));
    if (echo_) echoLine(lines_.back());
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
        echoLine(clean(text) ? std::string(text) : escaped(text));
    }
}

}  // namespace mt
