// Registers the audio component types with the reflection registry.
#pragma once

namespace mt {

// Idempotent: "AudioSource" with its fields and the operations "Play", "Pause", "UnPause", "Stop".
void registerAudioTypes();

}  // namespace mt
