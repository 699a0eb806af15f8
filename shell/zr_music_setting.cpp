/*
 * Ties a toggle and a volume slider to the background-music player. start fills both widgets from
 * the stored preferences without notifying and subscribes afterwards, so filling them in does not
 * count as a change by the player. From then on the toggle raises the on or off event, and the
 * slider runs BGM_Volume_Setting.
 */
#include "shell/zr_music_setting.h"

#include <string>

#include "common/pref_keys.h"
#include "engine/audio/audio_source.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "shell/zr_bgm_manager.h"

void ZR_MusicSetting::start() {
    if (!ZR_BgmManager::instance) return;
    if (_BGMController)
        _BGMController->setIsOnWithoutNotify(
            mt::Prefs::getInt(ZR_BgmManager::BGM_TYPE, mt::prefkey::bgmTypeDefault) == 1);
    if (_volumeSlider) {
        // The maximum comes first, so that a stored volume such as 8 lies within the range when it
        // is set.
        _volumeSlider->setMaxValue(10);
        _volumeSlider->setValueWithoutNotify(static_cast<float>(
            mt::Prefs::getInt(ZR_BgmManager::BGM_VOLUME_TYPE, mt::prefkey::bgmVolumeTypeDefault)));
        sliderSub_ = _volumeSlider->valueChanged.subscribe([this](float) { BGM_Volume_Setting(); });
    }
    if (_BGMController) {
        // The toggle's state is read, not the event's argument.
        toggleSub_ = _BGMController->valueChanged.subscribe([this](bool) {
            if (!ZR_BgmManager::instance || !_BGMController) return;
            if (_BGMController->isOn())
                ZR_BgmManager::BGM_ON.raise();
            else
                ZR_BgmManager::BGM_OFF.raise();
        });
    }
    // The slider was filled silently, so this call is what carries the stored volume to the audio
    // source and the label.
    BGM_Volume_Setting();
}

void ZR_MusicSetting::onDestroy() {
    if (_volumeSlider) _volumeSlider->valueChanged.unsubscribe(sliderSub_);
    if (_BGMController) _BGMController->valueChanged.unsubscribe(toggleSub_);
}

void ZR_MusicSetting::BGM_Volume_Setting() {
    if (!ZR_BgmManager::instance || !_volumeSlider) return;
    const float v = _volumeSlider->value();
    const int whole = static_cast<int>(v);  // truncated towards zero
    // With the slider at 7.5, 7 is stored and shown while the source plays at 0.75.
    mt::Prefs::setInt(ZR_BgmManager::BGM_VOLUME_TYPE, whole);
    if (_volumeValue) _volumeValue->text = "音量：" + std::to_string(whole);
    if (ZR_BgmManager::instance->_aud) ZR_BgmManager::instance->_aud->volume = v / 10;
}
