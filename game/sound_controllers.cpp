/*
 * Applies the stored music and sound settings to the audio sources on the same object. The mute
 * state is set once in awake, from a source list gathered just before, and the repeated playing in
 * SoundsController uses that same list.
 */
#include "game/sound_controllers.h"

#include <string>
#include <string_view>

#include "common/pref_keys.h"
#include "common/scene_names.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/scene_manager.h"

namespace {

std::vector<mt::Ref<mt::AudioSource>> ownSources(const mt::Component& c) {
    std::vector<mt::Ref<mt::AudioSource>> out;
    for (mt::AudioSource* s : c.gameObject().getComponents<mt::AudioSource>()) out.emplace_back(s);
    return out;
}

// Only "ON" and "OFF" change the mute state; anything else leaves it as the scene set it.
void muteBy(std::string_view key, const std::vector<mt::Ref<mt::AudioSource>>& sources) {
    const std::string status = mt::Prefs::getString(key);
    // An absent or unknown value must not count as "ON", which would unmute a source the scene had
    // muted.
    if (status != mt::prefkey::on && status != mt::prefkey::off) return;
    for (const auto& s : sources)
        if (s) s->mute = status == mt::prefkey::off;
}

}  // namespace

void AudioController::awake() {
    ad1 = ownSources(*this);
    muteBy(mt::prefkey::musicStatus, ad1);
}

void SoundsController::awake() {
    PlaySound();
    ad1 = ownSources(*this);
    muteBy(mt::prefkey::soundStatus, ad1);
}

void SoundsController::start() {
    if (mt::Scenes::active().name != mt::scenename::mainMenu) invokeRepeating("PlaySound", 1, 10);
}

void SoundsController::PlaySound() {
    // The setting is not asked here: a muted source is started too and stays silent through its
    // mute flag.
    for (const auto& s : ad1)
        if (s) s->play();
}
