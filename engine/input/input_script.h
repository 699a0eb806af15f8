// Input scripts: timed input events in a JSON file that drive a run (replays, whole-game tests,
// outside checks) and that a live run can record. content/README.md documents the format:
//
//   {"events": [
//     {"t": 0.0, "key": "up", "down": true},
//     {"t": 1.0, "axis": "Horizontal", "value": -1.0},
//     {"t": 1.5, "accel": [0.3, 0.0, 0.0]},
//     {"t": 2.0, "touch": 0, "phase": "began", "pos": [640, 360]},
//     {"t": 3.0, "tap": "/Canvas/SettingPanel/StartButton"}
//   ]}
//
// A script is timed one of two ways, never both: by unscaled seconds ("t", above), or by physics
// steps, which replays exactly at any frame length:
//
//   {"events": [
//     {"step": 25, "tap": "/Canvas/SettingPanel/StartButton"},
//     {"step": 61, "key": "up", "down": true},
//     {"step": 61, "after": 2.5, "key": "escape", "down": true},
//     {"scene": 1, "step": 0, "key": "up", "down": false}
//   ]}
//
// "step" is the number of physics steps the scene has made when the event applies (so it applies
// before the next one), "scene" the scenes entered since the script started (0, the default, is
// the one it started in), "after" the unscaled seconds since that step while time stands still.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key.h"
#include "engine/input/touch.h"
#include "engine/math/math.h"

namespace mt {

struct InputScriptEvent {
    enum class Kind { Key, Axis, Accel, Touch, Tap };
    double t = 0;  // unscaled seconds since the script started
    // The step form: steps the scene has made, the scene's number since the script started, and
    // unscaled seconds since that step (what tells apart events of a time that stands still).
    // step < 0: the event is timed by t.
    long long step = -1;
    int scene = 0;
    double after = 0;
    bool byStep() const { return step >= 0; }
    Kind kind = Kind::Key;
    Key key = Key::None;
    bool down = false;
    std::string name;            // the axis name, or the tapped widget's scene path
    std::optional<float> value;  // axis value; none hands the axis back to its keys
    Vec3 accel{0, 0, 0};
    int touch = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 pos{0, 0};
};

struct InputScript {
    // Bounds on what a script may be: an hour's recorded ride at 60 frames a second with a finger
    // moving all the time is about 220 000 events and 15 MiB.
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
    static constexpr std::size_t kMaxEvents = 1000000;

    std::vector<InputScriptEvent> events;  // in file order
    // Every event is timed by steps (an empty script counts as timed by seconds).
    bool byStep() const { return !events.empty() && events.front().byStep(); }

    // A script with something wrong gives nullopt and one line naming the event and the fault.
    static std::optional<InputScript> parse(std::string_view json, std::string& error);
    static std::optional<InputScript> load(const std::filesystem::path& file, std::string& error);
    std::string toJson() const;
    bool save(const std::filesystem::path& file, std::string& error) const;
};

}  // namespace mt
