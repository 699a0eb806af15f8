#include "game/level_report.h"

#include "engine/core/world.h"
#include "game/bike_link.h"
#include "game/game_manager.h"
#include "game/timer.h"

nlohmann::ordered_json levelReport(const mt::World& world) {
    nlohmann::ordered_json level = nlohmann::ordered_json::object();
    const game_Manager* manager = game_Manager::instance.get();
    // A controller left over from another world is not this run's level.
    if (manager && &manager->world() != &world) manager = nullptr;
    level["complete"] = manager ? nlohmann::ordered_json(manager->isLevelComplete) : nullptr;
    level["failed"] = manager ? nlohmann::ordered_json(manager->isLevelFailed) : nullptr;
    level["paused"] = manager ? nlohmann::ordered_json(manager->ispause) : nullptr;
    level["time_scale"] = world.time().timeScale;
    const std::optional<bool> seated = bikelink::riderSeated(world);
    level["rider_seated"] = seated ? nlohmann::ordered_json(*seated) : nullptr;
    // The race clock's reading: the ride's time at the finish.
    const Timer* clock = manager ? world.findObjectOfType<Timer>(true) : nullptr;
    level["race_time"] = clock ? nlohmann::ordered_json(clock->elapsed) : nullptr;
    return level;
}
