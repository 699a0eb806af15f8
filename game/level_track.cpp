/*
 * Builds a riding course under this component's object from a list of pieces, then adds the
 * scenery. awake starts the work once; build walks the pieces in order and hands each one to a
 * Layer, whose cursor (z along the course, y for the top of the track) is where one piece ends and
 * the next begins. A piece made with the wrong advance therefore shifts everything after it. The
 * pieces' solid boxes carry the bike, while plain boxes and cylinders are only drawn. validate is
 * the gate for the numbers: the laying methods divide by and take roots of its fields without
 * checking them again.
 */
#include "game/level_track.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "game/destination_point.h"
#include "game/falling_plank.h"
#include "game/on_hit_ground.h"
#include "game/level_track_parts.h"
#include "game/level_track_scenery.h"
#include "game/level_track_tunnel.h"
#include "game/timer.h"

namespace {

// Gives unnamed pieces their default name. The return after the switch answers for a value outside
// the enumeration.
const char* kindName(TrackPieceKind k) {
    switch (k) {
        case TrackPieceKind::flat: return "flat";
        case TrackPieceKind::ramp: return "ramp";
        case TrackPieceKind::gap: return "gap";
        case TrackPieceKind::bridge: return "bridge";
        case TrackPieceKind::steps: return "steps";
        case TrackPieceKind::obstacle: return "obstacle";
        case TrackPieceKind::finish: return "finish";
        case TrackPieceKind::pool: return "pool";
        case TrackPieceKind::plank: return "plank";
        case TrackPieceKind::tunnel: return "tunnel";
        case TrackPieceKind::seesaw: return "seesaw";
    }
    return "piece";
}

// Bridges, planks and seesaws fall back to their own widths when a piece gives none; the other
// kinds take the track's width.
constexpr float kBridgeWidth = 3;
constexpr float kPlankWidth = 1.4f;
constexpr float kPlankThickness = 0.25f;
constexpr float kPoolDepth = 0.5f;     // a pool's surface below the track
constexpr float kPoolCatch = 0.8f;     // its trigger above the track's level
constexpr float kSeesawWidth = 1.6f;
constexpr float kSeesawThickness = 0.2f;
constexpr float kSeesawMass = 120;
constexpr float kDeckThickness = 0.3f;
constexpr float kRampSkin = 0.3f;  // thickness of the sloping box a ramp is ridden on
constexpr mt::Color kLine{0.92f, 0.92f, 0.88f};
constexpr mt::Color kConcrete{0.58f, 0.57f, 0.55f};
constexpr mt::Color kTimber{0.42f, 0.28f, 0.16f};
constexpr mt::Color kCrate{0.72f, 0.5f, 0.26f};
constexpr mt::Color kCrateEdge{0.45f, 0.3f, 0.15f};
constexpr mt::Color kLog{0.46f, 0.3f, 0.18f};
constexpr mt::Color kRock{0.5f, 0.49f, 0.46f};
constexpr mt::Color kFinishRed{0.85f, 0.12f, 0.1f};
constexpr mt::Color kHazard{0.95f, 0.75f, 0.1f};

// Lays the pieces of one course, keeping the cursor (where the next piece starts, on top of the
// track) as it goes.
class Layer {
public:
    // Keeps references to the course and the track's root, so both must outlive the layer. It
    // lives only as long as one build.
    Layer(const LevelTrack& t, mt::Transform& track) : t_(t), track_(track), parts_(t.friction) {}

    // Public because build reads the cursor before each piece, to record where it starts, and once
    // more after the last.
    float z = 0;
    float y = 0;

    // Each case moves z past its piece, and a gap does nothing else. Only ramps and steps may
    // change y; the rest hand on the height they were given.
    void lay(const TrackPiece& p, const std::string& name) {
        switch (p.kind) {
            case TrackPieceKind::flat: flat(p, name); break;
            case TrackPieceKind::ramp: ramp(p, name); break;
            case TrackPieceKind::gap: z += p.length; break;
            case TrackPieceKind::bridge: bridge(p, name); break;
            case TrackPieceKind::steps: steps(p, name); break;
            case TrackPieceKind::obstacle: obstacle(p, name); break;
            case TrackPieceKind::finish: finish(p, name); break;
            case TrackPieceKind::pool: pool(p, name); break;
            case TrackPieceKind::plank: plank(p, name); break;
            case TrackPieceKind::tunnel: tunnel(p, name); break;
            case TrackPieceKind::seesaw: seesaw(p, name); break;
        }
    }

private:
    // A width of 0 means "as the track"; validate has already refused one below 0.
    float widthOf(const TrackPiece& p) const { return p.width > 0 ? p.width : t_.width; }
    // Returns a reference into the piece or the course, so it holds only while those stay
    // unchanged.
    const std::string& surfaceOf(const TrackPiece& p) const { return p.surface.empty() ? t_.surface : p.surface; }

