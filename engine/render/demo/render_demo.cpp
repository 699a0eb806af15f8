// Opens a window on a small proving scene (ground, boxes, a ramp, hills, a point light, dust, fog
// and sky), renders a few frames, writes a screenshot and exits.
//   render_demo OUT.png [--width W] [--height H] [--frames N] [--offscreen]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/core.h"
#include "engine/render/render.h"

using namespace mt;

namespace {

// Makes one visible object. The shape is taken by value and moved into the renderer, so a caller
// can pass the same drum or post several times.
MeshRenderer* solid(World& w, const char* name, Shape shape, Vec3 pos, Color c, Vec3 euler = {0, 0, 0}) {
    GameObject* o = w.createObject(name);
    o->transform().setPosition(pos);
    o->transform().setEulerAngles(euler);
    auto* r = o->addComponent<MeshRenderer>();
    r->shape = std::move(shape);
    r->material.color = c;
    return r;
}

Shape box(Vec3 size) {
    Shape s;
    s.kind = "box";
    s.size = size;
    return s;
}

void buildScene(World& w) {
    RenderSettings& rs = RenderSettings::of(w);
    rs.fog = true;
    rs.fogMode = FogMode::Exponential;
    // By the exponential formula the sky uses, 1 - exp(-0.012 * d), fog reaches half at about 58
    // units and is almost complete at the camera's default far plane of 1000, so the horizon takes
    // the fog colour.
    rs.fogDensity = 0.012f;
    rs.fogColor = {0.74f, 0.82f, 0.90f, 1};

    GameObject* cam = w.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({-7.5f, 4.2f, -11});
    cam->transform().lookAt({1.5f, 1.0f, 6});
    cam->addComponent<Camera>()->fieldOfView = 55;

    GameObject* sun = w.createObject("Sun");
    sun->transform().setEulerAngles({42, -35, 0});
    auto* sl = sun->addComponent<Light>();
    sl->type = LightType::Directional;
    sl->color = {1.0f, 0.95f, 0.86f, 1};
    sl->intensity = 0.75f;

    Shape ground;
    ground.kind = "plane";
    ground.size = {400, 1, 400};
    solid(w, "Ground", ground, {0, 0, 0}, {0.50f, 0.64f, 0.38f, 1});

    // Rolling hills behind the course: a coarse height field.
    Shape hills;
    hills.kind = "heightfield";
    hills.columns = 24;
    hills.rows = 10;
    hills.size = {160, 9, 50};
    for (int r = 0; r < hills.rows; ++r)
        for (int c = 0; c < hills.columns; ++c) {
            // Sine times cosine stays within -1 … 1, so h stays within 0 … 1.
            float h = 0.5f + 0.5f * std::sin(c * 0.7f) * std::cos(r * 0.9f + 0.3f);
            // Fades the hills in by row: row 0 is flat and row 9 keeps its full height. Without
            // the cast, the integer division would flatten every row but the last.
            hills.heights.push_back(h * (static_cast<float>(r) / (hills.rows - 1)));
        }
    solid(w, "Hills", hills, {-80, -0.5f, 40}, {0.44f, 0.58f, 0.36f, 1});

    // The track: a concrete strip with a ramp and a landing deck.
    solid(w, "Track", box({4, 0.1f, 60}), {0, 0.05f, 10}, {0.62f, 0.60f, 0.57f, 1});
    Shape ramp;
    ramp.kind = "wedge";
    ramp.size = {4, 1.6f, 5};
    solid(w, "Ramp", ramp, {0, 0.8f, 3}, {0.86f, 0.55f, 0.22f, 1});
    // With shapes centred on their positions, the ramp spans z 0.5 to 5.5 and the deck 5.5 to 9.5,
    // so they meet without a gap; y 0.8 is half their height and puts both on the ground.
    solid(w, "Deck", box({4, 1.6f, 4}), {0, 0.8f, 7.5f}, {0.78f, 0.50f, 0.22f, 1});

    // Must keep at least five entries: the loops below wrap with % 5, and the posts use index 4
    // directly.
    const Color palette[] = {{0.85f, 0.26f, 0.22f, 1}, {0.22f, 0.48f, 0.80f, 1}, {0.95f, 0.78f, 0.25f, 1},
                             {0.30f, 0.68f, 0.52f, 1}, {0.93f, 0.93f, 0.90f, 1}};
    for (int i = 0; i < 10; ++i) {
        // Even crates go to the left of the track and odd ones to the right, from z -2 to 28.6 in
        // steps of 3.4.
        const float side = i % 2 ? 3.6f : -3.6f;
        solid(w, "Crate", box({1.2f, 1.2f, 1.2f}), {side, 0.6f, -2.0f + i * 3.4f}, palette[i % 5], {0, i * 17.0f, 0});
    }
    // Sits on the first crate of the loop: that one's top is at 1.2, and half of this one's height
    // makes 1.7.
    solid(w, "Crate", box({1.0f, 1.0f, 1.0f}), {-3.6f, 1.7f, -2.0f}, palette[2], {0, 40, 0});

    Shape drum;
    drum.kind = "cylinder";
    drum.radius = 0.45f;
    drum.height = 1.1f;
    drum.segments = 12;
    // Drums 0.9 wide stand 1.1 apart, leaving gaps of 0.2; they take colours 1 to 4.
    for (int i = 0; i < 4; ++i) solid(w, "Drum", drum, {6.5f, 0.55f, 1.0f + i * 1.1f}, palette[(i + 1) % 5]);
    Shape ball;
    ball.kind = "sphere";
    ball.radius = 0.8f;
    ball.segments = 14;
    solid(w, "Ball", ball, {-6.5f, 0.8f, 4.5f}, palette[3]);
    Shape pill;
    pill.kind = "capsule";
    pill.radius = 0.35f;
    pill.height = 1.8f;
    pill.segments = 12;
    solid(w, "Post", pill, {2.6f, 0.9f, 1.0f}, palette[4]);
    solid(w, "Post", pill, {-2.6f, 0.9f, 1.0f}, palette[4]);

    // Distant cubes show the fog.
    for (int i = 0; i < 6; ++i)
        solid(w, "Tower", box({3, 4 + i, 3}), {-30.0f + i * 12.0f, (4 + i) * 0.5f, 30.0f + (i % 3) * 6.0f},
              palette[i % 5], {0, i * 23.0f, 0});

    GameObject* lamp = w.createObject("Lamp");
    lamp->transform().setPosition({-1.8f, 1.6f, -1.4f});
    auto* pl = lamp->addComponent<Light>();
    pl->type = LightType::Point;
    pl->color = {1.0f, 0.25f, 0.15f, 1};
    pl->intensity = 3;
    pl->range = 5;

    GameObject* dust = w.createObject("Dust");
    dust->transform().setPosition({0.8f, 0.2f, -4.0f});
    dust->transform().setEulerAngles({-25, 200, 0});
    auto* ps = dust->addComponent<ParticleSystem>();
    ps->emissionRate = 60;
    ps->startColor = {0.80f, 0.72f, 0.60f, 0.45f};
    ps->startSpeed = 3.0f;
    ps->shapeAngle = 20;
    ps->startSize = 0.35f;
    ps->endSize = 4.0f;
    ps->startLifetime = 1.2f;
    ps->gravityModifier = 0.05f;
    ps->simulationSpace = SimulationSpace::World;
}

}  // namespace

