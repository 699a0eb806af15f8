/*
 * Surrounds a finished course with a lake, four banks and props, all placed from the course's
 * settings and the z where its last piece ended. build() therefore has to run after the pieces are
 * laid out. The lake and the banks hang on the root, while listed and scattered props share one
 * "Scenery" object and both go through buildProp(). Only the water gets colliders; banks and props
 * are meshes alone. Scattering draws from a seeded generator, so the same settings give the same
 * landscape.
 */
#include "game/level_track_scenery.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "game/on_hit_ground.h"

namespace track {

namespace {

constexpr float kBankWidth = 60;
// With the water at its default level of -3 the grass lies at -2.3.
constexpr float kBankRise = 0.7f;  // the banks' grass above the water
constexpr mt::Color kBank{0.33f, 0.56f, 0.25f};
constexpr mt::Color kBark{0.4f, 0.27f, 0.16f};
constexpr mt::Color kLeaves{0.24f, 0.52f, 0.2f};
constexpr mt::Color kNeedles{0.12f, 0.36f, 0.19f};
constexpr mt::Color kStone{0.52f, 0.51f, 0.5f};
constexpr mt::Color kWhite{0.93f, 0.93f, 0.9f};
constexpr mt::Color kBuoy{0.92f, 0.25f, 0.12f};

// A small generator of our own, so a scattering is the same on every machine and library.
class Dice {
public:
    // The unsigned cast makes negative seeds and overflow wrap in a defined way. The added
    // constant gives seed 0 a working state, because a xorshift state of 0 would stay 0 for good.
    explicit Dice(int seed) : s_(static_cast<std::uint32_t>(seed) * 2654435761u + 12345u) {}
    float unit() {  // 0 … 1
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        // The low 24 bits fit a float exactly, and dividing by their largest value makes both 0
        // and 1 reachable.
        return static_cast<float>(s_ & 0xffffff) / static_cast<float>(0xffffff);
    }
    // Takes exactly one draw, so adding, removing or reordering calls changes everything scattered
    // after that point.
    float between(float a, float b) { return a + (b - a) * unit(); }

private:
    std::uint32_t s_;
};

void tree(const Parts& parts, mt::Transform& t, float s) {
    // Shapes are centred on their objects, so half the trunk's height of 1.8 lifts its foot to the
    // ground. The lower crown starts at 1.3 and hides the trunk's top.
    auto& trunk = parts.object(t, "Trunk", {0, 0.9f * s, 0});
    parts.cylinder(trunk, 0.22f * s, 1.8f * s, kBark, 6);
    auto& crown = parts.object(t, "Crown", {0, 2.6f * s, 0});
    parts.sphere(crown, 1.3f * s, kLeaves, 7);
    auto& top = parts.object(t, "Crown", {0.35f * s, 3.4f * s, 0.2f * s});
    parts.sphere(top, 0.85f * s, shade(kLeaves, 1.15f), 6);
}

void pine(const Parts& parts, mt::Transform& t, float s) {
    auto& trunk = parts.object(t, "Trunk", {0, 0.6f * s, 0});
    parts.cylinder(trunk, 0.18f * s, 1.2f * s, kBark, 6);
    const float radii[] = {1.35f, 0.95f, 0.55f};
    for (int i = 0; i < 3; ++i) {
        // At scale 1 the tiers are centred at 1.6, 2.45 and 3.3. Each is 1 high, so neighbours
        // overlap by 0.15 and no gap shows between them.
        auto& tier = parts.object(t, "Tier", {0, (1.6f + 0.85f * static_cast<float>(i)) * s, 0});
        parts.cylinder(tier, radii[i] * s, 1.0f * s, shade(kNeedles, 1 + 0.12f * static_cast<float>(i)), 6);
    }
}

void rock(const Parts& parts, mt::Transform& t, float s) {
    auto& stone = parts.object(t, "Stone", {0, 0.25f * s, 0});
    // Flattens the sphere to a half height of 0.585 at scale 1; centred at 0.25, it sits about a
    // third of a metre in the ground.
    stone.transform().setLocalScale({1.3f, 0.65f, 1.0f});
    parts.sphere(stone, 0.9f * s, kStone, 6);
}

void bush(const Parts& parts, mt::Transform& t, float s) {
    auto& leaves = parts.object(t, "Leaves", {0, 0.35f * s, 0});
    leaves.transform().setLocalScale({1.2f, 0.75f, 1.1f});
    parts.sphere(leaves, 0.7f * s, shade(kLeaves, 0.9f), 6);
}

void buoy(const Parts& parts, mt::Transform& t, float s) {
    auto& body = parts.object(t, "Float", {0, 0.2f * s, 0});
    parts.cylinder(body, 0.28f * s, 0.7f * s, kBuoy, 8);
    auto& band = parts.object(t, "Band", {0, 0.3f * s, 0});
    // The band is 0.01 wider in radius than the float, which keeps it visible outside the red
    // cylinder.
    parts.cylinder(band, 0.29f * s, 0.14f * s, kWhite, 8);
}

// `s` metres of white fence along the prop's z.
void fence(const Parts& parts, mt::Transform& t, float s) {
    // The minimum of 2 guarantees at least two posts, so the division by posts - 1 below cannot be
    // by zero. A length of 5 gives 3 posts, 2.5 apart. The fence starts at the prop's position and
    // is not centred on it.
    const float len = std::max(2.0f, s);
    const int posts = static_cast<int>(len / 2) + 1;
    for (int k = 0; k < posts; ++k) {
        auto& post = parts.object(t, "Post", {0, 0.5f, len * static_cast<float>(k) / static_cast<float>(posts - 1)});
        parts.box(post, {0.1f, 1.0f, 0.1f}, kWhite);
    }
    for (float h : {0.45f, 0.85f}) {
        auto& rail = parts.object(t, "Rail", {0, h, len / 2});
        parts.box(rail, {0.05f, 0.1f, len}, kWhite);
    }
}

}  // namespace

// Keep this list in step with the chain in buildProp(), where an unlisted kind would leave an
// empty object.
bool knownProp(const std::string& kind) {
    for (const char* k : {"tree", "pine", "rock", "bush", "buoy", "fence"})
        if (kind == k) return true;
    return false;
}

void buildProp(const Parts& parts, mt::Transform& parent, const TrackProp& prop) {
    auto& o = parts.object(parent, prop.kind, prop.position, mt::angleAxis(prop.yaw, {0, 1, 0}));
    mt::Transform& t = o.transform();
    const float s = prop.scale;
    if (prop.kind == "tree") tree(parts, t, s);
    else if (prop.kind == "pine") pine(parts, t, s);
    else if (prop.kind == "rock") rock(parts, t, s);
    else if (prop.kind == "bush") bush(parts, t, s);
    else if (prop.kind == "buoy") buoy(parts, t, s);
    else if (prop.kind == "fence") fence(parts, t, s);
}

void Scenery::build() const {
    const float zEnd = course.end().z;
    if (course.water.enabled) water(zEnd);
    auto& scenery = parts.object(root, "Scenery", {0, 0, 0});
    if (course.banks) banks(zEnd);
    for (const TrackProp& p : course.props) buildProp(parts, scenery.transform(), p);
    scatter(scenery.transform(), zEnd);
}

void Scenery::water(float zEnd) const {
    const TrackWater& w = course.water;
    // The lake reaches one margin past the start and the end: with a margin of 28 and an end at z
    // 200 it is 56 wide and 256 long, from z -28 to 228.
    const float span = 2 * w.margin, len = zEnd + 2 * w.margin;
    auto& lake = parts.object(root, "Water", {0, w.level, zEnd / 2});
    auto& surface = parts.object(lake.transform(), "Surface", {0, 0, 0});
    parts.box(surface, {span, 0.02f, len}, w.color);
    // A sheet on top of everything beneath it: it shades nothing one can see, and its underside
    // would fill the whole of the sun's shadow map every frame.
    surface.getComponent<mt::MeshRenderer>()->castShadows = false;
    // The solid box is lowered by half its depth, so its top is the visible surface. The trigger
    // instead spans from 3 below the surface to catchHeight above it: by default it is 3.8 high
    // and centred at -1.1.
    if (w.solid) {
        parts.solidBox(lake, {span, 1, len}, {0, -0.5f, 0});
    } else {
        // Deep enough that nothing falls through it within a step; a bed below stops the rest.
        // It reaches over the surface: a bike standing on the water by its wheels alone (ray casts that
        // touch nothing) is in it by its body. No ray stops at it.
        parts.triggerBox(lake, {span, 3 + w.catchHeight, len}, {0, (w.catchHeight - 3) / 2, 0});
        lake.setLayer(mt::Physics::kIgnoreRaycastLayer);
        // The bed's top is 3 below the surface, exactly where the trigger ends. It is a child of
        // the root, so it does not take the lake's ignored layer.
        auto& bed = parts.object(root, "LakeBed", {0, w.level - 3.5f, zEnd / 2});
        parts.solidBox(bed, {span, 1, len});
    }
    // Goes on the object that holds the collider, whichever of the two kinds was chosen above.
    lake.addComponent<OnHitGround>();
}

void Scenery::banks(float zEnd) const {
    // Without water the banks begin one track width from the centre line, and their height is
    // taken from the underside of the slabs.
    const float margin = course.water.enabled ? course.water.margin : course.width;
    const float top = (course.water.enabled ? course.water.level : -course.thickness) + kBankRise;
    // The side banks are long enough to fill the corners as well, so the end banks need only close
    // the width between them.
    const float len = zEnd + 2 * margin + 2 * kBankWidth;
    auto& group = parts.object(root, "Banks", {0, top - 0.5f, zEnd / 2});
    for (float side : {-1.0f, 1.0f}) {
        // Half a bank's width past the margin puts its inner edge on the lake's edge: for a margin
        // of 28 it covers x 28 to 88.
        auto& bank = parts.object(group.transform(), "Bank", {side * (margin + kBankWidth / 2), 0, 0});
        parts.box(bank, {kBankWidth, 1, len}, kBank);
    }
    for (float end : {-1.0f, 1.0f}) {
        auto& bank = parts.object(group.transform(), "Bank", {0, 0, end * (zEnd / 2 + margin + kBankWidth / 2)});
        parts.box(bank, {2 * margin, 1, kBankWidth}, shade(kBank, 1.05f));
    }
}

void Scenery::scatter(mt::Transform& parent, float zEnd) const {
    if (course.scatter.empty() || !course.banks) return;
    // These two values must match those in banks(), or the props would float above the grass or
    // sink into it.
    const float margin = course.water.enabled ? course.water.margin : course.width;
    const float top = (course.water.enabled ? course.water.level : -course.thickness) + kBankRise;
    for (const TrackScatter& s : course.scatter) {
        // Each entry starts its own sequence, so editing one leaves the others in place. Two
        // entries with the same seed get the same positions, one prop inside the other.
        Dice dice(s.seed);
        for (int i = 0; i < s.count; ++i) {
            TrackProp p;
            p.kind = s.kind;
            // Mostly along the side banks, now and then on the far one, where the rider looks.
            if (dice.unit() < 0.8f) {
                const float side = dice.unit() < 0.5f ? -1.0f : 1.0f;
                // Braces fix the order of the draws from left to right, which a plain function
                // call would not. The offset of 3 to 40 stays within the bank's width of 60.
                p.position = {side * (margin + dice.between(3, 40)), top, dice.between(-margin, zEnd + margin)};
            } else {
                p.position = {dice.between(-margin, margin), top, zEnd + margin + dice.between(4, 40)};
            }
            p.scale = dice.between(s.scaleMin, s.scaleMax);
            p.yaw = dice.between(0, 360);
            buildProp(parts, parent, p);
        }
    }
}

}  // namespace track
