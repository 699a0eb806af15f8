#include "game/pause_audio_toggles.h"

#include <string>

#include "common/pref_keys.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/toggle.h"
#include "shell/zr_bgm_manager.h"

bool PauseAudioToggles::musicOn() {
    return mt::Prefs::getInt(ZR_BgmManager::BGM_TYPE, mt::prefkey::bgmTypeDefault) == 1;
}

// Only an explicit "OFF" silences: the settings store "ON" when the key is absent.
bool PauseAudioToggles::soundOn() {
    return mt::Prefs::getString(mt::prefkey::soundStatus) != mt::prefkey::off;
}

void PauseAudioToggles::start() {
    if (music) {
        music->setIsOnWithoutNotify(musicOn());
        musicSub_ = music->valueChanged.subscribe([](bool on) {
            if (ZR_BgmManager::instance) {
                if (on)
                    ZR_BgmManager::BGM_ON.raise();
                else
                    ZR_BgmManager::BGM_OFF.raise();
            } else {
                mt::Prefs::setInt(ZR_BgmManager::BGM_TYPE, on ? 1 : 0);
            }
        });
    }
    if (sound) {
        sound->setIsOnWithoutNotify(soundOn());
        soundSub_ = sound->valueChanged.subscribe([this](bool on) {
            mt::Prefs::setString(mt::prefkey::soundStatus, std::string(on ? mt::prefkey::on : mt::prefkey::off));
            applySound();
        });
    }
    applySound();
}

// Once more after the first frame: the bike makes some of its sources as it starts.
void PauseAudioToggles::update() {
    if (appliedOnce_) return;
    appliedOnce_ = true;
    applySound();
}

void PauseAudioToggles::onDestroy() {
    if (music) music->valueChanged.unsubscribe(musicSub_);
    if (sound) sound->valueChanged.unsubscribe(soundSub_);
}

// A source the scene itself muted stays muted: only the ones muted here are given their sound back.
void PauseAudioToggles::applySound() {
    mt::GameObject* bike = world().findWithTag("Player");
    if (!bike) return;
    if (soundOn()) {
        for (const mt::Ref<mt::AudioSource>& s : mutedHere_)
            if (s) s->mute = false;
        mutedHere_.clear();
        return;
    }
    for (mt::AudioSource* s : bike->transform().root()->gameObject().getComponentsInChildren<mt::AudioSource>(true)) {
        if (s->mute) continue;
        s->mute = true;
        mutedHere_.emplace_back(s);
    }
}
