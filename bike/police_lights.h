// The bike's flashing police lights and siren. While `activeLight` is on, the lights run a rhythm
// of 12 steps, `time` steps a second: red, dark, red, dark, blue, dark, blue, dark, then four dark
// steps; the siren plays. Switched off, every light is dark and the siren muted. The chase
// camera's light toggle switches `activeLight`.
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/ref.h"

namespace mt {

class AudioSource;
class Light;

class PoliceLights : public Component {
public:
    bool activeLight = true;  // lights and siren on
    float time = 20;          // steps per second
    Ref<AudioSource> policeAudioSource;
    std::vector<Res<AudioClip>> policeAudioClips;
    std::vector<Ref<Light>> RedLights;
    std::vector<Ref<Light>> BlueLights;
    float timer = 0;  // what is left of the current step, 1 down to 0
    int lightNum = 0;  // the step of the rhythm, 1 … 12

    void awake() override;
    void update() override;

private:
    void newClip();
};

// Registers PoliceLights and the other scene ambience types (skid marks, the atmosphere fade,
// RearLookAt). Idempotent.
void registerPoliceLights();

}  // namespace mt
