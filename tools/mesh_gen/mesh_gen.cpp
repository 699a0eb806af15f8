// Writes the game's models: the bike (wheels, body, handlebar, silencer) and the rider's body
// parts, each in the frame of the prefab object that draws it. Smooth low-poly solids with one
// material per part, so a model draws in one call. Each comes with a near and a far level of
// detail, made for the sizes it has on the screen (see model_builder.h and `writeModel`).
//
//   mesh_gen <resources folder>     writes <folder>/models/*.glb
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/mesh_gen/model_builder.h"

using namespace mt;
using namespace mt::tools;

namespace {

const Finish kRubber{{0.07f, 0.07f, 0.075f, 1}, 0, 0.95f};
const Finish kAluminium{{0.74f, 0.75f, 0.78f, 1}, 0.9f, 0.35f};
const Finish kSteel{{0.55f, 0.56f, 0.6f, 1}, 0.9f, 0.3f};
const Finish kFrame{{0.16f, 0.17f, 0.19f, 1}, 0.6f, 0.4f};
const Finish kEngine{{0.36f, 0.37f, 0.4f, 1}, 0.7f, 0.45f};
const Finish kRed{{0.85f, 0.1f, 0.07f, 1}, 0, 0.35f};
const Finish kWhite{{0.93f, 0.93f, 0.92f, 1}, 0, 0.4f};
const Finish kBlack{{0.05f, 0.05f, 0.055f, 1}, 0, 0.8f};
const Finish kSeat{{0.07f, 0.07f, 0.08f, 1}, 0, 0.9f};
const Finish kSpring{{0.95f, 0.72f, 0.1f, 1}, 0.3f, 0.4f};
const Finish kLens{{1.0f, 0.97f, 0.8f, 1}, 0, 0.1f};
const Finish kJacket{{0.8f, 0.1f, 0.08f, 1}, 0, 0.7f};
const Finish kPants{{0.12f, 0.14f, 0.24f, 1}, 0, 0.8f};
const Finish kHelmet{{0.98f, 0.78f, 0.08f, 1}, 0, 0.3f};
const Finish kVisor{{0.05f, 0.06f, 0.09f, 1}, 0.2f, 0.05f};
const Finish kBoot{{0.86f, 0.86f, 0.88f, 1}, 0, 0.5f};
const Finish kGuard{{0.2f, 0.2f, 0.22f, 1}, 0, 0.6f};

constexpr float kPi = 3.14159265358979f;

// The builder's solids with the segments of the level being built, each round edge measured by
// its largest radius. A blob's rings span half a turn: counted as half of a circle's segments.
void blob(ModelBuilder& m, const Pose& pose, Vec3 radii, float exponent, int rings, int segments) {
    const float r = std::max({radii.x, radii.y, radii.z});
    m.blob(pose, radii, exponent, (m.round(r, 2 * rings) + 1) / 2, m.round(std::max(radii.x, radii.z), segments));
}
void tube(ModelBuilder& m, Vec3 a, Vec3 b, float ra, float rb, int segments = 10) {
    m.tube(a, b, ra, rb, m.round(std::max(ra, rb), segments));
}
void lathe(ModelBuilder& m, const Pose& pose, const std::vector<Vec2>& profile, int segments) {
    float r = 0;
    for (const Vec2& p : profile) r = std::max(r, p.x);
    m.lathe(pose, profile, m.round(r, segments));
}
void torus(ModelBuilder& m, const Pose& pose, float major, float minor, int segments, int sides, float flatten = 1) {
    m.torus(pose, major, minor, m.round(major + minor, segments), m.round(minor * std::max(1.0f, flatten), sides), flatten);
}

Pose at(Vec3 p, Vec3 eulerDegrees = {0, 0, 0}) { return Pose{p, euler(eulerDegrees)}; }

// The axle runs along x: turns a lathe's or ring's y axis onto it.
Pose onAxle(float x) { return Pose{{x, 0, 0}, euler(0, 0, 90)}; }

// A "7" of two bars, `h` tall, on a plate facing +z (or -z with `back`).
void seven(ModelBuilder& m, Vec3 centre, float h, bool back = false) {
    const float w = h * 0.6f, t = h * 0.16f;
    const float z = back ? -0.004f : 0.004f;
    m.box(at(centre + Vec3(0, h * 0.5f - t * 0.5f, z)), {w, t, 0.006f});
    const float lean = std::atan2(w * 0.45f, h) * 180 / kPi;
    m.box(at(centre + Vec3(back ? -w * 0.1f : w * 0.1f, -t * 0.3f, z), {0, 0, back ? lean : -lean}), {t, h * 0.95f, 0.006f});
}

void wheel(ModelBuilder& m) {
    // The tread's knobs stand about a centimetre proud of the rubber: only a wheel a few dozen
    // pixels across loses them.
    m.part("tyre", kRubber);
    m.torus(onAxle(0), 0.245f, 0.052f, m.round(0.297f, 40), m.round(0.06f, 12), 1.15f);
    // Knobbly tread in two staggered rows.
    const int knobs = 30;
    if (m.keep(0.011f))
        for (int i = 0; i < knobs * 2; ++i) {
            const float a = 2 * kPi * (static_cast<float>(i) + (i % 2 ? 0.5f : 0.0f)) / static_cast<float>(knobs * 2) * 2;
            const float side = i % 2 ? 0.028f : -0.028f;
            const Vec3 radial(0, std::cos(a), std::sin(a));
            const float deg = -a * 180 / kPi;
            m.box(Pose{Vec3(side, 0, 0) + radial * 0.293f, euler(deg, 0, 0)}, {0.04f, 0.022f, 0.03f});
        }
    m.part("rim", kAluminium);
    m.torus(onAxle(0), 0.193f, 0.012f, m.round(0.205f, 40), m.round(0.036f, 8), 3.0f);
    m.part("hub", kSteel);
    m.tube({-0.055f, 0, 0}, {0.055f, 0, 0}, 0.032f, 0.032f, m.round(0.032f, 14));
    for (float x : {-0.042f, 0.042f})
        m.torus(onAxle(x), 0.042f, 0.008f, m.round(0.05f, 16), m.round(0.008f, 6));
    m.part("spokes", kSteel);
    const int spokes = 28;
    const int spokeSides = m.round(0.0035f, 4);
    for (int i = 0; i < spokes; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / spokes;
        const float side = i % 2 ? 0.042f : -0.042f;
        const float twist = i % 4 < 2 ? 0.35f : -0.35f;
        const Vec3 hub(side, 0.045f * std::cos(a), 0.045f * std::sin(a));
        const Vec3 rim(side * 0.25f, 0.185f * std::cos(a + twist * 0.3f), 0.185f * std::sin(a + twist * 0.3f));
        m.tube(hub, rim, 0.0035f, 0.0035f, spokeSides);
    }
    m.part("disc", kSteel);
    m.lathe(onAxle(-0.068f), {{0.11f, -0.003f}, {0.11f, 0.003f}}, m.round(0.11f, 28));
    m.part("carrier", kBlack);
    m.lathe(onAxle(-0.072f), {{0.05f, -0.004f}, {0.05f, 0.004f}}, m.round(0.05f, 16));
}

// The bike's body, in the frame of MainBody/Frame (MainBody + (0, 0.75, 0.7)); the points below are
// written in MainBody's frame, where the rear axle is at (0, 0.37, 0) and the front one at z 1.4.
void body(ModelBuilder& m) {
    const Vec3 f(0, 0.75f, 0.7f);
    auto P = [&](float x, float y, float z) { return Vec3(x, y, z) - f; };
    auto A = [&](Vec3 p, Vec3 e = {0, 0, 0}) { return at(p - f, e); };

    m.part("frame", kFrame);
    tube(m, P(0, 0.98f, 1.25f), P(0, 1.16f, 1.19f), 0.036f, 0.036f, 12);
    for (float x : {-0.055f, 0.055f}) {
        tube(m, P(x * 0.6f, 1.04f, 1.2f), P(x * 1.2f, 0.9f, 0.76f), 0.024f, 0.024f);
        tube(m, P(x * 1.2f, 0.9f, 0.76f), P(x * 1.2f, 0.5f, 0.55f), 0.024f, 0.024f);
        tube(m, P(x * 1.1f, 0.88f, 0.72f), P(x * 1.1f, 0.88f, 0.02f), 0.015f, 0.013f);
        tube(m, P(x * 1.1f, 0.55f, 0.52f), P(x * 1.1f, 0.86f, 0.08f), 0.014f, 0.013f);
    }
    tube(m, P(0, 1.0f, 1.22f), P(0, 0.45f, 1.03f), 0.026f, 0.026f);
    tube(m, P(0, 0.45f, 1.03f), P(0, 0.33f, 0.72f), 0.024f, 0.024f);
    tube(m, P(0, 0.33f, 0.72f), P(0, 0.45f, 0.52f), 0.024f, 0.024f);

    m.part("engine", kEngine);
    blob(m, A({0, 0.55f, 0.76f}), {0.11f, 0.13f, 0.17f}, 4, 10, 18);
    blob(m, A({0, 0.76f, 0.9f}, {-20, 0, 0}), {0.075f, 0.1f, 0.085f}, 4, 8, 16);
    for (int i = 0; i < 4; ++i) m.box(A({0, 0.72f + 0.035f * i, 0.9f - 0.012f * i}, {-20, 0, 0}), {0.19f, 0.008f, 0.17f});
    lathe(m, Pose{P(0.105f, 0.54f, 0.72f), euler(0, 0, -90)}, {{0.09f, 0}, {0.085f, 0.02f}, {0.06f, 0.03f}}, 20);
    lathe(m, Pose{P(-0.105f, 0.52f, 0.8f), euler(0, 0, 90)}, {{0.07f, 0}, {0.065f, 0.018f}, {0.04f, 0.026f}}, 18);

    m.part("plastics", kRed);
    blob(m, A({0, 0.94f, 0.96f}, {-8, 0, 0}), {0.15f, 0.095f, 0.24f}, 3, 10, 18);
    for (float x : {-0.13f, 0.13f}) blob(m, A({x, 0.86f, 1.02f}, {-20, 0, 0}), {0.028f, 0.13f, 0.17f}, 3, 8, 12);
    blob(m, A({0, 0.87f, 0.05f}, {12, 0, 0}), {0.095f, 0.05f, 0.3f}, 3, 8, 16);

    m.part("white", kWhite);
    blob(m, A({0, 0.92f, -0.32f}, {18, 0, 0}), {0.075f, 0.018f, 0.22f}, 3, 6, 14);
    blob(m, A({0, 0.72f, 1.45f}, {-12, 0, 0}), {0.07f, 0.018f, 0.26f}, 3, 6, 14);
    for (float x : {-0.1f, 0.1f}) blob(m, A({x, 0.8f, 0.12f}, {12, 0, 0}), {0.012f, 0.09f, 0.13f}, 4, 6, 12);

    m.part("numbers", kBlack);
    for (float x : {-0.113f, 0.113f}) {
        ModelBuilder* b = &m;
        const float side = x < 0 ? -1.0f : 1.0f;
        // The "7" on each side board, drawn flat on the board's outer face.
        const Vec3 c = P(x + side * 0.002f, 0.8f, 0.12f);
        const Quat turn = euler(12, -side * 90, 0);
        const float h = 0.1f, w = 0.06f, t = 0.016f;
        b->box(Pose{c + turn * Vec3(0, h * 0.5f - t * 0.5f, 0), turn}, {w, t, 0.004f});
        b->box(Pose{c + turn * Vec3(0, 0, 0), turn * euler(0, 0, -17)}, {t, h * 0.95f, 0.004f});
    }

    m.part("seat", kSeat);
    blob(m, A({0, 0.92f, 0.42f}, {3, 0, 0}), {0.1f, 0.045f, 0.33f}, 4, 8, 18);

    m.part("swingarm", kAluminium);
    for (float x : {-0.085f, 0.085f}) tube(m, P(x, 0.48f, 0.52f), P(x, 0.37f, 0.0f), 0.026f, 0.02f);
    tube(m, P(-0.085f, 0.47f, 0.45f), P(0.085f, 0.47f, 0.45f), 0.02f, 0.02f);

    m.part("fork", kAluminium);
    for (float x : {-0.09f, 0.09f}) tube(m, P(x, 0.78f, 1.285f), P(x, 0.38f, 1.4f), 0.022f, 0.022f, 10);
    m.part("fork tubes", kFrame);
    for (float x : {-0.09f, 0.09f}) tube(m, P(x, 1.14f, 1.19f), P(x, 0.76f, 1.29f), 0.031f, 0.031f, 12);
    m.box(A({0, 1.13f, 1.19f}, {-15, 0, 0}), {0.26f, 0.03f, 0.08f});
    m.box(A({0, 0.98f, 1.23f}, {-15, 0, 0}), {0.26f, 0.035f, 0.08f});

    m.part("shock", kSpring);
    tube(m, P(0, 0.5f, 0.36f), P(0, 0.84f, 0.56f), 0.032f, 0.032f, 12);

    m.part("exhaust", kSteel);
    const Vec3 pipe[] = {P(0.03f, 0.74f, 0.96f), P(0.07f, 0.56f, 1.03f), P(0.12f, 0.42f, 0.82f),
                         P(0.16f, 0.48f, 0.5f), P(0.17f, 0.58f, 0.3f)};
    for (int i = 0; i + 1 < 5; ++i) tube(m, pipe[i], pipe[i + 1], 0.021f, 0.021f, 10);

    m.part("pegs", kSteel);
    for (float x : {-0.2f, 0.2f}) m.box(A({x, 0.45f, 0.35f}), {0.09f, 0.02f, 0.045f});

}

// The silencer, in the frame of MainBody/Exhaust: along its y axis, the open end at y -0.33.
void silencer(ModelBuilder& m) {
    m.part("silencer", kAluminium);
    lathe(m, Pose{}, {{0.03f, -0.33f}, {0.048f, -0.3f}, {0.054f, -0.2f}, {0.052f, 0.22f}, {0.03f, 0.3f}, {0.02f, 0.33f}}, 18);
    m.part("tip", kBlack);
    torus(m, at({0, -0.33f, 0}), 0.03f, 0.008f, 16, 6);
}

// The handlebar with the front number plate and its lamp, in the frame of MainBody/Handlebar.
void handlebar(ModelBuilder& m) {
    m.part("bar", kAluminium);
    const Vec3 bar[] = {{-0.36f, 0.05f, -0.05f}, {-0.14f, 0.0f, 0.0f}, {0.14f, 0.0f, 0.0f}, {0.36f, 0.05f, -0.05f}};
    for (int i = 0; i + 1 < 4; ++i) tube(m, bar[i], bar[i + 1], 0.012f, 0.012f, 8);
    tube(m, {-0.12f, 0.0f, 0.0f}, {0.12f, 0.0f, 0.0f}, 0.016f, 0.016f, 8);
    m.part("grips", kBlack);
    tube(m, {-0.37f, 0.052f, -0.052f}, {-0.26f, 0.035f, -0.035f}, 0.018f, 0.018f, 10);
    tube(m, {0.26f, 0.035f, -0.035f}, {0.37f, 0.052f, -0.052f}, 0.018f, 0.018f, 10);
    m.box(at({0, -0.02f, 0}), {0.07f, 0.04f, 0.05f});
    for (float x : {-0.22f, 0.22f}) m.box(at({x * 1.1f, 0.02f, 0.05f}, {0, x < 0 ? 25.0f : -25.0f, 0}), {0.012f, 0.01f, 0.14f});
    m.part("plate", kWhite);
    blob(m, at({0, -0.09f, 0.085f}, {-15, 0, 0}), {0.12f, 0.11f, 0.016f}, 4, 6, 16);
    m.part("plate number", kBlack);
    const Quat tilt = euler(-15, 0, 0);
    const Vec3 c = Vec3(0, -0.08f, 0.085f) + tilt * Vec3(0, 0, 0.018f);
    m.box(Pose{c + tilt * Vec3(0, 0.045f, 0), tilt}, {0.07f, 0.018f, 0.004f});
    m.box(Pose{c + tilt * Vec3(0.008f, -0.004f, 0), tilt * euler(0, 0, 17)}, {0.018f, 0.1f, 0.004f});
    m.part("lamp", kLens);
    lathe(m, Pose{{0, -0.165f, 0.098f}, euler(75, 0, 0)}, {{0.038f, 0}, {0.034f, 0.012f}}, 16);
}

// The sizes on the screen a model's coarser levels are made for (the diameter of its bounding
// sphere, in pixels): the near level for the chase camera's view, the far one for a model far
// away and for the sun's shadow map, which measures in its texels (a few centimetres each on a
// software renderer). Each is about a third above what the model spans there in a 1280 x 720
// window (the bike's body some 250 px from the chase camera, a wheel 75 to 95, the helmet 60,
// in the shadow map a quarter of that), so that a faster camera's wider view, or a taller
// window, still finds the level it needs; a close-up view is larger and keeps the full model.
struct Sizes {
    float nearPixels, farPixels;
};

void writeModel(const std::string& file, void (*build)(ModelBuilder&), Sizes sizes) {
    ModelBuilder m;
    const float pixels[] = {0, sizes.nearPixels, sizes.farPixels};
    for (int k = 0; k < 3; ++k) {
        m.level(k, pixels[k]);
        build(m);
    }
    if (!m.write(file)) {
        std::fprintf(stderr, "%s: cannot be written\n", file.c_str());
        std::exit(1);
    }
    std::printf("%s: %s\n", file.c_str(), m.levelSummary().c_str());
}

// The rider, part by part, each in the frame of the ragdoll object that draws it and sized to the
// capsule that body part collides with, so the thrown rider tumbles the way he looks.
void pelvis(ModelBuilder& m) {
    // Drawn by Pelvis/Mesh, which lies along the hips: its y axis is the rider's side.
    m.part("shorts", kPants);
    blob(m, at({0, 0, 0}), {0.115f, 0.18f, 0.125f}, 3, 10, 16);
    m.part("belt", kBlack);
    blob(m, at({0.06f, 0, 0}), {0.03f, 0.172f, 0.128f}, 3, 6, 16);
}

void torso(ModelBuilder& m) {
    m.part("jacket", kJacket);
    blob(m, at({0, -0.02f, 0}), {0.165f, 0.26f, 0.12f}, 2.6f, 12, 18);
    blob(m, at({0, 0.17f, -0.005f}), {0.195f, 0.085f, 0.125f}, 2.6f, 8, 18);
    m.part("stripes", kWhite);
    blob(m, at({0, -0.06f, 0}), {0.168f, 0.03f, 0.123f}, 2.6f, 4, 18);
    for (float x : {-0.12f, 0.12f}) blob(m, at({x, 0.12f, 0.0f}, {0, 0, x < 0 ? 12.0f : -12.0f}), {0.02f, 0.12f, 0.125f}, 3, 6, 12);
    m.part("number plate", kWhite);
    blob(m, at({0, 0.03f, -0.117f}), {0.1f, 0.1f, 0.012f}, 4, 6, 14);
    m.part("number", kBlack);
    seven(m, {0, 0.03f, -0.13f}, 0.13f, true);
    m.part("collar", kBlack);
    torus(m, at({0, 0.25f, 0}), 0.055f, 0.018f, 16, 6);
}

void helmet(ModelBuilder& m) {
    m.part("shell", kHelmet);
    blob(m, at({0, 0, 0}), {0.148f, 0.15f, 0.165f}, 2.2f, 12, 20);
    blob(m, at({0, -0.085f, 0.095f}), {0.1f, 0.055f, 0.075f}, 2.5f, 8, 14);
    blob(m, at({0, 0.1f, 0.16f}, {-12, 0, 0}), {0.1f, 0.012f, 0.075f}, 3, 4, 12);
    m.part("stripe", kRed);
    blob(m, at({0, 0.002f, -0.002f}), {0.032f, 0.152f, 0.167f}, 2.2f, 10, 12);
    m.part("visor", kVisor);
    blob(m, at({0, 0.0f, 0.1f}), {0.112f, 0.045f, 0.078f}, 3, 6, 16);
}

void upperArm(ModelBuilder& m) {
    m.part("sleeve", kJacket);
    lathe(m, Pose{}, {{0, -0.185f}, {0.042f, -0.175f}, {0.05f, -0.12f}, {0.058f, 0.05f}, {0.06f, 0.15f}, {0.045f, 0.185f}, {0, 0.195f}}, 12);
    m.part("stripe", kWhite);
    torus(m, at({0, 0.02f, 0}), 0.057f, 0.007f, 14, 4);
}

void lowerArm(ModelBuilder& m) {
    m.part("sleeve", kJacket);
    lathe(m, Pose{}, {{0, -0.1f}, {0.044f, -0.095f}, {0.05f, 0.1f}, {0.045f, 0.16f}, {0, 0.17f}}, 12);
    m.part("cuff", kBlack);
    lathe(m, Pose{}, {{0, -0.17f}, {0.04f, -0.165f}, {0.047f, -0.12f}, {0.047f, -0.09f}, {0, -0.085f}}, 12);
    m.part("elbow", kGuard);
    blob(m, at({0, 0.13f, -0.035f}), {0.04f, 0.045f, 0.025f}, 2.5f, 6, 10);
}

void glove(ModelBuilder& m) {
    m.part("glove", kBlack);
    blob(m, at({0, -0.035f, 0}), {0.042f, 0.06f, 0.032f}, 2.5f, 8, 12);
    blob(m, at({0.032f, -0.01f, 0.02f}, {0, 0, 30}), {0.014f, 0.03f, 0.014f}, 2, 5, 8);
    m.part("knuckles", kRed);
    blob(m, at({0, -0.05f, 0.028f}), {0.038f, 0.022f, 0.01f}, 3, 4, 10);
}

void upperLeg(ModelBuilder& m) {
    m.part("trousers", kPants);
    lathe(m, Pose{}, {{0, -0.255f}, {0.06f, -0.245f}, {0.068f, -0.15f}, {0.082f, 0.1f}, {0.078f, 0.22f}, {0, 0.255f}}, 14);
    m.part("stripe", kJacket);
    for (float x : {-0.076f, 0.076f}) blob(m, at({x, 0.0f, 0}), {0.01f, 0.2f, 0.03f}, 3, 6, 8);
}

void lowerLeg(ModelBuilder& m) {
    m.part("trousers", kPants);
    lathe(m, Pose{}, {{0.06f, 0.02f}, {0.064f, 0.15f}, {0.06f, 0.23f}, {0, 0.24f}}, 14);
    m.part("boot", kBoot);
    lathe(m, Pose{}, {{0, -0.235f}, {0.058f, -0.23f}, {0.066f, -0.1f}, {0.07f, 0.06f}, {0, 0.07f}}, 14);
    m.part("buckles", kGuard);
    for (float y : {-0.17f, -0.09f, -0.01f}) torus(m, at({0, y, 0}), 0.069f, 0.007f, 16, 4);
    m.part("knee guard", kGuard);
    blob(m, at({0, 0.19f, 0.05f}), {0.055f, 0.08f, 0.03f}, 2.5f, 8, 12);
}

void boot(ModelBuilder& m) {
    m.part("sole", kBlack);
    blob(m, at({0, -0.04f, 0.01f}), {0.056f, 0.016f, 0.14f}, 4, 4, 14);
    m.part("upper", kBoot);
    blob(m, at({0, 0.0f, -0.005f}), {0.052f, 0.045f, 0.13f}, 3, 6, 14);
    m.part("toe", kGuard);
    blob(m, at({0, -0.005f, 0.09f}), {0.05f, 0.035f, 0.05f}, 2.5f, 6, 12);
}

// A traffic cone 0.7 m tall, centred on its object like the cone's collider: a square rubber foot,
// an orange body, two white bands.
void cone(ModelBuilder& m) {
    m.part("foot", kBlack);
    m.box(at({0, -0.335f, 0}), {0.36f, 0.03f, 0.36f});
    m.part("body", Finish{{1.0f, 0.42f, 0.04f, 1}, 0, 0.5f});
    lathe(m, Pose{}, {{0.15f, -0.32f}, {0.13f, -0.2f}, {0.09f, 0.05f}, {0.045f, 0.3f}, {0.025f, 0.35f}}, 18);
    m.part("bands", kWhite);
    lathe(m, Pose{}, {{0.123f, -0.13f}, {0.11f, -0.05f}}, 18);
    lathe(m, Pose{}, {{0.092f, 0.06f}, {0.08f, 0.13f}}, 18);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mesh_gen <resources folder>\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "models";
    std::filesystem::create_directories(dir);
    auto out = [&](const char* name) { return (dir / name).string(); };
    writeModel(out("bike_wheel.glb"), wheel, {125, 30});
    writeModel(out("bike_body.glb"), body, {330, 84});
    writeModel(out("bike_silencer.glb"), silencer, {95, 23});
    writeModel(out("bike_handlebar.glb"), handlebar, {100, 28});
    writeModel(out("rider_pelvis.glb"), pelvis, {70, 17});
    writeModel(out("rider_torso.glb"), torso, {100, 25});
    writeModel(out("rider_helmet.glb"), helmet, {80, 20});
    writeModel(out("rider_upper_arm.glb"), upperArm, {56, 14});
    writeModel(out("rider_lower_arm.glb"), lowerArm, {50, 13});
    writeModel(out("rider_glove.glb"), glove, {22, 6});
    writeModel(out("rider_upper_leg.glb"), upperLeg, {75, 19});
    writeModel(out("rider_lower_leg.glb"), lowerLeg, {72, 19});
    writeModel(out("rider_boot.glb"), boot, {44, 11});
    writeModel(out("cone.glb"), cone, {100, 30});
    return 0;
}
