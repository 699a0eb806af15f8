// Where sound goes: the audio service drives one backend (OpenAL on a device, silence headless).
// A voice is one source's playback; the service tells the backend every change of it.
#pragma once

#include <cstdint>

namespace mt {

struct AudioClip;

using VoiceId = std::uint32_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts (or restarts) the voice with this clip, `offset` seconds in.
    virtual void start(VoiceId voice, const AudioClip& clip, bool loop, float offset) = 0;
    virtual void pause(VoiceId voice) = 0;
    virtual void resume(VoiceId voice) = 0;
    virtual void stop(VoiceId voice) = 0;
    // Every frame for every started voice: gain = volume × master volume (0 when muted).
    virtual void setParams(VoiceId voice, float gain, float pitch, bool loop) = 0;
    // Once per frame, after the calls of that frame.
    virtual void update() {}
    // False when nothing is heard whatever the calls: the clips' samples need not be kept then.
    virtual bool audible() const { return true; }
};

}  // namespace mt
