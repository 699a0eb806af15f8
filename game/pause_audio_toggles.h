// The pause panel's music and sound switches. They act at once and are kept for the next ride:
// music is the publisher's background music ("BGM_TYPE", switched through ZR_BgmManager's
// BGM_ON / BGM_OFF, or stored for the player to obey when it starts, where none plays yet); sound
// is the game's "SoundStatus" ("ON" / "OFF"), which the bike's engine follows, and the bike's and
// rider's own sources (engine, tyres, boost, crash, breathing) are muted with it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

#include <vector>

namespace mt {
class AudioSource;
class Toggle;
}

class PauseAudioToggles : public mt::Component {
public:
    mt::Ref<mt::Toggle> music;
    mt::Ref<mt::Toggle> sound;

    void start() override;
    void update() override;
    void onDestroy() override;

    static bool musicOn();
    static bool soundOn();

private:
    // Mutes or unmutes every source of the bike (the object tagged "Player") and its rider.
    void applySound();

    mt::Subscription musicSub_ = 0;
    mt::Subscription soundSub_ = 0;
    bool appliedOnce_ = false;
    std::vector<mt::Ref<mt::AudioSource>> mutedHere_;
};
