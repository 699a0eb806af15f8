// The individual clip generators behind synthesizeClip().
#pragma once

#include "engine/audio/synth.h"

namespace mt::synth {

SynthClip idleEngine();
SynthClip lowEngine();
SynthClip highEngine();
SynthClip nitro();
SynthClip skid();
SynthClip dust();
SynthClip crash();
SynthClip breathing();
SynthClip birds();
SynthClip siren();
SynthClip music();

}  // namespace mt::synth
