/*
 * Changes a source's own state and clock; the sound follows when the service next renders and
 * compares them. Registration gives the source its voice, and destruction removes it, which stops
 * a started voice at once.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_service.h"
#include "engine/core/world.h"

namespace mt {

namespace {
AudioService* serviceOf(const Component& c) { return c.world().service<AudioService>(); }
}  // namespace

void AudioSource::awake() {
    if (AudioService* a = serviceOf(*this)) a->add(*this);
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
    if (AudioService* a = serviceOf(*this)) a->remove(*this);
}

void AudioSource::play() {
    if (!clip) {  // nothing to play: whatever played before is gone with its clip
        stop();
        return;
    }
    // Covers a play() that comes before awake() has registered the source.
    if (voice_ == 0)
        if (AudioService* a = serviceOf(*this)) a->add(*this);
    state_ = State::Playing;
    time_ = 0;
    ++plays_;
}

void AudioSource::pause() {
    if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::unPause() {
    if (state_ == State::Paused) state_ = State::Playing;
}

void AudioSource::stop() {
    state_ = State::Stopped;
    time_ = 0;
}

void AudioSource::setClip(Res<AudioClip> c) {
    // Setting the clip it already has leaves playback undisturbed.
    if (c.get() != clip.get()) stop();
    clip = std::move(c);
}

float AudioSource::effectiveGain() const {
    if (mute) return 0;
    AudioService* a = serviceOf(*this);
    return clamp01(volume) * (a ? a->volume() : 1.0f);
}

}  // namespace mt