// Returns 2 when the output name is missing, 1 when the backend cannot be made or the picture
// cannot be written, and 0 otherwise. Unknown options are ignored.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_demo OUT.png [--width W] [--height H] [--frames N] [--offscreen]\n");
        return 2;
    }
    std::string out = argv[1];
    WindowOptions wo;
    wo.title = "MotoTrial render demo";
    wo.vsync = false;
    int frames = 30;
    for (int i = 2; i < argc; ++i) {
        auto next = [&](int& v) {
            // Advancing i here also moves the loop past the value. An option at the very end has
            // no value and keeps its default, while text that is not a number becomes 0.
            if (i + 1 < argc) v = std::atoi(argv[++i]);
        };
        if (!std::strcmp(argv[i], "--width")) next(wo.width);
        else if (!std::strcmp(argv[i], "--height")) next(wo.height);
        else if (!std::strcmp(argv[i], "--frames")) next(frames);
        else if (!std::strcmp(argv[i], "--offscreen")) wo.offscreen = true;
    }
    registerRenderTypes();
    std::string error;
    auto backend = makeGlBackend(wo, &error);
    if (!backend) {
        std::fprintf(stderr, "render_demo: %s\n", error.c_str());
        return 1;
    }
    World w;
    // The renderer takes over the backend, so the local pointer is empty from here on and drawing
    // goes through r.
    Renderer& r = Renderer::install(w, std::move(backend));
    buildScene(w);
    // The 2D hook: a translucent panel with a bar, as a dashboard would draw.
    r.addOverlay([](World&, Batch2D& b) {
        // Overlay y runs down, so the offsets are taken from the height: the panel lies 84 to 24
        // pixels above the bottom edge. Quads keep their order, so the panel comes first, then the
        // bar's background, then its fill, 150 of 228 pixels or about two thirds.
        b.quad({24, static_cast<float>(b.height()) - 84, 260, 60}, {0.08f, 0.10f, 0.14f, 0.55f});
        b.quad({40, static_cast<float>(b.height()) - 60, 228, 12}, {0.25f, 0.28f, 0.33f, 0.9f});
        b.quad({40, static_cast<float>(b.height()) - 60, 150, 12}, {0.98f, 0.62f, 0.18f, 1});
    });
    // A fixed step rather than measured time, so the scene advances equally on fast and slow
    // machines; the default 30 frames make one second.
    for (int i = 0; i < frames; ++i) w.frame(1.0f / 30);
    if (!r.screenshot(out)) {
        std::fprintf(stderr, "render_demo: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("render_demo: %dx%d, %d draw calls, %d triangles, %d particles -> %s\n", r.width(), r.height(),
                r.stats().drawCalls, r.stats().triangles, r.stats().particles, out.c_str());
    return 0;
}
