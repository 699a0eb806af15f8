// The autopilot that records the levels' rides: it follows each course's centre line (or the free
// lane beside an obstacle), holds a target speed per piece of track, and searches those speeds
// until the ride finishes as fast as it can. The keys it presses are recorded by the game's own
// input recording and written to content/replays/<level>.json, from the settings panel on.
//
//   mototrial_autopilot              re-records the ride of every level of the scene list
//   mototrial_autopilot level3 …     only these
//   --gain G S                       steering: G per radian of heading error, at most S / speed
//   --tries N                        at most N rides per level (default 160)
//   --dry-run                        searches and prints, writes nothing
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/level_track.h"
#include "tools/level_ride.h"

namespace {

constexpr double kTop = 85;     // km/h: above the bike's top speed, the throttle stays open
constexpr double kBoost = 100;  // and from here boost is held too
constexpr double kMost = 110;
constexpr double kSeat = 0.98;
double kSteerGain = 8;     // handlebar per radian of heading error at 30 km/h and below
double kSteerSpeed = 30;
constexpr double kSettle = 0.6;  // seconds the handlebar stays straight after the brake is let go   // the most handlebar at speed v is kSteerSpeed / v  // the bike's origin above the ground it stands on

// The ride as the autopilot plans it: a target speed for every piece of the course, where boost
// is held above the bike's top speed.
struct Plan {
    std::vector<double> speed;
    bool operator==(const Plan&) const = default;
};

// Where each piece lies and the lane the bike takes through it.
struct Course {
    struct Piece {
        double z0 = 0, z1 = 0;
        double lane = 0;     // x of the line to follow
        double narrow = 0;   // the width that the bike must stay on; 0: the track's
        TrackPieceKind kind = TrackPieceKind::flat;
        bool kicker = false;
        double height = 0;
        double y0 = 0;
        double passed = 0;   // an obstacle's lane is kept until here
    };
    std::vector<Piece> pieces;

    explicit Course(const LevelTrack& t) {
        for (std::size_t i = 0; i < t.pieces.size(); ++i) {
            const TrackPiece& p = t.pieces[i];
            Piece c;
            c.z0 = t.laid()[i].z;
            c.z1 = i + 1 < t.pieces.size() ? t.laid()[i + 1].z : t.end().z;
            c.kind = p.kind;
            c.kicker = p.kind == TrackPieceKind::ramp && p.drop && p.height > 0;
            c.height = p.height;
            c.y0 = t.laid()[i].y;
            if (p.kind == TrackPieceKind::steps) c.height = p.rise * p.count;
            const double w = p.width > 0 ? p.width : t.width;
            if (p.kind == TrackPieceKind::bridge) c.narrow = p.width > 0 ? p.width : 3;
            if (p.kind == TrackPieceKind::seesaw) c.narrow = p.width > 0 ? p.width : 1.6;
            if (p.kind == TrackPieceKind::plank) {
                c.narrow = p.width > 0 ? p.width : 1.4;
                c.lane = p.offset;
            }
            if (p.kind == TrackPieceKind::obstacle) {
                // The wider of the two lanes beside the obstacle, a little away from it.
                const double left = (p.offset - p.size.x / 2) - (-w / 2);
                const double right = w / 2 - (p.offset + p.size.x / 2);
                c.lane = right >= left ? (p.offset + p.size.x / 2 + w / 2) / 2 : (p.offset - p.size.x / 2 - w / 2) / 2;
                c.passed = c.z0 + (c.z1 - c.z0) / 2 + p.size.z / 2 + 1.5;
            }
            pieces.push_back(c);
        }
    }

