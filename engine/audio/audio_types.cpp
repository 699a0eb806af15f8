/*
 * Describes AudioSource to the global registry, tying text names to its public settings and
 * playback methods; its private state and voice bookkeeping stay out.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_source.h"
#include "engine/core/reflection.h"

namespace mt {

void registerAudioTypes() {
    // Every AudioService constructor calls the function, so a second world's service returns at
    // the check below instead of registering the names again.
    static bool done = false;
    if (done) return;
    done = true;
    Registry::global()
        .component<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .op("Play", &AudioSource::play)
        .op("Pause", &AudioSource::pause)
        .op("UnPause", &AudioSource::unPause)
        .op("Stop", &AudioSource::stop);
}

}  // namespace mt
