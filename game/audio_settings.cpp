/*
 * Shows and flips three settings whose state lives in the preferences alone; the component keeps
 * no copy. awake() fills in missing keys and shows what is stored. Each Change method reads the
 * stored text, writes the opposite and updates the screen to match.
 */
#include "game/audio_settings.h"

#include "common/pref_keys.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/scene_objects.h"

namespace {

using mt::prefkey::off;
using mt::prefkey::on;

// The button may be unset or carry no Image; either way nothing changes.
void setPicture(const mt::Ref<mt::Button>& button, const std::string& picture) {
    if (!button) return;
    if (auto* image = button->getComponent<mt::Image>()) image->sprite = picture;
}

}  // namespace

void audio::awake() {
    // Written before the reads below, so on a first run all three settings come out as on.
    for (std::string_view key : {mt::prefkey::musicStatus, mt::prefkey::soundStatus, mt::prefkey::vibrationStatus})
        if (!mt::Prefs::hasKey(key)) mt::Prefs::setString(key, on);

    const std::string music = mt::Prefs::getString(mt::prefkey::musicStatus);
    // Any other text leaves the picture and the mute state as the scene set them.
    if (music == on || music == off) showMusic(music == on);
    const std::string sound = mt::Prefs::getString(mt::prefkey::soundStatus);
    if (sound == on || sound == off) showSound(sound == on);
    const std::string vibration = mt::Prefs::getString(mt::prefkey::vibrationStatus);
    if (vibration == on || vibration == off) gameflow::setActive(VibrationSelector, vibration == on);
}

void audio::showMusic(bool isOn) {
    setPicture(musicButton, isOn ? MusicOn : MusicOff);
    if (MusicAudio) MusicAudio->mute = !isOn;
}

// Unlike showMusic() this mutes nothing; it changes the picture only.
void audio::showSound(bool isOn) { setPicture(soundButton, isOn ? SoundOn : SoundOff); }

void audio::MusicChange() {
    const std::string music = mt::Prefs::getString(mt::prefkey::musicStatus);
    if (music != on && music != off) return;
    // The check above left only two possible texts, so comparing with one of them is enough to
    // flip.
    const bool nowOn = music == off;
    mt::Prefs::setString(mt::prefkey::musicStatus, nowOn ? on : off);
    showMusic(nowOn);
}

void audio::SoundChange() {
    const std::string sound = mt::Prefs::getString(mt::prefkey::soundStatus);
    if (sound != on && sound != off) return;
    const bool nowOn = sound == off;
    mt::Prefs::setString(mt::prefkey::soundStatus, nowOn ? on : off);
    showSound(nowOn);
}

// No picture is swapped for vibration; its check mark object is switched on or off instead.
void audio::VibrationChange() {
    const std::string vibration = mt::Prefs::getString(mt::prefkey::vibrationStatus);
    if (vibration != on && vibration != off) return;
    const bool nowOn = vibration == off;
    mt::Prefs::setString(mt::prefkey::vibrationStatus, nowOn ? on : off);
    gameflow::setActive(VibrationSelector, nowOn);
    // A short buzz tells the player what was switched on.
    if (nowOn) mt::Device::vibrate();
}