    int at(double z) const {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (z < pieces[i].z1) return static_cast<int>(i);
        return static_cast<int>(pieces.size()) - 1;
    }
    // The height of the ground under z; none over a gap.
    std::optional<double> groundAt(double z) const {
        const Piece& p = pieces[static_cast<std::size_t>(std::max(at(z), 0))];
        const double f = std::clamp((z - p.z0) / std::max(p.z1 - p.z0, 1e-6), 0.0, 1.0);
        switch (p.kind) {
            case TrackPieceKind::gap:
            case TrackPieceKind::pool: return std::nullopt;
            case TrackPieceKind::ramp: return p.y0 + p.height * f;
            case TrackPieceKind::steps: return p.y0 + p.height * f;
            case TrackPieceKind::seesaw: return p.y0 + p.height * (1 - std::fabs(2 * f - 1));
            default: return p.y0;
        }
    }
    // The line to follow seen from z, looking `ahead`: the lane of the piece there, or of an
    // obstacle or a plank that starts a little further on, taken early enough to be on it in time;
    // on a plank the bike keeps to the plank meanwhile.
    double laneAt(double z, double ahead) const {
        const int i = std::max(at(z), 0);
        if (pieces[static_cast<std::size_t>(i)].kind == TrackPieceKind::obstacle && z < pieces[static_cast<std::size_t>(i)].passed)
            return pieces[static_cast<std::size_t>(i)].lane;
        double lane = pieces[static_cast<std::size_t>(at(z + ahead))].lane;
        for (std::size_t j = static_cast<std::size_t>(i) + 1; j < pieces.size() && pieces[j].z0 < z + ahead + 12; ++j)
            if (pieces[j].kind == TrackPieceKind::obstacle || pieces[j].kind == TrackPieceKind::plank) {
                lane = pieces[j].lane;
                break;
            }
        const Piece& here = pieces[static_cast<std::size_t>(i)];
        if (here.narrow > 0) {
            const double room = std::max(0.0, here.narrow / 2 - 0.35);
            lane = std::clamp(lane, here.lane - room, here.lane + room);
        }
        return lane;
    }
};

// The speed a kicker of `rise` over `run` must launch the bike at to clear `gap`, with a bike's
// length to spare, in km/h.
double launchSpeed(double rise, double run, double gap) {
    const double a = std::atan2(rise, run), g = 9.81, need = gap + 2.5;
    for (double v = 5; v < 40; v += 0.25) {
        const double vx = v * std::cos(a), vy = v * std::sin(a);
        const double t = (vy + std::sqrt(vy * vy + 2 * g * rise)) / g;  // back down to the take-off's foot
        if (vx * t >= need) return v * 3.6;
    }
    return kMost;
}

// The first guess: flat out on open ground and at kickers, slower on bridges, planks, steps and
// past obstacles.
Plan firstPlan(const Course& c) {
    Plan plan;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        const auto& p = c.pieces[i];
        double v = kTop;
        if (p.kind == TrackPieceKind::bridge) v = p.narrow < 2 ? 30 : 45;
        if (p.kind == TrackPieceKind::plank) v = 40;
        if (p.kind == TrackPieceKind::seesaw) v = 25;
        if (p.kind == TrackPieceKind::steps) v = 20;
        if (p.kind == TrackPieceKind::obstacle) v = 40;
        if (p.kicker && i + 1 < c.pieces.size()) {
            const auto& next = c.pieces[i + 1];
            const bool over = next.kind == TrackPieceKind::gap || next.kind == TrackPieceKind::pool;
            // The ballistic figure is what the bike needs at the least; it takes off lower than the
            // ramp points, so the first guess is flat out unless that is far more than needed.
            v = over ? std::max(kTop, launchSpeed(p.height, p.z1 - p.z0, next.z1 - next.z0) * 1.6) : 45;
        }
        plan.speed.push_back(v);
    }
    return plan;
}

// One frame's keys from the bike's pose.
class Pilot {
public:
    Pilot(const Course& c, const Plan& p) : course_(c), plan_(p) {}

