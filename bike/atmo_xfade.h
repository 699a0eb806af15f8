// A stretch of darkness (a tunnel, a dense forest): while the player is inside this object's
// trigger volume the sky tint, the sun's colour and intensity and the fog's colour and density
// fade towards their dark values; on the way out they fade back. Only a collider whose physics
// material is named "Player" counts.
//
// Each fade is a routine that moves every value a factor t of the way from where it is to its
// target, once a frame, with t growing from 0 to 1 over `fadeTime` seconds of game time; so the
// targets are reached after `fadeTime` at the latest, and much sooner to the eye. A fade in one
// direction ends at its next step once the other one has begun.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace mt {

class Light;
struct Material;

class AtmoXfade : public Component {
public:
    enum class FadeState { FadeDark = 0, FadeBright = 1 };

    // The sky material whose "_Tint" is faded. Set from code: a scene asks for the world's own
    // sky with `sceneLighting`.
    std::shared_ptr<Material> skyMat;
    Color skyBright{0.5f, 0.5f, 0.5f, 1};
    Color skyDark{0, 0, 0, 1};
    Ref<Light> dirLight;
    Color lightBright{0.5f, 0.5f, 0.5f, 1};
    Color lightDark{0, 0, 0, 1};
    float minLightIntensity = 0.2f;
    float maxLightIntensity = 0.85f;
    float curIntensity = 0;
    bool useRenderFog = true;
    Color fogBright{0.5f, 0.5f, 0.5f, 1};
    Color fogDark{0, 0, 0, 1};
    float minFog = 0.004f;
    float maxFog = 0.02f;
    FadeState fadeState = FadeState::FadeBright;
    float fadeTime = 80;

    // Before the first frame, take the world's sky and sun (where `skyMat` / `dirLight` are not
    // set) and their present look as the bright values: sky tint, sun colour and intensity, fog
    // colour and density. So a dark stretch can be dropped into any level and hand back the
    // level's own daylight on the way out.
    bool sceneLighting = false;

    std::optional<ConfigError> validate() const override;
    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    // The two fades; each starts a new routine whose first step runs at once.
    void FadeDark();
    void FadeBright();

private:
    Routine fade(FadeState direction);
};

// smooth-step(from, to, t): t clamped to 0 … 1, eased in and out.
float smoothStep(float from, float to, float t);

// Registers AtmoXfade. Idempotent.
void registerAtmoXfadeTypes();

}  // namespace mt