    // Lays the flat slab that flat, obstacle, finish and tunnel share, and leaves the cursor
    // alone: callers still need z at the piece's start and advance it themselves. The slab's
    // origin is its centre, so for its children the riding surface is at +thickness / 2.
    mt::GameObject& ground(const TrackPiece& p, const std::string& name) {
        const float w = widthOf(p), len = p.length, th = t_.thickness;
        const std::string& tag = surfaceOf(p);
        mt::GameObject& slab = parts_.slab(track_, name, {0, y - th / 2, z + len / 2}, {w, th, len}, tag,
                                           track::surfaceColor(tag));
        if (tag == "street") {
            // Painted edge lines: flush with the top, for the eye only.
            for (float side : {-1.0f, 1.0f}) {
                // The line is 0.008 thick and its centre sits 0.004 above the top, so it rests on
                // the slab instead of sharing its plane, where the two would flicker.
                auto& line = parts_.object(slab.transform(), "Line", {side * (w / 2 - 0.35f), th / 2 + 0.004f, 0});
                parts_.box(line, {0.14f, 0.008f, len}, kLine);
            }
        }
        supports(slab.transform(), z, z + len, y - th, w);
        return slab;
    }

    void flat(const TrackPiece& p, const std::string& name) {
        ground(p, name);
        z += p.length;
    }

    // Grey pillars from under a raised slab down into the lake, about every ten metres.
    void supports(mt::Transform& parent, float z0, float z1, float bottom, float w) {
        // Nothing to stand in without a lake, and no room for a pillar when the slab's underside
        // is within 5 cm of the water or below it.
        if (!t_.water.enabled || bottom <= t_.water.level + 0.05f) return;
        // The foot ends a metre under the surface, so the pillar's open end is not seen above the
        // water.
        const float foot = t_.water.level - 1;
        const float h = bottom - foot;
        // Rounded up, so pillars are at most ten metres apart: a slab of 25 m gets 3 rows, at
        // 4.17, 12.5 and 20.83 m from its start. A short slab still gets one.
        const int n = std::max(1, static_cast<int>(std::ceil((z1 - z0) / 10)));
        // The heights and z values here are in the track's space; taking off the parent's position
        // makes them child offsets. This needs a parent that is a direct, unturned child of the
        // track.
        const mt::Vec3 at = parent.localPosition();
        for (int k = 0; k < n; ++k) {
            const float zc = z0 + (static_cast<float>(k) + 0.5f) * (z1 - z0) / static_cast<float>(n);
            for (float side : {-1.0f, 1.0f}) {
                // Under 2 m of width two pillars would crowd each other, so only the first side is
                // built, and it goes to the middle.
                if (w < 2 && side > 0) continue;
                const float x = w < 2 ? 0 : side * (w / 2 - 0.6f);
                // Children of the piece, so its pillars are where its name is.
                auto& pillar = parts_.object(parent, "Pillar", mt::Vec3(x, (bottom + foot) / 2, zc) - at);
                parts_.cylinder(pillar, 0.3f, h, kConcrete, 8);
            }
        }
    }

