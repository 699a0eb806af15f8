#include "bike_stand_ins.h"

namespace gametest {

void registerStandIns() {
    auto& r = mt::Registry::global();
    r.record<BikeSounds>("BikeSounds")
        .field("LowEngine", &BikeSounds::LowEngine)
        .field("HighEngine", &BikeSounds::HighEngine);
    r.component<BikeControlStandIn>("BikeControl")
        .field("crash", &BikeControlStandIn::crash)
        .field("bikeSounds", &BikeControlStandIn::bikeSounds);
    r.component<BikeCameraStandIn>("BikeCamera").field("BreathingSound", &BikeCameraStandIn::BreathingSound);
    r.component<BikeAnimationStandIn>("BikeAnimation")
        .field("player", &BikeAnimationStandIn::player)
        .field("seat", &BikeAnimationStandIn::seat)
        .field("bike", &BikeAnimationStandIn::bike)
        .field("timer", &BikeAnimationStandIn::timer)
        .op("GiveReward", &BikeAnimationStandIn::GiveReward);
    r.component<PanelProbe>("PanelProbe");
}

}  // namespace gametest
