#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/world.h"

namespace mt {

namespace {
bool control(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}
// The game's own texts may break a line on purpose; nothing else reaches the log raw.
bool controlButLineFeed(char c) { return control(c) && c != '\n'; }

std::string escaped(std::string_view s, bool (*escape)(char)) {
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        if (!escape(c)) {
            out += c;
            continue;
        }
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default: {
                static constexpr char hex[] = "0123456789abcdef";
                const auto u = static_cast<unsigned char>(c);
                out += "\\x";
                out += hex[u >> 4];
                out += hex[u & 15];
            }
        }
    }
    return out;
}
bool clean(std::string_view s, bool (*escape)(char)) { return std::none_of(s.begin(), s.end(), escape); }

void echoLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}
}  // namespace

std::string logSafe(std::string_view name) {
    return clean(name, control) ? std::string(name) : escaped(name, control);
}

LogSink::LogSink() {
    lines_.reserve(256);
    spare_.resize(32);
    for (std::string& s : spare_) s.reserve(128);
}

void LogSink::write(std::string_view line) {
    if (!clean(line, controlButLineFeed)) {
        lines_.push_back(escaped(line, controlButLineFeed));
    } else if (!spare_.empty() && line.size() <= spare_.back().capacity()) {
        spare_.back().assign(line);
        lines_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    } else {
        lines_.emplace_back(line);
    }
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
        echoLine(clean(text, controlButLineFeed) ? std::string(text) : escaped(text, controlButLineFeed));
    }
}

}  // namespace mt
