// A sound source on an object. Volume, pitch, loop and mute are read every frame.
//
// Playing states: stopped, playing, paused. isPlaying() is true while playing, also while the
// global pause holds the source (its time stands still then); pause() makes it false. A source
// with ignoreListenerPause plays on through the global pause. Playback time advances in real time
// (times pitch), so a non-looping clip of known length stops by itself at its end, headless too.
// Disabling the component or deactivating its object stops it; enabling it plays the clip when
// playOnAwake is set.
#pragma once

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace mt {

class AudioSource : public Component {
public:
    Res<AudioClip> clip;
    float volume = 1.0f;  // 0 … 1
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    bool ignoreListenerPause = false;
    float spatialBlend = 0.0f;  // 0 = flat, 1 = fully positioned

    // Starts the clip from the beginning (also when playing or paused); without a clip it stops.
    void play();
    void pause();
    void unPause();
    void stop();
    // Another clip stops the source.
    void setClip(Res<AudioClip> c);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    // Seconds into the clip.
    float time() const { return time_; }
    // What the backend plays: volume × master, 0 when muted.
    float effectiveGain() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioService;
    enum class State { Stopped, Playing, Paused };
    State state_ = State::Stopped;
    float time_ = 0;
    unsigned plays_ = 0;  // bumped by every play(), so the service restarts the voice
    // What the service last told the backend.
    unsigned voicePlays_ = 0;
    bool voiceStarted_ = false;
    bool voiceRunning_ = false;
    const AudioClip* voiceClip_ = nullptr;
    VoiceId voice_ = 0;
};

}  // namespace mt