    // Three bodies make a ramp: a flat base slab at the height of its lower end, a drawn wedge on
    // that, and an undrawn sloping box that the wheels roll on. All three must agree on the same
    // slope, or the bike floats over the picture or sinks into it.
    void ramp(const TrackPiece& p, const std::string& name) {
        const float w = widthOf(p), len = p.length, h = p.height, th = t_.thickness;
        const std::string& tag = surfaceOf(p);
        // A ramp from y 5 with height -2 ends at 3, and low is 3: the base lies under the lower
        // end whichever way the ramp goes.
        const float y0 = y, y1 = y + h, low = std::min(y0, y1);
        mt::GameObject& base = parts_.slab(track_, name, {0, low - th / 2, z + len / 2}, {w, th, len}, tag,
                                           track::surfaceColor(tag));
        // The wedge drawn on the base rises towards +z; a falling ramp is the same wedge turned round.
        const mt::Quat turn = h < 0 ? mt::angleAxis(180, {0, 1, 0}) : mt::identityQuat();
        // The base's top is th / 2 above its centre and the wedge is placed by its middle, hence
        // the further half of its height.
        auto& wedge = parts_.object(base.transform(), "Wedge", {0, th / 2 + std::fabs(h) / 2, 0}, turn, tag);
        parts_.wedge(wedge, {w, std::fabs(h), len}, rampColor(tag));
        // Ridden on: a thin box whose top face is the slope, so that wheels meet an exact plane.
        const float a = std::atan2(h, len);
        // The upward normal of the slope. With length 4 and height 3 the sloping run is 5, and the
        // normal is (0, 0.8, -0.6), leaning back towards the rider who climbs.
        const mt::Vec3 normal(0, std::cos(a), -std::sin(a));
        // The middle of the slope's surface, measured from the base's centre because the slope is
        // its child.
        const mt::Vec3 mid(0, (y0 + y1) / 2 - (low - th / 2), 0);
        // Moved half a skin inwards along the normal, so that the box's top face, not its middle,
        // lies on the slope. The turn about x is negative because that lifts the +z end.
        auto& slope = parts_.object(base.transform(), "Slope", mid - normal * (kRampSkin / 2),
                                    mt::angleAxis(-a * mt::kRad2Deg, {1, 0, 0}), tag);
        // The box is as long as the slope itself, not as its footprint; with p.length it would
        // stop short at both ends.
        const float run = std::sqrt(len * len + h * h);
        parts_.solidBox(slope, {w, kRampSkin, run});
        // Only a rising ramp that drops away at its end gets the warning lip.
        markings(slope.transform(), w, run, p.drop && h > 0);
        supports(base.transform(), z, z + len, low - th, w);
        z += len;
        // After a kicker the course goes on at the height the ramp started from; otherwise the
        // next piece joins its far end.
        y = p.drop ? y0 : y1;
    }

    static mt::Color rampColor(const std::string& tag) {
        if (tag == "street") return {0.6f, 0.53f, 0.44f};  // warmer than the road, so a ramp reads as one
        return track::shade(track::surfaceColor(tag), 0.9f);
    }

    // Painted on the slope's top face: two bands across it, and on a kicker a chequered lip that
    // tells the rider where the ground ends.
    void markings(mt::Transform& slope, float w, float run, bool lip) {
        const float top = kRampSkin / 2 + 0.004f;
        // The bands sit a third and two thirds of the way up: on a run of 6 m, 2 m and 4 m from
        // the foot.
        for (float at : {-run / 6, run / 6}) {
            auto& band = parts_.object(slope, "Band", {0, top, at});
            parts_.box(band, {w - 1.2f, 0.008f, 0.3f}, kHazard);
        }
        if (!lip) return;
        // A whole number of squares always fills the width: 5 m gives 10 of 0.5 m, 3.3 m gives 6
        // of 0.55 m.
        const int squares = std::max(2, static_cast<int>(w / 0.5f));
        const float sq = w / static_cast<float>(squares);
        for (int k = 0; k < squares; ++k) {
            // Half a metre deep and centred a quarter metre before the end, so the chequer stops
            // exactly at the edge.
            auto& s = parts_.object(slope, "Lip", {-w / 2 + sq * (static_cast<float>(k) + 0.5f), top, run / 2 - 0.25f});
            parts_.box(s, {sq, 0.008f, 0.5f}, k % 2 ? mt::Color(0.08f, 0.08f, 0.08f) : kHazard);
        }
    }

    // The deck is always tagged and coloured as "bri"; a surface set on the piece is not used. It
    // stands on its own timber piers instead of the grey pillars.
    void bridge(const TrackPiece& p, const std::string& name) {
        const float w = p.width > 0 ? p.width : kBridgeWidth, len = p.length;
        mt::GameObject& deck = parts_.slab(track_, name, {0, y - kDeckThickness / 2, z + len / 2},
                                           {w, kDeckThickness, len}, "bri", track::surfaceColor("bri"));
        mt::Transform& d = deck.transform();
        // Plank joints, posts and hand rails: the bridge's look. Nothing of it can be leant on.
        for (float s = 0.8f; s < len; s += 0.8f) {
            auto& joint = parts_.object(d, "Joint", {0, kDeckThickness / 2 + 0.003f, s - len / 2}, mt::identityQuat(), "bri");
            parts_.box(joint, {w, 0.006f, 0.05f}, kTimber);
        }
        // At least two posts, one at each end, which also keeps posts - 1 from being 0 in the
        // spacing below. A bridge of 10 m gets 5 posts, 2.5 m apart.
        const int posts = std::max(2, static_cast<int>(len / 2.5f) + 1);
        for (float side : {-1.0f, 1.0f}) {
            const float x = side * (w / 2 - 0.06f);
            for (int k = 0; k < posts; ++k) {
                const float s = -len / 2 + len * static_cast<float>(k) / static_cast<float>(posts - 1);
                auto& post = parts_.object(d, "Post", {x, kDeckThickness / 2 + 0.5f, s}, mt::identityQuat(), "bri");
                parts_.box(post, {0.1f, 1.0f, 0.1f}, kTimber);
            }
            auto& rail = parts_.object(d, "Rail", {x, kDeckThickness / 2 + 0.95f, 0}, mt::identityQuat(), "bri");
            parts_.box(rail, {0.08f, 0.08f, len}, kTimber);
        }
        if (t_.water.enabled) {
            const float foot = t_.water.level - 1, top = y - kDeckThickness;
            // Dividing by piers + 1 keeps the piers off the ends: a deck of 20 m gets 2 pairs,
            // 3.33 m either side of its middle.
            const int piers = std::max(1, static_cast<int>(len / 8));
            for (int k = 1; k <= piers; ++k) {
                const float s = -len / 2 + len * static_cast<float>(k) / static_cast<float>(piers + 1);
                for (float side : {-1.0f, 1.0f}) {
                    // The pier's middle is worked out in track heights, then taken from the deck's
                    // centre. With y 3 and the lake at 0 it reaches from -1 to 2.7, so its middle
                    // is 0.85, or -2.0 from the deck's centre at 2.85.
                    auto& pier = parts_.object(d, "Pier", {side * (w / 2 - 0.2f), (top + foot) / 2 - (y - kDeckThickness / 2), s},
                                               mt::identityQuat(), "bri");
                    parts_.cylinder(pier, 0.18f, top - foot, kTimber, 6);
                }
            }
        }
        z += len;
    }

