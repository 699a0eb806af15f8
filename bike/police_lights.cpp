/*
 * Runs a police car's flashing lamps and siren. Each frame, update() either keeps everything dark
 * and muted or moves a twelve-step light pattern on by its timer and keeps the siren playing.
 * awake() starts the first clip, and the next one is picked as the lights go off.
 */
#include "bike/police_lights.h"

#include <random>

#include "bike/atmo_xfade.h"
#include "bike/rear_look_at.h"
#include "bike/skidmarks.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace mt {

namespace {

// A fixed seed: a headless run picks the same siren every time.
std::minstd_rand& sirenDice() {
    static std::minstd_rand dice(14);
    return dice;
}

// A lamp is its light and, when it has one, the glowing shape on the same object.
void setLamp(Light* light, bool on) {
    if (!light) return;
    light->setEnabled(on);
    if (auto* glow = light->gameObject().getComponent<MeshRenderer>()) glow->setEnabled(on);
}

void setLamps(const std::vector<Ref<Light>>& lights, bool on) {
    for (const auto& l : lights) setLamp(l.get(), on);
}

}  // namespace

void PoliceLights::newClip() {
    // Besides having nothing to pick, an empty list would make size() - 1 wrap round to a huge
    // number.
    if (policeAudioClips.empty() || !policeAudioSource) return;
    std::uniform_int_distribution<std::size_t> pick(0, policeAudioClips.size() - 1);
    policeAudioSource->setClip(policeAudioClips[pick(sirenDice())]);
}

void PoliceLights::awake() {
    if (policeAudioClips.empty() || !policeAudioSource) return;
    newClip();
    policeAudioSource->play();
}

void PoliceLights::update() {
    AudioSource* siren = policeAudioSource.get();
    if (!activeLight) {
        // The mute flag doubles as a memory: a clip is drawn only in the first frame after
        // switching off, not in each dark one.
        if (siren && !siren->mute) {
            newClip();
            siren->mute = true;
        }
        setLamps(RedLights, false);
        setLamps(BlueLights, false);
        return;
    }
    // `time` is the number of pattern steps per second: at 20 a step lasts 0.05 s and the whole
    // round 0.6 s. moveTowards stops exactly at 0, so the test below can use equality.
    timer = moveTowards(timer, 0, time * Time::deltaTime());
    if (timer == 0) {
        lightNum = lightNum >= 12 ? 1 : lightNum + 1;
        timer = 1;
    }
    if (siren) {
        siren->mute = false;
        if (!siren->isPlaying()) siren->play();
    }
    switch (lightNum) {
        // Two red flashes, then two blue ones, with a dark step after each.
        case 1:
        case 3:
            setLamps(RedLights, true);
            setLamps(BlueLights, false);
            break;
        case 5:
        case 7:
            setLamps(BlueLights, true);
            setLamps(RedLights, false);
            break;
        case 2:
        case 4:
        case 6:
        case 8:
            setLamps(RedLights, false);
            setLamps(BlueLights, false);
            break;
        default: break;  // 9 … 12: dark since step 8
    }
}

void registerPoliceLights() {
    static bool done = false;
    if (done) return;
    done = true;
    // Registering this type brings the skid-mark, crossfade and rear-look types along.
    registerSkidmarkTypes();
    registerAtmoXfadeTypes();
    registerRearLookAt();
    Registry::global()
        .component<PoliceLights>("PoliceLights")
        .field("activeLight", &PoliceLights::activeLight)
        .field("time", &PoliceLights::time)
        .field("policeAudioSource", &PoliceLights::policeAudioSource)
        .field("policeAudioClips", &PoliceLights::policeAudioClips)
        .field("RedLights", &PoliceLights::RedLights)
        .field("BlueLights", &PoliceLights::BlueLights)
        .field("timer", &PoliceLights::timer)
        .field("lightNum", &PoliceLights::lightNum);
}

}  // namespace mt
