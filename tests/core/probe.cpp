/*
 * Holds the one trace and the one script that all probes share. A lifecycle call becomes a word in
 * the trace, and that word is then the key under which an action is looked up and run. Both live
 * as long as the process, so tests clear them between cases.
 */
#include "tests/core/probe.h"

#include <algorithm>

namespace mt::test {

Trace& trace() {
    static Trace t;
    return t;
}

std::map<std::string, std::function<void(Probe&)>, std::less<>>& script() {
    static std::map<std::string, std::function<void(Probe&)>, std::less<>> s;
    return s;
}

std::string Trace::str(std::vector<std::string_view> calls) const {
    std::string out;
    for (const auto& w : words) {
        std::string_view call = w;
        auto dot = call.find('.');
        // Words without a call ("|" between frames) always stay.
        if (dot != std::string_view::npos && !calls.empty()) {
            call.remove_prefix(dot + 1);
            if (std::find(calls.begin(), calls.end(), call) == calls.end()) continue;
        }
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

int Trace::count(std::string_view word) const {
    return static_cast<int>(std::count(words.begin(), words.end(), word));
}

void Probe::note(std::string_view call) {
    std::string word = name() + "." + std::string(call);
    // Written before the action runs, so calls the action causes come after it, as in "a.update
    // n.awake".
    trace().add(word);
    if (auto it = script().find(word); it != script().end()) {
        // Copied: the action may replace the script it came from.
        auto action = it->second;
        action(*this);
    }
}

namespace {
// Registers the type while the program's statics are initialised.
[[maybe_unused]] const bool registered = [] {
    Registry::global().component<Probe>("Probe").field("label", &Probe::label);
    return true;
}();
}  // namespace

}  // namespace mt::test
