// The headless backend: hears every call and plays nothing. Counts what it was told, for tests.
#pragma once

#include "engine/audio/audio_backend.h"

namespace mt {

class SilentAudioBackend : public AudioBackend {
public:
    void start(VoiceId, const AudioClip&, bool, float) override { ++starts; }
    void pause(VoiceId) override { ++pauses; }
    void resume(VoiceId) override { ++resumes; }
    void stop(VoiceId) override { ++stops; }
    void setParams(VoiceId, float gain, float, bool) override { lastGain = gain; }
    bool audible() const override { return false; }

    int starts = 0, pauses = 0, resumes = 0, stops = 0;
    float lastGain = 0;
};

}  // namespace mt
