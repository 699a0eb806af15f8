/*
 * Turns JSON text into a list of timed input events and back. Loading reads the file under a size
 * limit and hands the text to the parser, which checks the document, then each event in turn, and
 * gives up on the whole script at the first mistake. Saving writes the text built from the events,
 * with the same fields the parser accepts. Failures come back as a message in the caller's error
 * string; the event helpers return the message itself, empty when all is well.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/json_limits.h"

namespace mt {

namespace {
using Json = nlohmann::json;

// Takes an array of exactly n finite numbers. Elements are stored as they are checked, so out may
// be partly filled on false; the callers then drop the event. They pass the address of a vector's
// x, so its components must lie in a row as floats.
bool readNumbers(const Json& j, float* out, std::size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
        if (!std::isfinite(out[i])) return false;  // beyond a float's range
    }
    return true;
}

// The keys each kind of event may carry; anything else is a mistake worth saying, as in scenes.
std::string unknownKey(const Json& j, std::initializer_list<std::string_view> allowed) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Timing fields are let through for every kind, because readEvent has already judged them
        // before it calls this.
        if (it.key() == "t" || it.key() == "step" || it.key() == "scene" || it.key() == "after") continue;
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            return "has an unknown field \"" + it.key() + "\"";
    }
    return {};
}

// Reads one event; returns an empty string or what is wrong with it.
std::string readEvent(const Json& j, InputScriptEvent& e) {
    if (!j.is_object()) return "is not an object";
    auto t = j.find("t");
    auto step = j.find("step");
    if (t != j.end() && step != j.end()) return "has both \"t\" and \"step\"";
    if (step != j.end()) {
        // Beyond 2^53 a double no longer holds every integer; no ride is that long.
        if (!step->is_number_integer() || step->get<long long>() < 0 || step->get<long long>() > (1ll << 53))
            return "has a \"step\" that is not a whole number of steps";
        e.step = step->get<long long>();
        // Both \"scene\" and \"after\" are optional beside a step; when one is absent, the event
        // keeps its default.
        if (auto sc = j.find("scene"); sc != j.end()) {
            if (!sc->is_number_integer() || sc->get<long long>() < 0 || sc->get<long long>() > 1000000)
                return "has a \"scene\" that is not a scene number";
            e.scene = static_cast<int>(sc->get<long long>());
        }
        if (auto a = j.find("after"); a != j.end()) {
            if (!a->is_number() || !std::isfinite(a->get<double>()) || a->get<double>() < 0)
                return "has an \"after\" that is not a number of seconds";
            e.after = a->get<double>();
        }
    } else {
        if (t == j.end() || !t->is_number()) return "has no number \"t\"";
        e.t = t->get<double>();
        // The negated comparison also turns away NaN, which a plain t < 0 would let pass.
        if (!(e.t >= 0) || !std::isfinite(e.t)) return "has a negative \"t\"";
        if (j.contains("scene") || j.contains("after")) return "has \"scene\" or \"after\" without \"step\"";
    }

    // Each contains() adds 0 or 1, so an event with both \"key\" and \"tap\" counts 2 and one with
    // neither may count 0; both are refused. The branches below rely on exactly one being present.
    int kinds = j.contains("key") + j.contains("axis") + j.contains("accel") + j.contains("touch") +
                j.contains("tap");
    if (kinds != 1) return "needs exactly one of \"key\", \"axis\", \"accel\", \"touch\", \"tap\"";

    // The allowed fields depend on the kind: \"down\" is fine beside \"key\" but an unknown field
    // beside \"axis\".
    std::string unknown = j.contains("key")     ? unknownKey(j, {"key", "down"})
                          : j.contains("axis")  ? unknownKey(j, {"axis", "value"})
                          : j.contains("accel") ? unknownKey(j, {"accel"})
                          : j.contains("touch") ? unknownKey(j, {"touch", "phase", "pos"})
                                                : unknownKey(j, {"tap"});
    if (!unknown.empty()) return unknown;

    if (auto k = j.find("key"); k != j.end()) {
        e.kind = InputScriptEvent::Kind::Key;
        if (!k->is_string()) return "has a \"key\" that is not a string";
        auto key = keyFromName(k->get<std::string>());
        if (!key) return "names an unknown key \"" + k->get<std::string>() + "\"";
        e.key = *key;
        auto d = j.find("down");
        if (d == j.end() || !d->is_boolean()) return "has no boolean \"down\"";
        e.down = d->get<bool>();
    } else if (auto a = j.find("axis"); a != j.end()) {
        e.kind = InputScriptEvent::Kind::Axis;
        if (!a->is_string()) return "has an \"axis\" that is not a string";
        e.name = a->get<std::string>();
        auto v = j.find("value");
        // A null value is accepted and differs from a missing one: it leaves e.value untouched,
        // and toJson writes an unset value as null again.
        if (v == j.end() || !(v->is_number() || v->is_null())) return "has no number \"value\"";
        if (v->is_number()) {
            e.value = v->get<float>();
            if (!std::isfinite(*e.value)) return "has a \"value\" beyond the range of a float";
        }
    } else if (auto c = j.find("accel"); c != j.end()) {
        e.kind = InputScriptEvent::Kind::Accel;
        if (!readNumbers(*c, &e.accel.x, 3)) return "has an \"accel\" that is not three numbers";
    } else if (auto tc = j.find("touch"); tc != j.end()) {
        e.kind = InputScriptEvent::Kind::Touch;
        if (!tc->is_number_integer()) return "has a \"touch\" id that is not an integer";
        e.touch = tc->get<int>();
        auto p = j.find("phase");
        if (p == j.end() || !p->is_string()) return "has no \"phase\"";
        auto phase = touchPhaseFromName(p->get<std::string>());
        // Stationary is a known phase name but is refused in a script, with the same message as an
        // unknown one.
        if (!phase || *phase == TouchPhase::Stationary) return "has an unknown phase \"" + p->get<std::string>() + "\"";
        e.phase = *phase;
        auto pos = j.find("pos");
        if (pos == j.end() || !readNumbers(*pos, &e.pos.x, 2)) return "has a \"pos\" that is not two numbers";
    } else {
        // Reached only when the other four kinds are absent, so the count above guarantees that
        // this find succeeds.
        auto tap = j.find("tap");
        e.kind = InputScriptEvent::Kind::Tap;
        if (!tap->is_string() || tap->get<std::string>().empty()) return "has a \"tap\" that is not a scene path";
        e.name = tap->get<std::string>();
    }
    return {};
}

// Recorded times are frame times; microseconds keep the file readable and replay exactly.
double roundTime(double t) { return std::round(t * 1e6) / 1e6; }
}  // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, std::string& error) {
    Json doc;
    if (JsonReadError e; !readJson(text, doc, e)) {
        if (e.syntax) error = "input script is not valid JSON: " + e.message;
        else error = "input script " + (e.field.empty() ? std::string() : e.field + ": ") + e.message;
        return std::nullopt;
    }
    // A document that is not an object gets the end iterator, and the tests below run left to
    // right, so events is dereferenced only when it points at a real entry.
    auto events = doc.is_object() ? doc.find("events") : doc.end();
    if (!doc.is_object() || events == doc.end() || !events->is_array()) {
        error = "input script has no \"events\" array";
        return std::nullopt;
    }
    // Checked before the reserve below, so that an oversized list is refused before memory is set
    // aside for its events.
    if (events->size() > kMaxEvents) {
        error = "input script has " + std::to_string(events->size()) + " events, more than the " +
                std::to_string(kMaxEvents) + " a script may hold";
        return std::nullopt;
    }
    InputScript script;
    script.events.reserve(events->size());
    // Events keep the order of the file; nothing sorts them. Event 0 sets the clock for the rest
    // and skips the clock test itself, since script.events is still empty then and has no front().
    for (std::size_t i = 0; i < events->size(); ++i) {
        InputScriptEvent e;
        if (std::string why = readEvent((*events)[i], e); !why.empty()) {
            error = "input script event " + std::to_string(i) + " " + why;
            return std::nullopt;
        }
        // One clock per script: steps and seconds cannot be ordered against each other.
        if (i > 0 && e.byStep() != script.events.front().byStep()) {
            error = "input script event " + std::to_string(i) + " is timed by " + (e.byStep() ? "\"step\"" : "\"t\"") +
                    " while event 0 is timed by " + (e.byStep() ? "\"t\"" : "\"step\"");
            return std::nullopt;
        }
        script.events.push_back(std::move(e));
    }
    return script;
}

std::optional<InputScript> InputScript::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read input script " + file.string();
        return std::nullopt;
    }
    // Read with a bound: a device or a runaway file must not fill the memory.
    std::string text;
    char chunk[1 << 16];
    // The last read usually comes up short and fails, yet gcount() still tells how much arrived. A
    // file of 70000 bytes gives 65536, then 4464 from the failed read; the next read gives 0 and
    // ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Tested after each chunk, so text passes the limit by one chunk at most before the load
        // stops.
        if (text.size() > kMaxBytes) {
            error = file.string() + ": input script larger than " + std::to_string(kMaxBytes >> 20) + " MiB";
            return std::nullopt;
        }
    }
    // Reaching the end of the file sets the eof and fail bits but not bad, so this catches only a
    // real read error, which would otherwise pass for a shorter file.
    if (in.bad()) {
        error = "cannot read input script " + file.string();
        return std::nullopt;
    }
    // The parser does not know the path, so it is put in front of its message here.
    auto script = parse(text, error);
    if (!script) error = file.string() + ": " + error;
    return script;
}

std::string InputScript::toJson() const {
    // In the order a reader looks for them: when, then what.
    using Ordered = nlohmann::ordered_json;
    Ordered list = Ordered::array();
    for (const InputScriptEvent& e : events) {
        Ordered j;
        if (e.byStep()) {
            // A zero scene or after is left out, which readEvent accepts because both are
            // optional.
            if (e.scene > 0) j["scene"] = e.scene;
            j["step"] = e.step;
            if (e.after > 0) j["after"] = roundTime(e.after);
        } else {
            // For example, 1.23456789 is written as 1.234568.
            j["t"] = roundTime(e.t);
        }
        switch (e.kind) {
            case InputScriptEvent::Kind::Key:
                j["key"] = std::string(keyName(e.key));
                j["down"] = e.down;
                break;
            case InputScriptEvent::Kind::Axis:
                j["axis"] = e.name;
                // Both arms are wrapped in Ordered because the conditional needs one common type.
                j["value"] = e.value ? Ordered(*e.value) : Ordered(nullptr);
                break;
            case InputScriptEvent::Kind::Accel: j["accel"] = {e.accel.x, e.accel.y, e.accel.z}; break;
            case InputScriptEvent::Kind::Touch:
                j["touch"] = e.touch;
                j["phase"] = std::string(touchPhaseName(e.phase));
                j["pos"] = {e.pos.x, e.pos.y};
                break;
            case InputScriptEvent::Kind::Tap: j["tap"] = e.name; break;
        }
        list.push_back(std::move(j));
    }
    // One event per line: recorded rides stay diffable.
    std::string out = "{\"events\": [";
    // Each event is dumped on its own and joined by hand, since dumping the whole list gives
    // either a single line or every field on its own line. The comma goes before each event but
    // the first, and an empty list closes at once as {\"events\": []}.
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ",\n  " : "\n  ") + list[i].dump();
    out += list.empty() ? "]}\n" : "\n]}\n";
    return out;
}

bool InputScript::save(const std::filesystem::path& file, std::string& error) const {
    // Opening with trunc clears the old content first, so a write that fails later does not bring
    // it back.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << toJson();
    // A full disk shows only when the buffer goes out, at the latest on closing.
    if (out) out.close();
    if (!out) {
        error = "cannot write input script " + file.string();
        return false;
    }
    return true;
}

}  // namespace mt
