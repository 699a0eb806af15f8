// The ghost of a level's best ride: a translucent bike and rider that ride the best ride again,
// in step with the race clock, beside the player.
//
// One per level (on the level controller). Every level's ride is recorded from the level's
// start: the poses of the bike's and the rider's visible parts (best_ride.h) at the end of each
// frame, at most one sample per `sampleInterval` of race time. When the level controller finds
// the ride made a new best time it calls keepRide, and the ride is written, once its last
// sample is in, to the player's data beside the preference file. The next attempt at the level
// loads it and, while the "GhostRide" preference is on, shows its ghost.
//
// The ghost is made of copies of the bike's and the rider's meshes only: no colliders, bodies,
// sounds, lights or particles, so nothing of the game feels it (the ray casts of the wheels, the
// rider's probe and the camera pass through it, the run's state hash does not see it) and it
// throws no shadow. It is drawn after the rest of the picture as one translucent surface.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/platform/data_file.h"
#include "game/best_ride.h"
#include "game/timer.h"

namespace mt {
class GameObject;
class Transform;
}  // namespace mt

class RideGhost : public mt::Component {
public:
    // The least race time between two samples: at most 25 a second (20 at 60 frames a second,
    // every third frame), which follow a jump's arc and the rider's lean closely and keep level
    // 1's 21 s ride at 55 kilobytes.
    float sampleInterval = 0.04f;
    // The ghost's colour (its alpha is its opacity); the parts keep a fifth of their own.
    mt::Color tint{0.62f, 0.88f, 1.0f, 0.45f};

    void start() override;
    void lateUpdate() override;

    // The level controller: this attempt made the level's best time, `raceTime` seconds. The
    // ride is written at the end of the frame.
    void keepRide(float raceTime);

    // A ghost rides in this level.
    bool showing() const { return ghostRoot_ != nullptr; }
    const game::BestRide& ghostRide() const { return ghost_; }
    const game::BestRide& recording() const { return recording_; }

    // Where the best ride of `level` is kept: beside the preference file, in a folder named
    // after it (so every preference file has rides of its own); empty without a preference file
    // or for a scene that is not a level.
    static std::filesystem::path rideFile(std::string_view level);

private:
    // The bike's and the rider's visible parts as they stand in the scene now, in `parts` (with
    // `live` beside them). False without a bike.
    bool findParts(std::vector<game::RidePart>& parts, std::vector<mt::Ref<mt::Transform>>& live) const;
    float raceTime() const;
    void sample(float t);
    void writeRide();
    void loadGhost();
    void buildGhost();
    void poseGhost(float t);
    mt::Routine everyFrameEnd();

    std::string level_;
    float startTime_ = 0;
    mt::Ref<Timer> timer_;

    // This attempt.
    game::BestRide recording_;
    std::vector<mt::Ref<mt::Transform>> live_;
    bool recordingOn_ = false;
    float nextSample_ = 0;
    bool keep_ = false;
    float keptTime_ = 0;
    // Where the ride is kept and the room for its bytes, made with the recording: keeping the
    // best ride at the finish writes the file without reaching the heap.
    mt::AtomicFile keptFile_;
    std::vector<std::uint8_t> keptBytes_;

    // The best ride's ghost.
    game::BestRide ghost_;
    mt::Ref<mt::GameObject> ghostRoot_;
    std::vector<mt::Ref<mt::Transform>> ghostParts_;
    std::vector<float> spin_;  // degrees, per part; the wheels turn by the way they travel
    std::vector<mt::Vec3> lastPlace_;
    bool posed_ = false;
    float wheelRadius_ = 0.3f;
};
