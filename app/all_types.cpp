/*
 * Calls the registration function of each module once per process; a static flag turns every later
 * call into a no-op.
 */
#include "app/all_types.h"

#include "engine/audio/audio_types.h"
#include "engine/physics/physics.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "bike/bike_camera.h"
#include "bike/bike_control.h"
#include "bike/rider_types.h"
#include "game/game_types.h"
#include "host/host_types.h"
#include "shell/shell_types.h"

namespace mt {

void registerAllTypes() {
    static bool done = false;
    if (done) return;
    // Set before the registrations run, so a call made from inside one of them returns at once.
    done = true;
    // Engine types first: the game's records refer to them.
    registerPhysicsTypes();
    registerRenderTypes();
    registerUiTypes();
    registerAudioTypes();
    registerHostTypes();
    registerBikeTypes();
    registerBikeCameraTypes();
    registerRiderTypes();
    registerGameTypes();
    registerShellTypes();
}

}  // namespace mt
