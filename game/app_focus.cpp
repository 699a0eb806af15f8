/*
 * Suspends or restores audio on every call, but touches the level only on leaving, when it is
 * neither paused, complete nor failed.
 */
#include "game/app_focus.h"

#include "engine/audio/audio_service.h"
#include "engine/core/world.h"
#include "game/game_manager.h"

namespace game {

void setForeground(mt::World& world, bool foreground) {
    if (auto* audio = world.service<mt::AudioService>()) audio->setSuspended(!foreground);
    if (foreground) return;
    game_Manager* level = game_Manager::instance.get();
    if (level && !level->ispause && !level->isLevelComplete && !level->isLevelFailed) level->Pause();
}

}  // namespace game
