/*
 * Draws boost streaks as a 2D overlay whose look depends on two values advanced once per update: a
 * clock that moves the streaks and a strength that scales their opacity. The overlay callback
 * keeps no state per streak; it works out each one afresh from its index and the clock. Starting
 * registers the callback and destroying the component removes it by the same handle, where 0 means
 * that none was added.
 */
#include "bike/speed_streaks.h"

#include <cmath>

#include "bike/bike_control.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/batch_2d.h"
#include "engine/render/renderer.h"

namespace mt {

namespace {

// A fixed scatter per streak, so the pattern is steady and a run repeats.
float scatter(int i, int k) {
    // Keeps the fractional part of a large sine value. The second argument picks an independent
    // number for the same streak: 1 for angle, 2 for pace, 3 for phase, 4 for length.
    const float v = std::sin(static_cast<float>(i) * 12.9898f + static_cast<float>(k) * 78.233f) * 43758.547f;
    return v - std::floor(v);
}

}  // namespace

void SpeedStreaks::start() {
    auto* renderer = world().service<Renderer>();
    if (!renderer || renderer->headless()) return;
    // The renderer holds the callback, so it captures a checked reference instead of a bare this.
    Ref<SpeedStreaks> self(this);
    overlay_ = renderer->addOverlay([self](World&, Batch2D& batch) {
        if (!self || self->strength <= 0.01f) return;
        const float w = static_cast<float>(batch.width()), h = static_cast<float>(batch.height());
        const Vec2 centre(w * 0.5f, h * 0.45f);
        // Half the screen diagonal: about 1101 at 1920 by 1080, where a streak's inner end travels
        // from about 386 to 1157 units from the centre.
        const float reach = std::sqrt(w * w + h * h) * 0.5f;
        for (int i = 0; i < self->count; ++i) {
            const float angle = scatter(i, 1) * 6.2831853f;
            // Each streak runs outwards and starts again, at its own phase and pace.
            const float run = self->clock_ * (1.6f + scatter(i, 2)) + scatter(i, 3);
            // Position within the current run, from 0 to 1; a streak makes 1.6 to 2.6 runs per
            // second.
            const float t = run - std::floor(run);
            const Vec2 dir(std::cos(angle), std::sin(angle));
            const float inner = reach * (0.35f + 0.7f * t), length = reach * (0.12f + 0.1f * scatter(i, 4));
            const float half = 1.0f + 1.6f * t;
            const Vec2 side(-dir.y * half, dir.x * half);
            const Vec2 a = centre + dir * inner, b = centre + dir * (inner + length);
            // The sine is zero at both ends of a run, which hides the jump back to the start.
            const float alpha = 0.6f * self->strength * std::sin(t * 3.14159265f);
            const Color tail(1, 1, 1, 0), head(1, 1, 1, alpha);
            const Vec2 corners[4] = {a - side, b - side, b + side, a + side};
            const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            const Color colors[4] = {tail, head, head, tail};
            batch.quad(corners, uvs, colors);
        }
    });
}

void SpeedStreaks::update() {
    const float dt = Time::deltaTime();
    clock_ += dt;
    const BikeControl* bike = BikeControl::instance.get();
    // Without a bike this is false, so streaks already showing fade out.
    const bool boosting = bike && bike->shifting && bike->powerShift > 0 && bike->speed >= minSpeed;
    // With a dt of 0.02 the strength gains 0.1 or loses 0.05 per update.
    strength = boosting ? moveTowards(strength, 1, dt / 0.2f) : moveTowards(strength, 0, dt / 0.4f);
}

void SpeedStreaks::onDestroy() {
    if (overlay_ == 0) return;
    if (auto* renderer = world().service<Renderer>()) renderer->removeOverlay(overlay_);
    overlay_ = 0;
}

void registerSpeedStreaks() {
    Registry& r = Registry::global();
    if (r.has("SpeedStreaks")) return;
    r.component<SpeedStreaks>("SpeedStreaks")
        .field("count", &SpeedStreaks::count)
        .field("minSpeed", &SpeedStreaks::minSpeed);
}

}  // namespace mt
