// Stand-ins for the bike, its chase camera and its rider, registered under the names the level
// flow reaches them by, with just the fields and operations it touches. The rider's revive follows
// the real rule: it rights the bike only while the bike is still marked as crashed.
#pragma once

#include <limits>

#include "engine/audio/audio_source.h"
#include "engine/core/core.h"

namespace gametest {

struct BikeSounds {
    mt::Ref<mt::AudioSource> LowEngine;
    mt::Ref<mt::AudioSource> HighEngine;
};

class BikeControlStandIn : public mt::Component {
public:
    bool crash = false;
    BikeSounds bikeSounds;
};

class BikeCameraStandIn : public mt::Component {
public:
    mt::Ref<mt::GameObject> BreathingSound;
};

class BikeAnimationStandIn : public mt::Component {
public:
    mt::Ref<mt::Transform> player;  // the rider's root
    mt::Ref<mt::Transform> seat;    // where it sits on the bike
    mt::Ref<BikeControlStandIn> bike;
    float timer = 0;
    int rewards = 0;
    bool bikeRighted = false;

    // What a crash leaves behind: the rider thrown off, the bike marked as crashed.
    void throwOff() {
        timer = std::numeric_limits<float>::infinity();
        player->setParent(nullptr);
        bike->crash = true;
    }
    void GiveReward() {
        ++rewards;
        timer = 0;
        player->setParent(seat.get());
        if (bike->crash) {
            bikeRighted = true;
            bike->crash = false;
        }
    }
};

// Counts how often its object was switched on.
class PanelProbe : public mt::Component {
public:
    int shown = 0;
    void onEnable() override { ++shown; }
};

void registerStandIns();

}  // namespace gametest
