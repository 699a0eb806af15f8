/*
 * Plays voices by mapping their ids to OpenAL sources and their clips to shared 16-bit buffers.
 * start() attaches a buffer at zero gain and marks the voice pending, setParams() sends the values
 * that changed, and update() sets the pending sources going in one call. stop() takes the buffer
 * off and returns the source to a pool, while the buffer stays cached for its clip. OpenAL calls
 * act on the current context, so methods select their own before making them.
 */
#include "engine/audio/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include "lazy/openal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/log.h"

namespace mt {

struct OpenAlBackend::State {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;

    struct Voice {
        // 0 when OpenAL had no source to give; the entry stays, and the next start() tries again.
        ALuint source = 0;
        ALuint buffer = 0;
        bool pending = false;  // to start sounding at the end of the frame's calls
        // What OpenAL was last told, so that a steady source costs no calls.
        float gain = 0, pitch = -1;
        bool loop = false;
    };
    std::unordered_map<VoiceId, Voice> voices;
    std::vector<ALuint> freeSources;

    // What a buffer was made from: a clip that dies and a new one born at its address is told
    // apart by its samples and format.
    struct Upload {
        ALuint buffer = 0;
        std::string name;
        const float* data = nullptr;
        std::size_t size = 0;
        int frequency = 0, channels = 0;
        // Compares the address and count of the samples, not their values, so samples rewritten in
        // place still match the old buffer.
        bool matches(const AudioClip& c) const {
            return c.samples.data() == data && c.samples.size() == size && c.frequency == frequency &&
                   c.channels == channels && c.name == name;
        }
    };
    std::unordered_map<const AudioClip*, Upload> uploads;
    // A buffer has an entry here just while some voice holds it; bufferFor() relies on that to
    // tell idle buffers from busy ones.
    std::unordered_map<ALuint, int> users;  // voices playing each buffer
    std::unordered_set<ALuint> retired;     // replaced, deleted when its last voice lets go
    std::vector<ALuint> toPlay;

    // Another backend (a second world) may have made its own context current.
    void makeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // Null both for an unknown voice and for one without a source, so callers need a single check.
    Voice* find(VoiceId id) {
        auto it = voices.find(id);
        return it == voices.end() || it->second.source == 0 ? nullptr : &it->second;
    }

    ALuint acquireSource() {
        if (!freeSources.empty()) {
            ALuint s = freeSources.back();
            freeSources.pop_back();
            return s;
        }
        // Clears any earlier error, so the check below speaks for alGenSources() alone.
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return 0;  // out of sources: this voice stays silent
        // Flat playback at the listener.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0);
        return s;
    }

    // Gives up one voice's hold on a buffer. At zero users a retired buffer is deleted, while one
    // still listed in uploads stays for the clip's next start. The source must have dropped the
    // buffer first, since OpenAL does not delete an attached one.
    void release(ALuint buffer) {
        if (!buffer) return;
        if (--users[buffer] > 0) return;
        users.erase(buffer);
        if (retired.erase(buffer)) alDeleteBuffers(1, &buffer);
    }

    // Readies the source for another clip without giving it up. The stop comes first because
    // OpenAL refuses to change the buffer of a playing or paused source.
    void detach(Voice& v) {
        alSourceStop(v.source);
        alSourceRewind(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        release(v.buffer);
        v.buffer = 0;
        v.pending = false;
    }

    // Returns the clip's buffer, uploading it on first use or when the clip at this address has
    // changed. 0 means unusable samples or a failed upload, and the voice is then silent.
    ALuint bufferFor(const AudioClip& clip) {
        if (clip.samples.empty() || clip.frequency <= 0 || (clip.channels != 1 && clip.channels != 2)) return 0;
        if (auto it = uploads.find(&clip); it != uploads.end()) {
            if (it->second.matches(clip)) return it->second.buffer;
            ALuint old = it->second.buffer;
            uploads.erase(it);
            // A voice may still be playing the old buffer, so its deletion is left to release().
            if (users.count(old))
                retired.insert(old);
            else
                alDeleteBuffers(1, &old);
        }
        std::vector<std::int16_t> pcm(clip.samples.size());
        // Clamping before scaling keeps the result in 16 bits: 1.5 becomes 32767, not 49151.
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(clip.samples[i], -1.0f, 1.0f) * 32767.0f));
        // Drops an incomplete last frame: 5 stereo values make 2 frames, so 4 values are uploaded.
        const std::size_t frames = pcm.size() / static_cast<std::size_t>(clip.channels);
        alGetError();
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(frames * clip.channels * sizeof(std::int16_t)), clip.frequency);
        // A failed upload is not cached, so the next start() of the clip tries again.
        if (alGetError() != AL_NO_ERROR) {
            if (b) alDeleteBuffers(1, &b);
            return 0;
        }
        uploads[&clip] = Upload{b, clip.name, clip.samples.data(), clip.samples.size(), clip.frequency, clip.channels};
        return b;
    }
};

std::unique_ptr<OpenAlBackend> OpenAlBackend::open(const std::string& deviceName) {
    // Without the sound library there is no device either: the game runs silent.
    if (!mt_lazy_openal_library.load()) return nullptr;
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    auto s = std::make_unique<State>();
    s->device = device;
    s->context = context;
    alListenerf(AL_GAIN, 1.0f);
    return std::make_unique<OpenAlBackend>(std::move(s));
}

