/*
 * Derives a clip's length from its samples: 44100 interleaved stereo values at 44100 Hz last 0.5
 * s.
 */
#include "engine/audio/audio_clip.h"

namespace mt {

float AudioClip::length() const {
    if (!samples.empty() && frequency > 0 && channels > 0)
        return static_cast<float>(samples.size()) / static_cast<float>(frequency * channels);
    return lengthSeconds > 0 ? lengthSeconds : 0.0f;
}

}  // namespace mt
