/*
 * Turns the playback state of the sources into backend calls. Sources change their own state,
 * clock and play counter; once per frame render() has sync() advance each clock, compare the
 * source with what the backend was last told, and send the difference. The backend's update()
 * comes last, so it can act on the whole frame's calls at once. The listener facade reaches the
 * same service through the current world.
 */
#include "engine/audio/audio_service.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_types.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/world.h"

namespace mt {

AudioService::AudioService(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    registerAudioTypes();
    // From here on backend_ is set, which is why the other methods use it unchecked.
    if (!backend_) backend_ = std::make_unique<SilentAudioBackend>();
    sources_.reserve(64);
}

AudioService::~AudioService() {
    for (auto& r : sources_)
        if (AudioSource* s = r.get(); s && s->voiceStarted_) backend_->stop(s->voice_);
}

void AudioService::setVolume(float v) { volume_ = clamp01(v); }

void AudioService::addClip(std::shared_ptr<AudioClip> clip) {
    if (!clip) return;
    auto same = std::find_if(clips_.begin(), clips_.end(), [&](auto& c) { return c->name == clip->name; });
    if (same != clips_.end())
        *same = std::move(clip);
    else
        clips_.push_back(std::move(clip));
}

std::shared_ptr<AudioClip> AudioService::findClip(std::string_view name) const {
    for (auto& c : clips_)
        if (c->name == name) return c;
    return nullptr;
}

void AudioService::add(AudioSource& s) {
    // Voice 0 means not yet added, so awake() and play() may both call this; ids start at 1.
    if (s.voice_ != 0) return;
    s.voice_ = ++lastVoice_;
    sources_.emplace_back(&s);
}

void AudioService::remove(AudioSource& s) {
    if (s.voiceStarted_) backend_->stop(s.voice_);
    s.voiceStarted_ = s.voiceRunning_ = false;
    std::erase_if(sources_, [&](const Ref<AudioSource>& r) { return r.get() == &s; });
}

void AudioService::render(World& world) {
    float dt = world.time().unscaledDeltaTime;
    bool dead = false;
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        AudioSource* s = sources_[i].get();
        if (!s) {
            dead = true;
            continue;
        }
        sync(*s, dt);
    }
    // Erasing waits until the loop is over, so that its indices stay valid.
    if (dead) std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    backend_->update();
}

void AudioService::sync(AudioSource& s, float dt) {
    using State = AudioSource::State;
    const AudioClip* clip = s.clip.get();
    // play() bumps plays_, so a difference asks for a restart even if the source was already
    // playing.
    bool justStarted = s.voicePlays_ != s.plays_;
    // A clip written over the field of a playing source stops it, as setClip does.
    if (!justStarted && s.voiceStarted_ && clip != s.voiceClip_) s.state_ = State::Stopped;
    if (!clip) s.state_ = State::Stopped;

    bool held = (paused_ && !s.ignoreListenerPause) || suspended_;
    // A source just started skips this step, so its voice begins at 0 and not one frame in.
    if (s.state_ == State::Playing && !held && !justStarted) {
        s.time_ += dt * std::fabs(s.pitch);
        float len = clip->length();
        if (len > 0 && s.time_ >= len) {
            if (s.loop) {
                // With a 2 s clip, 2.1 s wraps to 0.1 s; a step longer than the whole clip wraps
                // as well.
                s.time_ = std::fmod(s.time_, len);
            } else {
                s.state_ = State::Stopped;
                s.time_ = 0;
            }
        }
    }

    if (s.state_ == State::Stopped) {
        if (s.voiceStarted_) backend_->stop(s.voice_);
        s.voiceStarted_ = s.voiceRunning_ = false;
        s.voiceClip_ = nullptr;
        // Counts the play as handled: play() and stop() within one frame leave no restart behind.
        s.voicePlays_ = s.plays_;
        return;
    }
    if (!s.voiceStarted_ || justStarted) {
        backend_->start(s.voice_, *clip, s.loop, s.time_);
        s.voiceStarted_ = s.voiceRunning_ = true;
        s.voiceClip_ = clip;
        s.voicePlays_ = s.plays_;
    }
    // A source played and then paused within one frame is started above and paused here, so a
    // later unPause() has a voice to resume.
    bool run = s.state_ == State::Playing && !held;
    if (run != s.voiceRunning_) {
        if (run)
            backend_->resume(s.voice_);
        else
            backend_->pause(s.voice_);
        s.voiceRunning_ = run;
    }
    backend_->setParams(s.voice_, s.mute ? 0.0f : clamp01(s.volume) * volume_, s.pitch, s.loop);
}

namespace {
AudioService* service() {
    World* w = World::current();
    return w ? w->service<AudioService>() : nullptr;
}
}  // namespace

float AudioListener::volume() {
    AudioService* a = service();
    return a ? a->volume() : 1.0f;
}
void AudioListener::setVolume(float v) {
    if (AudioService* a = service()) a->setVolume(v);
}
bool AudioListener::pause() {
    AudioService* a = service();
    return a && a->paused();
}
void AudioListener::setPause(bool p) {
    if (AudioService* a = service()) a->setPaused(p);
}

}  // namespace mt