    // Length comes from count and run; p.length is not read. The first step already stands one
    // rise away from the track before it, and the last one is level with the piece that follows:
    // from y 2, four steps of -0.25 have tops at 1.75, 1.5, 1.25 and 1.
    void steps(const TrackPiece& p, const std::string& name) {
        const float w = widthOf(p), th = t_.thickness;
        const std::string& tag = surfaceOf(p);
        const float y0 = y, yEnd = y + p.rise * static_cast<float>(p.count);
        // Every step is a block down to this common bottom, one thickness under the lowest end, so
        // no gap opens between steps whether they climb or descend.
        const float bottom = std::min(y0, yEnd) - th;
        // The group stays at height 0 of the track, which lets the steps below use track heights
        // as they are.
        auto& group = parts_.object(track_, name, {0, 0, z});
        for (int i = 0; i < p.count; ++i) {
            const float top = y0 + p.rise * static_cast<float>(i + 1);
            const float zc = (static_cast<float>(i) + 0.5f) * p.run;
            // Every second step is a little darker, so that the edges can be told apart from the
            // saddle.
            const mt::Color shade = track::shade(track::surfaceColor(tag), i % 2 ? 0.92f : 1.0f);
            parts_.slab(group.transform(), "Step", {0, (top + bottom) / 2, zc}, {w, top - bottom, p.run}, tag, shade);
        }
        const float len = p.run * static_cast<float>(p.count);
        supports(group.transform(), z, z + len, bottom, w);
        z += len;
        y = yEnd;
    }

    // Something to ride over or around, set on a normal slab and shifted sideways by p.offset.
    // Rock is tested before log, so a piece with both flags becomes a rock. Only a crate uses
    // size.z.
    void obstacle(const TrackPiece& p, const std::string& name) {
        mt::GameObject& base = ground(p, name);
        mt::Transform& b = base.transform();
        const mt::Vec3 at(p.offset, t_.thickness / 2 + p.size.y / 2, 0);
        // A plain solid of the track's own hierarchy, untagged: the rider's probe counts it.
        if (p.rock) {
            // A boulder sunk into the ground: a sphere `size.x` across showing `size.y` of itself.
            const float r = p.size.x / 2;
            // The centre is placed so that the sphere's top is size.y above the ground: for a size
            // of 2 across and 0.6 high, the radius is 1 and the centre lies 0.4 under the surface.
            // The turn comes from the name's length, so a boulder looks the same in every build:
            // "obstacle 3" has 10 letters, giving 370 % 360 = 10 degrees.
            auto& rock = parts_.object(b, "Rock", {p.offset, t_.thickness / 2 + p.size.y - r, 0},
                                       mt::angleAxis(static_cast<float>(name.size() * 37 % 360), {0, 1, 0}));
            parts_.sphere(rock, r, kRock, 9);
            parts_.solidSphere(rock, r);
        } else if (p.log) {
            const float r = p.size.y / 2;
            // Turned about z so that the cylinder's own y axis lies across the track. That is why
            // the cut ends below are offset along y.
            auto& log = parts_.object(b, "Log", at, mt::angleAxis(90, {0, 0, 1}));
            parts_.cylinder(log, r, p.size.x, kLog, 9);
            parts_.solidLog(log, r, p.size.x);
            for (float side : {-1.0f, 1.0f}) {
                auto& cut = parts_.object(log.transform(), "Cut", {0, side * (p.size.x / 2 + 0.002f), 0});
                parts_.cylinder(cut, r * 0.8f, 0.01f, kCrate, 9);
            }
        } else {
            auto& crate = parts_.object(b, "Crate", at);
            parts_.box(crate, p.size, kCrate);
            parts_.solidBox(crate, p.size);
            // Darker boards round the edges, a hair proud of the faces.
            const mt::Vec3 s = p.size;
            for (float side : {-1.0f, 1.0f}) {
                auto& band = parts_.object(crate.transform(), "Band", {0, side * (s.y / 2 - 0.06f), 0});
                parts_.box(band, {s.x + 0.02f, 0.12f, s.z + 0.02f}, kCrateEdge);
                auto& board = parts_.object(crate.transform(), "Board", {side * (s.x / 2 - 0.06f), 0, 0});
                parts_.box(board, {0.12f, s.y + 0.01f, s.z + 0.02f}, kCrateEdge);
            }
        }
        z += p.length;
    }

