// Mute the audio sources of their own object by the player's settings, in any scene:
// AudioController by "MusicStatus" (when it is created; a later change applies at the next
// load of the scene), SoundsController by "SoundStatus". A SoundsController outside the main
// menu also replays its sources after 1 s and then every 10 s of game time: ambient calls.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace mt {
class AudioSource;
}

class AudioController : public mt::Component {
public:
    mt::Ref<mt::AudioSource> Audio1;
    std::vector<mt::Ref<mt::AudioSource>> ad1;

    void awake() override;
};

class SoundsController : public mt::Component {
public:
    std::vector<mt::Ref<mt::AudioSource>> ad1;

    void awake() override;
    void start() override;

    void PlaySound();
};
