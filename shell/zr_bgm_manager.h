// The one background-music player of the game, on "ZR_BGM Manager": one looping track across
// every scene, switched on and off through the static events BGM_ON and BGM_OFF, its state kept
// under "BGM_TYPE". Independent of the game's own "MusicStatus" setting. A later player (a scene
// that brings its own) destroys itself and leaves the music as it was.
#pragma once

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflection.h"

namespace mt {
class AudioSource;
}

class ZR_BgmManager : public mt::Component {
public:
    using BGM_Event = mt::Event<>;

    static mt::Ref<ZR_BgmManager> instance;
    mt::Ref<mt::AudioSource> _aud;
    mt::Res<mt::AudioClip> _backGroundMusic;  // optional
    static const std::string BGM_TYPE;         // int: 1 on (when absent), 0 off
    static const std::string BGM_VOLUME_TYPE;  // int 0 … 10, 6 when absent
    static BGM_Event BGM_ON;
    static BGM_Event BGM_OFF;

    void reset() override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    void BGM_Play();
    void BGM_Stop();

private:
    mt::Subscription onSub_ = 0;
    mt::Subscription offSub_ = 0;
};