    void finish(const TrackPiece& p, const std::string& name) {
        const float w = widthOf(p), len = p.length;
        ground(p, name);
        // The trigger's origin is 2.5 m up and the box is 5 m high, so it starts at the track's
        // top. It reaches 2 m past either side and covers the whole piece, so a rider near the
        // edge is still caught.
        auto& line = parts_.object(track_, "Finish", {0, y + 2.5f, z + len / 2}, mt::identityQuat(), "FinishPoint");
        parts_.triggerBox(line, {w + 4, 5, len});
        // validate refuses a course with a finish but no manager, so this reference is set here.
        line.addComponent<destinationPoint>()->game_manager = t_.gameManager;
        // The gate and the chequered line at its foot, for the eye only.
        mt::Transform& f = line.transform();
        // Positions from here on are relative to the trigger's centre: the gate stands at the
        // piece's near end, and -2.5 is the riding surface.
        const float gateZ = -len / 2, floor = -2.5f;
        for (float side : {-1.0f, 1.0f}) {
            auto& post = parts_.object(f, "Post", {side * (w / 2 + 0.6f), floor + 2.25f, gateZ}, mt::identityQuat(), "FinishPoint");
            parts_.box(post, {0.3f, 4.5f, 0.3f}, kLine);
        }
        // A chequered banner between red trims, read from either side: two rows of squares, the
        // dark ones a hair thicker than the white cloth so that they show on both faces.
        const float bannerW = w + 1.5f, bannerY = floor + 4.1f;
        auto& banner = parts_.object(f, "Banner", {0, bannerY, gateZ}, mt::identityQuat(), "FinishPoint");
        parts_.box(banner, {bannerW, 0.8f, 0.12f}, kLine);
        for (float side : {-1.0f, 1.0f}) {
            auto& trim = parts_.object(banner.transform(), "Trim", {0, side * 0.46f, 0}, mt::identityQuat(), "FinishPoint");
            parts_.box(trim, {bannerW + 0.1f, 0.12f, 0.16f}, kFinishRed);
        }
        // The cell width follows from a whole number of columns: a track of 6 m has a banner of
        // 7.5 m, 18 columns and cells of 0.417 m.
        const int columns = std::max(4, static_cast<int>(bannerW / 0.4f));
        const float cell = bannerW / static_cast<float>(columns);
        for (int row = 0; row < 2; ++row)
            for (int k = row % 2; k < columns; k += 2) {
                // The second row starts one column later, which makes the chequer; the white
                // between the squares is the cloth itself.
                auto& sq = parts_.object(banner.transform(), "Square",
                                         {-bannerW / 2 + cell * (static_cast<float>(k) + 0.5f), row ? -0.2f : 0.2f, 0},
                                         mt::identityQuat(), "FinishPoint");
                parts_.box(sq, {cell, 0.4f, 0.14f}, mt::Color(0.08f, 0.08f, 0.08f));
            }
        const int squares = std::max(2, static_cast<int>(w / 0.5f));
        const float sq = w / static_cast<float>(squares);
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < squares; ++k) {
                // Two rows of squares running from the gate into the piece, laid just above the
                // slab.
                auto& s = parts_.object(f, "Check",
                                        {-w / 2 + sq * (static_cast<float>(k) + 0.5f), floor + 0.004f,
                                         gateZ + sq * (static_cast<float>(row) + 0.5f)},
                                        mt::identityQuat(), "FinishPoint");
                parts_.box(s, {sq, 0.008f, sq}, (k + row) % 2 ? mt::Color(0.08f, 0.08f, 0.08f) : kLine);
            }
        z += len;
    }