OpenAlBackend::OpenAlBackend(std::unique_ptr<State> s) : s_(std::move(s)) {}

OpenAlBackend::~OpenAlBackend() {
    s_->makeCurrent();
    // Sources go before buffers, because a buffer still attached to a source cannot be deleted.
    for (auto& [id, v] : s_->voices) {
        if (!v.source) continue;
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
    }
    for (ALuint src : s_->freeSources) alDeleteSources(1, &src);
    for (auto& [clip, up] : s_->uploads) alDeleteBuffers(1, &up.buffer);
    for (ALuint b : s_->retired) alDeleteBuffers(1, &b);
    // The context is released before it is destroyed, and the device closes last because the
    // context belongs to it.
    if (alcGetCurrentContext() == s_->context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(s_->context);
    alcCloseDevice(s_->device);
}

void OpenAlBackend::start(VoiceId voice, const AudioClip& clip, bool loop, float offset) {
    s_->makeCurrent();
    auto& v = s_->voices[voice];
    if (v.source)
        s_->detach(v);
    else if (!(v.source = s_->acquireSource()))
        return;
    // detach() has already dropped this voice's old buffer, so if the clip changed and nobody else
    // uses that buffer, it is deleted right here.
    v.buffer = s_->bufferFor(clip);
    if (!v.buffer) return;  // a clip without samples plays as silence
    ++s_->users[v.buffer];
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(v.buffer));
    alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(v.source, AL_GAIN, 0.0f);
    // Records the zero just sent, so that the next setParams() sees a difference and sends the
    // real gain.
    v.gain = 0;
    v.loop = loop;
    float len = clip.length();
    if (offset > 0 && len > 0) {
        // Keeps the offset inside the clip, as OpenAL rejects one past the end. For 2 s of sound,
        // an offset of 5 becomes 1 when looping and 1.998 otherwise.
        offset = loop ? std::fmod(offset, len) : std::min(offset, len * 0.999f);
        alSourcef(v.source, AL_SEC_OFFSET, offset);
    }
    v.pending = true;
}

void OpenAlBackend::pause(VoiceId voice) {
    auto* v = s_->find(voice);
    if (!v) return;
    s_->makeCurrent();
    if (v->pending)
        v->pending = false;  // never started: it waits at its offset
    else
        alSourcePause(v->source);
}

void OpenAlBackend::resume(VoiceId voice) {
    // Playing is left to update(), where a paused source goes on from its position. A voice
    // without a buffer has nothing to play and is not marked.
    if (auto* v = s_->find(voice); v && v->buffer) v->pending = true;
}

void OpenAlBackend::stop(VoiceId voice) {
    auto it = s_->voices.find(voice);
    if (it == s_->voices.end()) return;
    if (it->second.source) {
        s_->makeCurrent();
        s_->detach(it->second);
        s_->freeSources.push_back(it->second.source);
    }
    // A later start() with this id gets a fresh entry, so nothing remembered about the old source
    // is applied to the new one.
    s_->voices.erase(it);
}

void OpenAlBackend::setParams(VoiceId voice, float gain, float pitch, bool loop) {
    auto* v = s_->find(voice);
    if (!v) return;
    gain = std::max(gain, 0.0f);
    // OpenAL does not play backwards; a negative pitch plays forwards at its size.
    pitch = std::fabs(pitch);
    // The remembered pitch begins at -1, which fabs() never yields, so a new voice's first call
    // sends its pitch even to a source reused from the pool.
    if (gain == v->gain && pitch == v->pitch && loop == v->loop) return;
    s_->makeCurrent();
    if (gain != v->gain) alSourcef(v->source, AL_GAIN, gain);
    if (pitch != v->pitch) alSourcef(v->source, AL_PITCH, pitch);
    if (loop != v->loop) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    v->gain = gain;
    v->pitch = pitch;
    v->loop = loop;
}

void OpenAlBackend::update() {
    s_->toPlay.clear();
    bool any = false;
    // Looks for pending voices first, so a steady frame makes no OpenAL calls.
    for (auto& [id, v] : s_->voices) any = any || v.pending;
    if (!any) return;
    s_->makeCurrent();
    for (auto& [id, v] : s_->voices) {
        if (!v.pending) continue;
        v.pending = false;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) s_->toPlay.push_back(v.source);  // playing again would restart it
    }
    // A single call starts the collected sources together.
    if (!s_->toPlay.empty()) alSourcePlayv(static_cast<ALsizei>(s_->toPlay.size()), s_->toPlay.data());
}

// Counts voices that hold a source, paused ones included; idle sources in the pool are left out.
int OpenAlBackend::voices() const {
    return static_cast<int>(std::count_if(s_->voices.begin(), s_->voices.end(),
                                          [](auto& kv) { return kv.second.source != 0; }));
}

// The two sets do not overlap: bufferFor() takes a buffer out of uploads before retiring it.
int OpenAlBackend::buffers() const { return static_cast<int>(s_->uploads.size() + s_->retired.size()); }

std::unique_ptr<AudioBackend> makeAudioBackend(const std::string& deviceName) {
    return makeAudioBackend(OpenAlBackend::open(deviceName));
}

std::unique_ptr<AudioBackend> makeAudioBackend(std::unique_ptr<OpenAlBackend> opened) {
    if (opened) return opened;
    Log::line("No audio output device: the game runs silent");
    return std::make_unique<SilentAudioBackend>();
}

}  // namespace mt
