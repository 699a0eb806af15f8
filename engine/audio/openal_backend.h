// Sound on OpenAL Soft: one OpenAL source per playing voice (from a pool), one buffer per clip.
//
// Voices play flat (listener-relative, at the listener), at the gain and pitch the audio service
// sends; the service has already folded in mute, master volume and which voices the global pause
// holds. A started voice waits, silent, until the end of the frame's calls before it sounds, so
// its first mix already has the frame's gain: a muted source never leaks a click.
//
// Buffers are kept for the life of the backend, keyed by the clip: the game's clips are made once
// at start-up and live as long as the game. A different clip later found at the same address is
// told apart by its samples and uploaded afresh.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace mt {

class OpenAlBackend : public AudioBackend {
public:
    // Opens the default output device (or the one named) with a context; nothing when there is no
    // such device.
    static std::unique_ptr<OpenAlBackend> open(const std::string& deviceName = {});
    ~OpenAlBackend() override;

    void start(VoiceId voice, const AudioClip& clip, bool loop, float offset) override;
    void pause(VoiceId voice) override;
    void resume(VoiceId voice) override;
    void stop(VoiceId voice) override;
    void setParams(VoiceId voice, float gain, float pitch, bool loop) override;
    void update() override;

    // For diagnostics: OpenAL sources and buffers in use.
    int voices() const;
    int buffers() const;

    struct State;  // OpenAL's objects; only open() can make one
    explicit OpenAlBackend(std::unique_ptr<State> s);

private:
    std::unique_ptr<State> s_;
};

// The OpenAL backend where an output device exists; otherwise the silent one, after one log line,
// and the game runs on with the same source states.
std::unique_ptr<AudioBackend> makeAudioBackend(const std::string& deviceName = {});
// The same with a device opened earlier (on another thread, say): null stands for none.
std::unique_ptr<AudioBackend> makeAudioBackend(std::unique_ptr<OpenAlBackend> opened);

}  // namespace mt