    // Forbidden ground across the track, set into it: the player sees it, and a bike whose wheels
    // touch it has its body in the trigger over it.
    void pool(const TrackPiece& p, const std::string& name) {
        // The drawn surface has no collider: what lies under it is the bed, with its top 1 m below
        // the track and half a metre below the surface. The trigger, not the surface, notices the
        // bike.
        const float w = widthOf(p), len = p.length, th = t_.thickness;
        // The pool's tag is its own and never the track's surface: a piece that names none is
        // lava.
        const std::string tag = p.surface.empty() ? "lava" : p.surface;
        auto& pit = parts_.object(track_, name, {0, y, z + len / 2});
        mt::Transform& b = pit.transform();
        auto& surface = parts_.object(b, "Surface", {0, -kPoolDepth, 0});
        parts_.box(surface, {w, 0.02f, len}, track::surfaceColor(tag));
        surface.getComponent<mt::MeshRenderer>()->castShadows = false;  // it shades only the bed beneath it
        // Its banks, so it reads as a basin cut into the road.
        for (float side : {-1.0f, 1.0f}) {
            // Each bank is 0.3 m long and centred 0.15 m inside the end, so its outer face meets
            // the neighbouring piece without overlapping it.
            parts_.slab(b, "Edge", {0, -th / 2, side * (len / 2 - 0.15f)}, {w, th, 0.3f}, t_.surface,
                        track::shade(track::surfaceColor(t_.surface), 0.8f));
        }
        parts_.slab(b, "Bed", {0, -kPoolDepth - 0.5f - th / 2, 0}, {w, th, len}, tag, track::shade(track::surfaceColor(tag), 0.5f));
        auto& hazard = parts_.object(b, "Hazard", {0, 0, 0}, mt::identityQuat(), tag);
        // From the bed at -1.0 up to 0.8 above the track, so the box is 1.8 high with its centre
        // at -0.1. Its length leaves out the two banks, so standing on a bank's top is not yet
        // over the pool.
        const float bottom = -kPoolDepth - 0.5f, top = kPoolCatch;
        parts_.triggerBox(hazard, {w, top - bottom, len - 0.6f}, {0, (top + bottom) / 2, 0});
        hazard.setLayer(mt::Physics::kIgnoreRaycastLayer);  // no ray stops at it: neither the wheels nor the rider's eye
        hazard.addComponent<OnHitGround>();
        // The underside handed over is that of the bed, the lowest part of the piece.
        supports(b, z, z + len, y - kPoolDepth - 0.5f - th, w);
        z += len;
    }

    // A narrow deck that may lie beside the track's middle, by p.offset. It either gives way when
    // ridden on or stands on piles, never both.
    void plank(const TrackPiece& p, const std::string& name) {
        const float w = p.width > 0 ? p.width : kPlankWidth, len = p.length;
        mt::GameObject& deck = parts_.slab(track_, name, {p.offset, y - kPlankThickness / 2, z + len / 2},
                                           {w, kPlankThickness, len}, "bri", track::surfaceColor("bri"));
        mt::Transform& d = deck.transform();
        for (float s = 1.2f; s < len; s += 1.2f) {
            auto& joint = parts_.object(d, "Joint", {0, kPlankThickness / 2 + 0.003f, s - len / 2}, mt::identityQuat(), "bri");
            parts_.box(joint, {w, 0.006f, 0.04f}, kTimber);
        }
        if (p.fall) {
            // A darker plank, so the rider can tell the ones that give way.
            deck.getComponent<mt::MeshRenderer>()->material.color = track::shade(track::surfaceColor("bri"), 0.62f);
            auto& sensor = parts_.object(d, "Sensor", {0, 0, 0}, mt::identityQuat(), "bri");
            // Starts at the deck's middle and reaches 2 m up, a little wider than the plank, so
            // that a bike on it is inside.
            parts_.triggerBox(sensor, {w + 0.6f, 2.0f, len}, {0, 1.0f, 0});
            // Like the pool's trigger, it must let rays through, or the wheels would find the
            // sensor instead of the deck.
            sensor.setLayer(mt::Physics::kIgnoreRaycastLayer);
            auto* f = sensor.addComponent<FallingPlank>();
            f->delay = p.delay;
            // The sensor is a child of the deck, so the component is told which transform is the
            // plank itself.
            f->plank = &d;
        } else if (t_.water.enabled) {
            const float foot = t_.water.level - 1, top = y - kPlankThickness;
            for (float s : {-len / 2 + 0.4f, len / 2 - 0.4f}) {
                auto& pile = parts_.object(d, "Pile", {0, (top + foot) / 2 - (y - kPlankThickness / 2), s},
                                           mt::identityQuat(), "bri");
                parts_.cylinder(pile, 0.15f, top - foot, kTimber, 6);
            }
        }
        z += len;
    }

