// A level's course as data: pieces of track laid one after another along the object's +z, which
// expand into ground, ramps, a bridge, steps, obstacles and the finish (renderers, colliders and
// triggers with their tags) when the scene is created, before any component's first frame. So a
// level is changed in its scene file, not in code.
//
// The cursor starts at the object's origin, on top of the track. Every piece starts where the one
// before ended and may raise or lower the track's level:
//
//   flat      `length` of ground, `width` across (0: the track's width), tagged by its surface
//   ramp      a wedge rising `height` over `length` (below 0: falling); with `drop` the track goes on
//             at the level the ramp started from, so its top edge is a kicker
//   gap       `length` of nothing: the water (or whatever lies below) shows through
//   bridge    a narrow deck (`width`) tagged "bri", on piers, with railings that hold nothing up
//   steps     `count` steps of `rise` each (below 0: down), `run` deep, the width of the track
//   obstacle  `length` of ground with a plain untagged solid on it: a crate, a log or a rock of
//             `size` (across, up, along; a rock is a boulder `size.x` across, sunk to `size.y`),
//             `offset` to the right of the centre line, that a rider hitting it at speed is thrown
//             off by
//   finish    `length` of ground under the finish trigger, tagged "FinishPoint", whose
//             destinationPoint completes the level of `gameManager`; the gate is for the eye only
//   tunnel    `length` of ground under walls and a roof `clearance` high; inside, the sky, the
//             sun and the fog darken while the player rides through (`dark`)
//   pool      `length` of forbidden ground across the track, a hand below it: lava, or the
//             `surface` "water" or "mud"; riding into it, or touching it with the wheels alone,
//             fails the level (a trigger volume reaching up over it that the bike's body enters)
//   plank     a narrow plank (`width`, 1.4 by default) tagged "bri", `offset` to the right of the
//             centre line, over the water; with `fall` it drops `delay` seconds after the bike
//             rides onto it
//   seesaw    a plank (`width`, 1.6 by default) `length` long over the water on a pivot `height`
//             above the track, resting with its near end down; the bike's weight past the pivot
//             tips it, and its far end comes down to the track that follows
//
// Around the course: `water`, the forbidden lake under the whole course (an OnHitGround trigger
// reaching `catchHeight` over its surface, so that a bike standing on it with its wheels is in it
// by its body; or a solid surface), that fails the level, green banks beyond it and a few props. `timeLimit`
// is the race clock's limit, written into `clock` when the course is built.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace mt {
class GameObject;
}
class Timer;

enum class TrackPieceKind { flat, ramp, gap, bridge, steps, obstacle, finish, tunnel, pool, plank, seesaw };

// How dark a tunnel turns inside and how fast: the darkening stretch's values. The daylight it
// hands back on the way out is the level's own.
struct TrackDark {
    float fadeTime = 12;              // seconds over which the fade's factor grows to 1
    mt::Color skyDark{0.12f, 0.12f, 0.14f, 1};
    mt::Color lightDark{0.3f, 0.3f, 0.34f, 1};
    float minLightIntensity = 0.2f;
    bool useRenderFog = true;
    mt::Color fogDark{0.04f, 0.04f, 0.05f, 1};
    float maxFog = 0.02f;
};

struct TrackPiece {
    TrackPieceKind kind = TrackPieceKind::flat;
    std::string name;     // the object's name; empty: "<kind> <index>"
    float length = 10;    // along the track; steps: count × run
    float width = 0;      // across; 0: the track's width
    float height = 0;     // ramp: its rise; seesaw: its pivot above the track
    bool drop = false;    // ramp: the track goes on at the ramp's starting level
    int count = 5;        // steps
    float rise = 0.2f;    // steps
    float run = 1.0f;     // steps
    mt::Vec3 size{2, 0.8f, 0.8f};  // obstacle: across, up, along
    float offset = 0;     // obstacle, plank: its centre, to the right of the centre line
    bool log = false;     // obstacle: a log lying across instead of a crate
    bool rock = false;    // obstacle: a boulder instead of a crate
    bool fall = false;    // plank: it gives way under the bike
    float delay = 0.6f;   // plank: game seconds it holds before it drops
    std::string surface;  // the ground's tag; empty: the track's surface
    float clearance = 5;  // tunnel: from the road to the roof
    TrackDark dark;       // tunnel
};

// The lake below the course: touching it fails the level.
struct TrackWater {
    bool enabled = true;
    float level = -3;     // its surface, below the start of the track
    float margin = 28;    // how far it reaches beyond the centre line and both ends
    bool solid = false;   // a solid surface (the level fails a second after the contact)
    float catchHeight = 0.8f;  // how far the trigger reaches above the surface
    mt::Color color{0.17f, 0.45f, 0.62f, 1};
};

// Props for the eye: "tree", "pine", "rock", "bush", "buoy", "fence" (along z, `scale` long).
struct TrackProp {
    std::string kind = "tree";
    mt::Vec3 position{0, 0, 0};  // in the course's space; y relative to the ground it stands on
    float scale = 1;
    float yaw = 0;
};

// A deterministic sprinkling of one kind of prop on the banks.
struct TrackScatter {
    std::string kind = "tree";
    int count = 0;
    int seed = 1;
    float scaleMin = 0.8f;
    float scaleMax = 1.3f;
};

class LevelTrack : public mt::Component {
public:
    std::vector<TrackPiece> pieces;
    float width = 6;            // of the track
    float thickness = 0.6f;     // of the track's slabs
    std::string surface = "street";
    float friction = 3.3f;      // of every surface of the course
    TrackWater water;
    bool banks = true;          // grass beyond the lake on both sides
    std::vector<TrackProp> props;
    std::vector<TrackScatter> scatter;
    float timeLimit = 0;        // 0: the clock keeps its own
    mt::Ref<Timer> clock;
    mt::Ref<mt::GameObject> gameManager;  // carries the level's game_Manager; the finish reports to it

    std::optional<mt::ConfigError> validate() const override;
    void awake() override;

    // What the expansion laid out, in the course's space: where each piece starts and the level
    // it starts at (z, y), and where the last one ends.
    struct Laid {
        float z = 0;
        float y = 0;
    };
    const std::vector<Laid>& laid() const { return laid_; }
    Laid end() const { return end_; }

private:
    void build();

    std::vector<Laid> laid_;
    Laid end_;
    bool built_ = false;
};

// Registers LevelTrack and its records. Idempotent.
void registerLevelTrackTypes();
