/*
 * Plays a level inside the process, one 1/60 s frame at a time, and keeps a running verdict on the
 * ride. Constructing a LevelRun saves the input script to a temporary file, has the app run one
 * frame and looks up the course, clock, manager and bike. From then on frame() steps the world and
 * update() refreshes the outcome, until over_ ends the run. pose() and frame() share last_, the
 * pose before the latest step, which sideways velocity is measured from.
 */
#include "tools/level_ride.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "bike/bike_animation.h"
#include "bike/bike_control.h"
#include "engine/core/core.h"
#include "engine/input/input_service.h"
#include "engine/input/key.h"
#include "game/game_manager.h"
#include "game/level_track.h"
#include "game/timer.h"

namespace ride {

std::filesystem::path contentFolder() {
    const char* env = std::getenv("MT_SOURCE_DIR");
    // An empty MT_SOURCE_DIR counts as unset.
    return env && *env ? std::filesystem::path(env) / "content" : mt::defaultContentFolder();
}

std::filesystem::path replayFile(const std::string& level) { return contentFolder() / "replays" / (level + ".json"); }

std::vector<std::string> levelsInSceneList() {
    std::ifstream in(contentFolder() / "build.json");
    // With exceptions off, an absent or malformed file parses to a discarded value, which is no
    // array, so the result is an empty list.
    const nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    const nlohmann::json& scenes = list.is_object() && list.contains("scenes") ? list["scenes"] : list;
    std::vector<std::string> levels;
    if (!scenes.is_array()) return levels;
    for (const auto& s : scenes) {
        if (!s.is_string()) continue;
        const std::string name = s.get<std::string>();
        // At least one digit must follow the prefix and nothing else may: "level12" passes,
        // "level" and "level2b" do not.
        if (name.size() > 5 && name.rfind("level", 0) == 0 &&
            name.find_first_not_of("0123456789", 5) == std::string::npos)
            levels.push_back(name);
    }
    return levels;
}

mt::InputScript LevelRun::startTaps() {
    mt::InputScript s;
    for (auto [step, path] : {std::pair{kHandleTapStep, kHandleButton}, std::pair{kStartTapStep, kStartButton}}) {
        mt::InputScriptEvent e;
        e.step = step;
        e.kind = mt::InputScriptEvent::Kind::Tap;
        e.name = path;
        s.events.push_back(e);
    }
    return s;
}

namespace {

std::filesystem::path freshPrefs() {
    static std::atomic<int> counter{0};
    // The process id separates concurrent processes and the counter separates runs within one, so
    // no two live runs share preferences.
    auto p = std::filesystem::temp_directory_path() /
             ("mototrial-ride-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".db");
    std::filesystem::remove(p);
    return p;
}

}  // namespace

LevelRun::LevelRun(const std::string& level, const mt::InputScript& script, bool record) : prefs_(freshPrefs()) {
    // The script is played from the first frame on, as --input plays it.
    const auto scriptFile = std::filesystem::path(prefs_).replace_extension(".json");
    std::string error;
    script.save(scriptFile, error);

    mt::AppOptions o;
    o.headless = true;
    o.frames = 1;
    o.scene = level;
    o.host = "recording";
    o.content = contentFolder();
    o.prefs = prefs_;
    o.input = scriptFile;
    if (record) o.record = std::filesystem::path(prefs_).replace_extension(".rec.json");
    app_ = std::make_unique<mt::GameApp>(o);
    app_->world().log().setEcho(false);
    const int code = app_->run();
    std::filesystem::remove(scriptFile);
    if (record) std::filesystem::remove(o.record);
    // over_ makes frame() return false at once, but course_ stays null, so course() and pose()
    // must not be called after a failed start.
    if (code != 0) {
        over_ = true;
        outcome_.reason = "the level did not start";
        return;
    }
    mt::World& w = app_->world();
    if (mt::GameObject* c = w.findIncludingInactive("/Course")) course_ = c->getComponent<LevelTrack>();
    if (mt::GameObject* g = w.findIncludingInactive("/GameManager")) {
        clock_ = g->getComponent<Timer>();
        manager_ = g->getComponent<game_Manager>();
    }
    if (!course_ || !clock_ || !manager_ || !mt::BikeControl::instance) {
        over_ = true;
        outcome_.reason = "the level has no course, clock, controller or bike";
        return;
    }
    for (std::size_t i = 0; i < course_->pieces.size(); ++i)
        if (course_->pieces[i].kind == TrackPieceKind::finish) outcome_.finishZ = course_->laid()[i].z;
    outcome_.limit = clock_->gameTime;
    // This first pose() measures vx against a zeroed last_ (x = 0.5 would read as 30 m/s); storing
    // it gives later calls a real reference.
    last_ = pose();
    update();
}

LevelRun::~LevelRun() {
    // The app goes first, so the preference file is deleted only after its user is gone; the
    // error_code overload keeps the destructor from throwing.
    app_.reset();
    std::error_code ec;
    std::filesystem::remove(prefs_, ec);
}

double LevelRun::now() const { return app_->world().time().unscaledTime; }

bool LevelRun::riding() const {
    const auto* input = app_->world().service<mt::InputService>();
    return input->sceneSteps() > kStartTapStep + 1;
}

Pose LevelRun::pose() const {
    const mt::Transform& bike = mt::BikeControl::instance->transform();
    const mt::Transform& c = course_->transform();
    const mt::Vec3 p = c.inverseTransformPoint(bike.position());
    const mt::Vec3 f = c.inverseTransformDirection(bike.forward());
    Pose r;
    r.x = p.x;
    r.y = p.y;
    r.z = p.z;
    r.heading = std::atan2(f.x, f.z);
    r.speed = mt::BikeControl::instance->speed;
    // Holds for one frame of movement, as frame() sets last_ just before stepping: 0.05 m sideways
    // gives 3 m/s.
    r.vx = (r.x - last_.x) / kFrame;
    return r;
}

void LevelRun::key(const std::string& name, bool down) {
    // The name must be one keyFromName knows, since its result is dereferenced directly.
    app_->world().service<mt::InputService>()->feedKey(*mt::keyFromName(name), down);
}

void LevelRun::update() {
    outcome_.complete = manager_->isLevelComplete;
    outcome_.failed = manager_->isLevelFailed;
    outcome_.elapsed = clock_->elapsed;
    const mt::BikeAnimation* rider = mt::BikeAnimation::instance.get();
    // The rider counts as thrown once his object has no parent.
    outcome_.thrown = rider && rider->player && rider->player->parent() == nullptr;
    const Pose p = pose();
    outcome_.z = std::max(outcome_.z, p.z);
    // Completion wins over a failure or fall seen in the same frame, and leaves the reason empty.
    if (outcome_.complete) over_ = true;
    else if (outcome_.failed || outcome_.thrown) {
        over_ = true;
        outcome_.reason = outcome_.thrown ? "thrown off" : clock_->RemainingTime <= 0 ? "out of time" : "failed";
    }
}

bool LevelRun::frame() {
    if (over_) return false;
    mt::World& w = app_->world();
    {
        last_ = pose();
        mt::CurrentWorld current(w);
        w.frame(static_cast<float>(kFrame));
    }
    const auto& errors = w.service<mt::InputService>()->scriptErrors();
    // A script error ends the run before update(), so the other outcome fields keep the previous
    // frame's values.
    if (!errors.empty()) {
        over_ = true;
        outcome_.reason = errors.front();
        return false;
    }
    update();
    return !over_;
}

void LevelRun::runOut(double seconds) {
    const double until = now() + seconds;
    while (now() < until && frame()) {
    }
    if (!over_ && outcome_.reason.empty()) outcome_.reason = "still riding";
}

mt::InputScript LevelRun::recording() const {
    mt::InputScript s = startTaps();
    const auto& live = app_->world().service<mt::InputService>()->recorded().events;
    s.events.insert(s.events.end(), live.begin(), live.end());
    return s;
}

Outcome replay(const std::string& level, const mt::InputScript& script) {
    LevelRun run(level, script, false);
    // The 5 extra seconds let the level's own clock run out first: a limit of 60 allows 65, so the
    // ride can end as "out of time" instead of "still riding".
    run.runOut(run.outcome().limit + 5);
    return run.outcome();
}

}  // namespace ride