    // A plank on a hinge at its middle, over the water, balanced on it: it is built resting on its
    // near end (the hinge's rest pose and lower limit), the bike's wheels pushing on its far half
    // tip it over, and it stops with its far end down on the track that follows (upper limit).
    void seesaw(const TrackPiece& p, const std::string& name) {
        const float w = p.width > 0 ? p.width : kSeesawWidth, len = p.length, h = p.height;
        // The angle at which the near end just touches the track: with a pivot 1 m high and a
        // length of 6 m, asin(1 / 3) is 19.5 degrees. The clamp keeps asin in its range and the
        // plank away from upright.
        const float tilt = std::asin(std::clamp(h / (len / 2), 0.0f, 0.9f)) * mt::kRad2Deg;
        auto& stand = parts_.object(track_, name, {0, y, z + len / 2}, mt::identityQuat(), "bri");
        mt::Transform& st = stand.transform();
        for (float side : {-1.0f, 1.0f}) {
            // Each post runs from 2 m below the track up to the plank's underside, where the axle
            // lies.
            auto& post = parts_.object(st, "Post", {side * (w / 2 + 0.2f), (h - kSeesawThickness) / 2 - 1, 0},
                                       mt::identityQuat(), "bri");
            parts_.box(post, {0.25f, h - kSeesawThickness + 2, 0.25f}, kTimber);
        }
        auto& axle = parts_.object(st, "Axle", {0, h - kSeesawThickness, 0}, mt::angleAxis(90, {0, 0, 1}), "bri");
        parts_.cylinder(axle, 0.1f, w + 0.6f, kConcrete, 8);
        // The negative turn about x raises the far end, so the rider meets the low one.
        auto& plank = parts_.object(st, "Plank", {0, h - kSeesawThickness / 2, 0}, mt::angleAxis(-tilt, {1, 0, 0}), "bri");
        parts_.box(plank, {w, kSeesawThickness, len}, track::shade(track::surfaceColor("bri"), 1.1f));
        parts_.solidBox(plank, {w, kSeesawThickness, len});
        for (float s = 1.0f; s < len; s += 1.0f) {
            auto& joint = parts_.object(plank.transform(), "Joint", {0, kSeesawThickness / 2 + 0.003f, s - len / 2},
                                        mt::identityQuat(), "bri");
            parts_.box(joint, {w, 0.006f, 0.04f}, kTimber);
        }
        // The hinge moves a body, so the plank needs one. The stand and its posts have none and
        // stay where they are.
        auto* body = plank.addComponent<mt::Rigidbody>();
        body->mass = kSeesawMass;
        auto* hinge = plank.addComponent<mt::HingeJoint>();
        hinge->axis = {1, 0, 0};
        hinge->useLimits = true;
        hinge->limits.min = 0;
        // Angles count from the pose the plank is built in, so the far end comes down after twice
        // the tilt: 39 degrees for a tilt of 19.5.
        hinge->limits.max = 2 * tilt;
        z += len;
    }

    // The floor is an ordinary slab; the rest is built onto it by tunnelOver, which gets the width
    // already resolved, not the piece's 0.
    void tunnel(const TrackPiece& p, const std::string& name) {
        mt::GameObject& base = ground(p, name);
        track::tunnelOver(parts_, base, p, widthOf(p), t_.thickness);
        z += p.length;
    }

    const LevelTrack& t_;
    mt::Transform& track_;
    track::Parts parts_;
};

// Puts the index into the field's path, so that a fault reads like "pieces[3].length".
mt::ConfigError fault(std::size_t i, const char* field, std::string message) {
    return {"pieces[" + std::to_string(i) + "]." + field, std::move(message)};
}

}  // namespace

