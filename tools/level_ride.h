// A level played in-process, headless, frame by frame, exactly as `mototrial --headless --scene
// <level> --input <script>` plays it: the ride checker replays the recorded rides with it and the
// autopilot drives the bike through it while the input service records the keys it presses.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/input/input_script.h"

class LevelTrack;
class Timer;
class game_Manager;

namespace ride {

// The settings panel as the rides leave it: the handle controls, then start.
inline constexpr const char* kHandleButton = "/GameManager/LevelCanvas/SettingPanel/Card/HandleButton";
inline constexpr const char* kStartButton = "/GameManager/LevelCanvas/SettingPanel/Card/StartButton";
inline constexpr double kHandleTapAt = 0.5;
inline constexpr double kStartTapAt = 1.0;
inline constexpr double kFrame = 1.0 / 60;
// The same moments in physics steps of 0.02 s: the rides are timed by steps, so that they replay
// exactly at any frame length.
inline constexpr long long kHandleTapStep = 25;
inline constexpr long long kStartTapStep = 50;

// The game's content folder (the sources' unless MT_SOURCE_DIR names another checkout).
std::filesystem::path contentFolder();
std::filesystem::path replayFile(const std::string& level);
// The scenes of the scene list that are levels ("level1", "level2" …), in list order.
std::vector<std::string> levelsInSceneList();

struct Outcome {
    bool complete = false;
    bool failed = false;
    bool thrown = false;     // the rider came off the bike
    double elapsed = 0;      // the race clock's reading at the end, in game seconds
    double limit = 0;        // the level's time limit
    double z = 0;            // furthest point reached along the course
    double finishZ = 0;      // where the finish line starts
    std::string reason;      // why a ride that did not finish ended
    // The share of the limit left on the clock at the finish; 0 when not finished.
    double margin() const { return complete && limit > 0 ? (limit - elapsed) / limit : 0; }
};

// The bike in the course's space: x to the right of the centre line, z along it.
struct Pose {
    double x = 0, y = 0, z = 0;
    double heading = 0;  // radians, positive turned to the right of +z
    double speed = 0;    // the bike's own speed reading
    double vx = 0;       // sideways velocity in the course's space, m/s
};

class LevelRun {
public:
    // Starts the level playing `script` from its first frame, on a fresh preference file of its
    // own, with the recording host. With `record` the live keys are kept.
    LevelRun(const std::string& level, const mt::InputScript& script, bool record);
    ~LevelRun();

    // One frame; false once the run is over (finished, failed, thrown off or out of time).
    bool frame();
    // Runs to the end, at most `seconds` more.
    void runOut(double seconds);

    double now() const;  // unscaled seconds since the run started
    bool riding() const;
    Pose pose() const;
    const LevelTrack& course() const { return *course_; }
    const Outcome& outcome() const { return outcome_; }
    // Presses or releases a key from the next frame on, as a player's finger would.
    void key(const std::string& name, bool down);
    // The start taps and every key pressed live, as one input script (for a run started with the
    // start taps alone).
    mt::InputScript recording() const;

    static mt::InputScript startTaps();

private:
    void update();

    std::filesystem::path prefs_;
    std::unique_ptr<mt::GameApp> app_;
    LevelTrack* course_ = nullptr;
    Timer* clock_ = nullptr;
    game_Manager* manager_ = nullptr;
    Outcome outcome_;
    bool over_ = false;
    Pose last_;
};

// Replays `script` on `level` to its end (the limit and a little more).
Outcome replay(const std::string& level, const mt::InputScript& script);

}  // namespace ride
