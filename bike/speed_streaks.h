// Speed lines in the boost: thin white streaks rush out from the middle of the screen while the
// bike's boost burns at speed (not while it pushes the bike off from a standstill), and fade
// within a fraction of a second after it. Drawn as a screen overlay
// after the 3D pass; without a window it only keeps its strength up to date. It follows the bike
// that started last (BikeControl::instance).
#pragma once

#include "engine/core/component.h"

namespace mt {

class BikeControl;

class SpeedStreaks : public Component {
public:
    int count = 36;          // streaks on screen at full strength
    float minSpeed = 30;     // the bike's speed below which the boost shows none
    float strength = 0;      // 0 … 1: follows the boost, rising in 0.2 s, fading in 0.4 s

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    int overlay_ = 0;
    float clock_ = 0;
};

void registerSpeedStreaks();

}  // namespace mt