// Reports the first fault found, pieces in order before props, scatter and the course's own
// fields, or nullopt when there is none. A new field that a laying method divides by needs its
// check here.
std::optional<mt::ConfigError> LevelTrack::validate() const {
    bool hasFinish = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const TrackPiece& p = pieces[i];
        // Steps get their length from count and run, so their length field is not checked.
        if (p.kind == TrackPieceKind::steps) {
            if (p.count < 1) return fault(i, "count", "steps need at least one step");
            if (p.run <= 0) return fault(i, "run", "a step must be deeper than 0");
        } else if (p.length <= 0) {
            return fault(i, "length", "a piece of track must be longer than 0");
        }
        if (p.width < 0) return fault(i, "width", "a width cannot be below 0");
        if (p.kind == TrackPieceKind::obstacle && (p.size.x <= 0 || p.size.y <= 0 || p.size.z <= 0))
            return fault(i, "size", "an obstacle needs a size above 0 on every axis");
        if (p.kind == TrackPieceKind::tunnel) {
            // Written as a negated comparison so that a clearance that is not a number is refused
            // too.
            if (!(p.clearance >= track::kMinClearance))
                return fault(i, "clearance", "a tunnel's roof must clear a seated rider: at least 2.5 m");
            if (auto e = track::darkFault(p.dark)) return fault(i, e->field.c_str(), e->message);
        }
        if (p.kind == TrackPieceKind::plank && p.delay < 0) return fault(i, "delay", "a plank cannot drop before it is ridden on");
        // Measured to the plank's outer edge, with the same default width as when it is laid: on a
        // track 6 m wide, a plank of 1.4 m may be up to 5.3 m off the middle.
        if (p.kind == TrackPieceKind::plank && std::fabs(p.offset) + (p.width > 0 ? p.width : kPlankWidth) / 2 > width / 2 + 3)
            return fault(i, "offset", "a plank must stay within 3 m of the track's sides");
        // A third of the length keeps the pivot to two thirds of the half length, a tilt of about
        // 42 degrees at most, well short of the clamp in seesaw.
        if (p.kind == TrackPieceKind::seesaw && (p.height <= 0 || p.height > p.length / 3))
            return fault(i, "height", "a seesaw's pivot must be above 0 and at most a third of its length high");
        // An empty surface passes, because pool then takes lava.
        if (p.kind == TrackPieceKind::pool && !p.surface.empty() && p.surface != "lava" && p.surface != "water" && p.surface != "mud")
            return fault(i, "surface", "a pool is of \"lava\", \"water\" or \"mud\", not \"" + p.surface + "\"");
        hasFinish = hasFinish || p.kind == TrackPieceKind::finish;
    }
    for (std::size_t i = 0; i < props.size(); ++i)
        if (!track::knownProp(props[i].kind))
            return mt::ConfigError{"props[" + std::to_string(i) + "].kind", "no such prop: \"" + props[i].kind + "\""};
    for (std::size_t i = 0; i < scatter.size(); ++i)
        if (!track::knownProp(scatter[i].kind))
            return mt::ConfigError{"scatter[" + std::to_string(i) + "].kind", "no such prop: \"" + scatter[i].kind + "\""};
    if (width <= 0) return mt::ConfigError{"width", "the track must be wider than 0"};
    if (water.catchHeight < 0) return mt::ConfigError{"water.catchHeight", "the lake's trigger cannot end below its surface"};
    if (thickness <= 0) return mt::ConfigError{"thickness", "the track's slabs must be thicker than 0"};
    // Can only be asked after the loop, once it is known whether any piece is a finish.
    if (hasFinish && !gameManager)
        return mt::ConfigError{"gameManager", "a course with a finish needs the object of its game_Manager"};
    // A limit of 0 or less means none, and then no clock is needed.
    if (timeLimit > 0 && !clock) return mt::ConfigError{"clock", "a time limit needs the race clock it is for"};
    return std::nullopt;
}

void LevelTrack::awake() {
    // The flag is set before building, so a second call, even one made during the build, cannot
    // lay the course twice.
    if (built_) return;
    built_ = true;
    build();
}

void LevelTrack::build() {
    mt::World& w = world();
    // The whole course gets its creation calls together, once every field of it is set.
    w.beginCreation();
    // Used for the root and the scenery; the layer has its own, made with the same friction.
    track::Parts parts(friction);
    mt::GameObject& trackRoot = parts.object(transform(), "Track", {0, 0, 0});
    Layer layer(*this, trackRoot.transform());
    // Entry i is where piece i starts. It is taken before the piece is laid, and gaps get one too,
    // so the indexes match those of pieces.
    laid_.clear();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const TrackPiece& p = pieces[i];
        laid_.push_back({layer.z, layer.y});
        // An unnamed piece is called by its kind and index, such as "ramp 4".
        layer.lay(p, p.name.empty() ? std::string(kindName(p.kind)) + " " + std::to_string(i) : p.name);
    }
    end_ = {layer.z, layer.y};

    // Comes after the pieces, so laid_ and end_ are already filled when the scenery is given this
    // track.
    track::Scenery scenery{*this, parts, transform()};
    scenery.build();

    // Set before endCreation, so the clock has its limit before the new objects get their creation
    // calls. Without a limit the clock keeps the time it has.
    if (timeLimit > 0 && clock) clock->gameTime = timeLimit;
    w.endCreation();
}
