// The audio of one world: master volume, global pause, the sources and the backend they play on.
// Once per frame (at rendering) it advances every source's playback and tells the backend.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/ref.h"
#include "engine/core/service.h"

namespace mt {

class AudioSource;

class AudioService : public Service {
public:
    // Silent unless given a backend.
    explicit AudioService(std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioService() override;

    AudioBackend& backend() { return *backend_; }

    // The game's AudioListener.volume, 0 … 1.
    float volume() const { return volume_; }
    void setVolume(float v);
    // The game's AudioListener.pause: holds every source that does not ignore it.
    bool paused() const { return paused_; }
    void setPaused(bool p) { paused_ = p; }
    // While the game is in the background every source is held, also those that ignore the
    // listener's pause; they go on where they were when it comes back.
    bool suspended() const { return suspended_; }
    void setSuspended(bool s) { suspended_ = s; }

    // Clips made at start-up (the game synthesises its sounds), found by name.
    void addClip(std::shared_ptr<AudioClip> clip);
    std::shared_ptr<AudioClip> findClip(std::string_view name) const;

    void add(AudioSource& source);
    void remove(AudioSource& source);
    void render(World& world) override;

private:
    void sync(AudioSource& s, float dt);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<std::shared_ptr<AudioClip>> clips_;
    VoiceId lastVoice_ = 0;
    float volume_ = 1.0f;
    bool paused_ = false;
    bool suspended_ = false;
};

// Static facade over the current world's audio service, in the game's words.
struct AudioListener {
    static float volume();
    static void setVolume(float v);
    static bool pause();
    static void setPause(bool p);
};

}  // namespace mt
