/*
 * Fades a scene's sky tint, sun and fog between a bright and a dark look as the player enters and
 * leaves a trigger. Start settles the bright look and applies it; each trigger event then sets
 * fadeState and starts a coroutine that steps the values once a frame. The running coroutines
 * share fadeState, which tells an outdated one to stop, and curIntensity, which tells a finished
 * one to stop.
 */
#include "bike/atmo_xfade.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"

namespace mt {

namespace {

constexpr const char* kTint = "_Tint";

bool isPlayer(const Collider& c) {
    const PhysicMaterial* m = c.material();
    return m && m->name == "Player";
}

}  // namespace

// The eased weight is 0 at t = 0 and 1 at t = 1, with slow ends: from 0 to 1, t = 0.25 gives
// 0.1875 - 0.03125 = 0.15625.
float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    return from + (to - from) * (3 * t * t - 2 * t * t * t);
}

std::optional<ConfigError> AtmoXfade::validate() const {
    // Written as a negation so that NaN is refused along with zero and negatives; fade() divides
    // by this value.
    if (!(fadeTime > 0)) return ConfigError{"fadeTime", "a fade must last longer than 0 seconds"};
    return std::nullopt;
}

void AtmoXfade::start() {
    RenderSettings& rs = RenderSettings::of(world());
    if (sceneLighting) {
        // A material or light that is already set is kept, but its present look still replaces the
        // configured bright values below.
        if (!skyMat) skyMat = rs.skybox;
        if (!dirLight) dirLight = rs.activeSun(world());
        if (skyMat) skyBright = skyMat->getColor(kTint);
        if (Light* sun = dirLight.get()) {
            lightBright = sun->color;
            maxLightIntensity = sun->intensity;
        }
        fogBright = rs.fogColor;
        minFog = rs.fogDensity;
    }
    if (skyMat) skyMat->setColor(kTint, skyBright);
    if (Light* sun = dirLight.get()) sun->color = lightBright;
    if (useRenderFog) {
        rs.fog = true;
        rs.fogColor = fogBright;
    } else {
        rs.fog = false;
    }
    // Starting at the maximum lets a first dark fade pass its intensity check, while a bright fade
    // ends at once.
    curIntensity = maxLightIntensity;
    // A bike entering and leaving the zone on a bumpy track can have a few fades under way.
    prepareRoutines(8, [this] { return fade(FadeState::FadeDark); });
}

void AtmoXfade::onTriggerEnter(Collider& other) {
    if (isPlayer(other)) FadeDark();
}

void AtmoXfade::onTriggerExit(Collider& other) {
    if (isPlayer(other)) FadeBright();
}

void AtmoXfade::FadeDark() {
    // Must be set before the routine starts, since its first step runs immediately and quits if
    // the state differs from its direction.
    fadeState = FadeState::FadeDark;
    startRoutine(fade(FadeState::FadeDark));
}

void AtmoXfade::FadeBright() {
    fadeState = FadeState::FadeBright;
    startRoutine(fade(FadeState::FadeBright));
}

Routine AtmoXfade::fade(FadeState direction) {
    const bool dark = direction == FadeState::FadeDark;
    float t = 0.00001f;
    for (bool first = true;; first = false) {
        // At fadeTime 80, a 0.02 s frame adds 0.00025 to t.
        if (!first) t += Time::deltaTime() / fadeTime;
        // Only the direction is compared, so fades of the same direction run side by side.
        if (fadeState != direction) co_return;
        if (dark ? !(curIntensity > minLightIntensity) : !(curIntensity < maxLightIntensity)) co_return;
        if (skyMat) skyMat->setColor(kTint, lerp(skyMat->getColor(kTint), dark ? skyDark : skyBright, t));
        if (Light* sun = dirLight.get()) {
            sun->color = lerp(sun->color, dark ? lightDark : lightBright, t);
            // Holds the intensity from before this step's write, so the check above sees the
            // target reached one frame late.
            curIntensity = sun->intensity;
            sun->intensity = smoothStep(curIntensity, dark ? minLightIntensity : maxLightIntensity, t);
        }
        if (useRenderFog) {
            RenderSettings& rs = RenderSettings::of(world());
            rs.fogColor = lerp(rs.fogColor, dark ? fogDark : fogBright, t);
            rs.fogDensity = smoothStep(rs.fogDensity, dark ? maxFog : minFog, t);
        }
        co_await nextFrame();
    }
}

void registerAtmoXfadeTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::global();
    using A = AtmoXfade;
    r.enumeration<A::FadeState>("FadeState", {{"FadeDark", A::FadeState::FadeDark}, {"FadeBright", A::FadeState::FadeBright}});
    r.component<A>("AtmoXfade")
        .field("skyBright", &A::skyBright)
        .field("skyDark", &A::skyDark)
        .field("dirLight", &A::dirLight)
        .field("lightBright", &A::lightBright)
        .field("lightDark", &A::lightDark)
        .field("minLightIntensity", &A::minLightIntensity)
        .field("maxLightIntensity", &A::maxLightIntensity)
        .field("curIntensity", &A::curIntensity)
        .field("useRenderFog", &A::useRenderFog)
        .field("fogBright", &A::fogBright)
        .field("fogDark", &A::fogDark)
        .field("minFog", &A::minFog)
        .field("maxFog", &A::maxFog)
        .field("fadeState", &A::fadeState)
        .field("fadeTime", &A::fadeTime)
        .field("sceneLighting", &A::sceneLighting)
        .op("FadeDark", &A::FadeDark)
        .op("FadeBright", &A::FadeBright);
}

}  // namespace mt