    void drive(ride::LevelRun& run) {
        const ride::Pose s = run.pose();
        const double v = std::max(s.speed, 5.0) / 3.6;
        // Speed: the slowest target within the next second and a half of riding.
        double target = kMost + 1;
        for (double ahead = 0; ahead <= v * 2.5 + 2; ahead += 2)
            target = std::min(target, plan_.speed[static_cast<std::size_t>(course_.at(s.z + ahead))]);
        const double here = plan_.speed[static_cast<std::size_t>(course_.at(s.z))];
        // In the air the throttle is shut and the handlebar held straight, so that the bike lands
        // the way it flies and its rear wheel does not land spinning.
        const auto ground = course_.groundAt(s.z);
        const bool flying = !ground || s.y - kSeat - *ground > 0.3;
        const bool throttle = s.speed < target && !flying;
        const bool brake = s.speed > target + 4 && !flying;
        set(run, "up", throttle);
        set(run, "down", brake);
        set(run, "left shift", throttle && here >= kBoost && target >= kBoost);

        // Steering: head for the lane a little ahead, turning the handlebar in proportion to the
        // heading error (less at speed), pulsed like a finger on the left and right controls.
        const double ahead = 4 + 0.4 * v;
        const double lane = course_.laneAt(s.z, ahead);
        const double wanted = std::clamp(std::atan2(1.3 * (lane - s.x), ahead), -0.4, 0.4);
        const double gain = kSteerGain * 30 / std::max(30.0, s.speed);
        const double most = std::min(1.0, kSteerSpeed / std::max(1.0, s.speed));
        // A braking bike is held straight: the rear wheel slides out under a turned handlebar.
        // So it is for a moment after braking, while the rear wheel finds its grip again.
        if (brake) settle_ = run.now() + kSettle;
        const bool straight = flying || brake || run.now() < settle_;
        const double steer = straight ? 0 : std::clamp(gain * (wanted - s.heading), -most, most);
        pwm_ += steer;
        int dir = 0;
        if (pwm_ > 0.5) dir = 1;
        else if (pwm_ < -0.5) dir = -1;
        pwm_ -= dir;
        set(run, "right", dir > 0);
        set(run, "left", dir < 0);
    }

private:
    void set(ride::LevelRun& run, const char* key, bool down) {
        bool& held = held_[key];
        if (held == down) return;
        held = down;
        run.key(key, down);
    }

    struct Held {
        std::vector<std::pair<std::string, bool>> keys;
        bool& operator[](const std::string& k) {
            for (auto& [name, v] : keys)
                if (name == k) return v;
            keys.emplace_back(k, false);
            return keys.back().second;
        }
    };

    const Course& course_;
    const Plan& plan_;
    Held held_;
    double pwm_ = 0;
    double settle_ = 0;
};

struct Trial {
    Plan plan;
    ride::Outcome outcome;
    mt::InputScript script;
    int failedPiece = -1;

    // Higher is better: a finish beats any unfinished ride, a faster finish a slower one.
    double score() const {
        return outcome.complete ? 100000 - outcome.elapsed : outcome.z;
    }
};

Trial ride(const std::string& level, const Plan& plan) {
    ride::LevelRun run(level, ride::LevelRun::startTaps(), true);
    Trial t;
    t.plan = plan;
    const Course course(run.course());
    if (t.plan.speed.empty()) t.plan = firstPlan(course);
    Pilot pilot(course, t.plan);
    const double until = run.outcome().limit * 1.6 + 10;
    const bool trace = std::getenv("AUTOPILOT_TRACE") != nullptr;
    int frameNo = 0;
    while (run.now() < until) {
        if (trace && frameNo++ % 15 == 0) {
            const ride::Pose s = run.pose();
            std::printf("  t %6.2f z %7.2f x %6.2f y %5.2f heading %6.3f speed %5.1f\n", run.now(), s.z, s.x, s.y,
                        s.heading, s.speed);
        }
        if (run.riding()) pilot.drive(run);
        if (!run.frame()) break;
    }
    t.outcome = run.outcome();
    if (!t.outcome.complete) t.failedPiece = course.at(run.pose().z);
    t.script = run.recording();
    // Keys still held at the finish are let go, so that the script leaves nothing pressed.
    return t;
}

void print(const std::string& level, int n, const Trial& t) {
    std::printf("%s ride %3d: %s", level.c_str(), n,
                t.outcome.complete ? "finished" : t.outcome.reason.c_str());
    if (t.outcome.complete)
        std::printf(" in %.2f s of %.0f s (%.0f %% to spare)", t.outcome.elapsed, t.outcome.limit,
                    100 * t.outcome.margin());
    else
        std::printf(" at z %.1f (piece %d)", t.outcome.z, t.failedPiece);
    std::printf("\n");
}

