/*
 * Keeps one looping track going across scenes and remembers whether it is switched on. awake hooks
 * the player to BGM_ON and BGM_OFF and claims the single instance; start then reads the stored
 * switch and raises the matching event, so start-up takes the same path as a later change. The
 * handlers store the switch and play or pause the audio source.
 */
#include "shell/zr_bgm_manager.h"

#include "common/pref_keys.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs_store.h"
#include "host/zr_kuo_zhan.h"

mt::Ref<ZR_BgmManager> ZR_BgmManager::instance;
const std::string ZR_BgmManager::BGM_TYPE(mt::prefkey::bgmType);
const std::string ZR_BgmManager::BGM_VOLUME_TYPE(mt::prefkey::bgmVolumeType);
ZR_BgmManager::BGM_Event ZR_BgmManager::BGM_ON;
ZR_BgmManager::BGM_Event ZR_BgmManager::BGM_OFF;

void ZR_BgmManager::reset() {
    ZR_KuoZhan::Zero(transform());
    if (gameObject().name() != "ZR_BGM Manager") gameObject().setName("ZR_BGM Manager");
    mt::AudioSource* source = getComponent<mt::AudioSource>();
    // Added only when the object has none, so running reset again does not create a second source.
    if (!source) source = gameObject().addComponent<mt::AudioSource>();
    _aud = source;
    source->loop = true;
    // The music plays on while the game holds every other sound.
    source->ignoreListenerPause = true;
}

void ZR_BgmManager::awake() {
    _aud = getComponent<mt::AudioSource>();
    onSub_ = BGM_ON.subscribe([this] { BGM_Play(); });
    offSub_ = BGM_OFF.subscribe([this] { BGM_Stop(); });
    if (!instance) {
        instance = this;
        gameObject().setSurvivesSceneLoads(true);
    } else if (instance != this) {
        world().destroy(&gameObject());
    }
}

void ZR_BgmManager::start() {
    // A duplicate on its way out must not restart the track of the one that stays.
    if (gameObject().destroyed()) return;
    // The clip has to be in place before BGM_ON below leads to play().
    if (_backGroundMusic && _aud) _aud->setClip(_backGroundMusic);
    if (mt::Prefs::getInt(BGM_TYPE, mt::prefkey::bgmTypeDefault) == 1)
        BGM_ON.raise();
    else
        BGM_OFF.raise();
}

void ZR_BgmManager::onDestroy() {
    // The handlers captured a bare this, so they must be gone before the object is.
    BGM_ON.unsubscribe(onSub_);
    BGM_OFF.unsubscribe(offSub_);
}

void ZR_BgmManager::BGM_Play() {
    mt::Log::line("BGM 开启");
    mt::Prefs::setInt(BGM_TYPE, 1);
    if (_aud) _aud->play();
}

void ZR_BgmManager::BGM_Stop() {
    mt::Log::line("BGM 关闭");
    mt::Prefs::setInt(BGM_TYPE, 0);
    if (_aud) _aud->pause();
}
