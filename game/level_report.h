// The level's part of the run report: {"complete", "failed", "paused", "time_scale",
// "rider_seated"} at the moment it is asked. The flags are null while no level controller runs,
// and "rider_seated" while the world holds no rider.
#pragma once

#include <nlohmann/json.hpp>

namespace mt {
class World;
}

nlohmann::ordered_json levelReport(const mt::World& world);