// Searches the plan: a failed ride changes the target speeds of the pieces before the place it
// failed at, slower first, then faster; a finished one tries each piece faster.
std::optional<Trial> search(const std::string& level, int tries) {
    Trial best = ride(level, Plan{});
    int n = 1;
    print(level, n, best);
    const std::vector<double> steps = {-10, -20, 10, 20, -30};
    auto attempt = [&](const Plan& p) {
        Trial t = ride(level, p);
        ++n;
        const bool better = t.score() > best.score() + (best.outcome.complete ? 0.05 : 0.5);
        if (better) {
            print(level, n, t);
            best = std::move(t);
        }
        return better;
    };
    auto changed = [](Plan p, int from, int to, double d) {
        for (int j = std::max(from, 0); j <= to; ++j)
            p.speed[static_cast<std::size_t>(j)] = std::clamp(p.speed[static_cast<std::size_t>(j)] + d, 10.0, kMost);
        return p;
    };
    bool improved = true;
    while (n < tries && improved) {
        improved = false;
        if (!best.outcome.complete) {
            const int k = best.failedPiece;
            // One piece at a time, from where it failed backwards; then whole stretches before it.
            for (double d : steps) {
                for (int back = 0; back <= 5 && n < tries && !improved; ++back)
                    if (k - back >= 0) improved = attempt(changed(best.plan, k - back, k - back, d));
                if (improved) break;
            }
            for (double d : steps)
                for (int span = 2; span <= 6 && n < tries && !improved; span += 2) improved = attempt(changed(best.plan, k - span, k, d));
        } else {
            for (std::size_t j = 0; j < best.plan.speed.size() && n < tries; ++j)
                if (best.plan.speed[j] < kMost && attempt(changed(best.plan, static_cast<int>(j), static_cast<int>(j), 10)))
                    improved = true;
        }
    }
    if (!best.outcome.complete) return std::nullopt;
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> levels;
    int tries = 160;
    bool dry = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--tries") && i + 1 < argc) tries = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--dry-run")) dry = true;
        else if (!std::strcmp(argv[i], "--gain") && i + 2 < argc) {
            kSteerGain = std::atof(argv[++i]);
            kSteerSpeed = std::atof(argv[++i]);
        }
        else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: mototrial_autopilot [--tries N] [--dry-run] [level …]\n");
            return 2;
        } else levels.emplace_back(argv[i]);
    }
    if (levels.empty()) levels = ride::levelsInSceneList();
    int failures = 0;
    for (const std::string& level : levels) {
        // The steering is searched too: a firmer hand, then a softer one, when a plan alone does
        // not get the bike to the finish.
        std::optional<Trial> best;
        for (auto [g, sp] : {std::pair{kSteerGain, kSteerSpeed}, std::pair{8.0, 30.0}, std::pair{5.0, 30.0}, std::pair{12.0, 40.0}}) {
            kSteerGain = g;
            kSteerSpeed = sp;
            std::optional<Trial> t = search(level, tries);
            if (t && (!best || t->score() > best->score())) best = std::move(t);
            if (best) break;
        }
        if (!best) {
            std::printf("%s: no ride found that finishes\n", level.c_str());
            ++failures;
            continue;
        }
        // The replay is checked the way CI plays it before it is kept.
        const ride::Outcome check = ride::replay(level, best->script);
        std::printf("%s: best ride %.2f s of %.0f s (%.0f %% to spare); replayed: %s %.2f s\n", level.c_str(),
                    best->outcome.elapsed, best->outcome.limit, 100 * best->outcome.margin(),
                    check.complete ? "finished" : check.reason.c_str(), check.elapsed);
        if (!check.complete || std::fabs(check.elapsed - best->outcome.elapsed) > 1e-3) {
            std::printf("%s: the replay does not repeat the ride; nothing written\n", level.c_str());
            ++failures;
            continue;
        }
        if (dry) continue;
        std::string error;
        if (!best->script.save(ride::replayFile(level), error)) {
            std::fprintf(stderr, "%s: %s\n", level.c_str(), error.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
