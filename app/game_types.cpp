#include "app/game_types.h"

#include "engine/audio/audio_types.h"
#include "engine/ui/ui_types.h"
#include "host/host_types.h"

namespace mt {

void registerGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Engine types first: the game's records refer to them.
    registerUiTypes();
    registerAudioTypes();
    registerHostTypes();
}

}  // namespace mt
