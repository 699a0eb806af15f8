// The settings toggles for music, sound effects and vibration, stored as "ON" / "OFF" under
// "MusicStatus", "SoundStatus" and "VibrationStatus". A key holding anything else leaves its
// toggle without effect.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace mt {
class AudioSource;
class Button;
class GameObject;
}  // namespace mt

class audio : public mt::Component {
public:
    mt::Ref<mt::Button> soundButton;
    mt::Ref<mt::Button> musicButton;
    mt::Ref<mt::Button> vibrateButton;
    // The toggles' pictures, by resource name; the two vibration pictures are not shown.
    std::string SoundOn;
    std::string SoundOff;
    std::string vibrationOn;
    std::string MusicOn;
    std::string MusicOff;
    std::string vibrationOff;
    mt::Ref<mt::AudioSource> MusicAudio;
    mt::Ref<mt::GameObject> VibrationSelector;  // check mark while vibration is on

    void awake() override;

    void MusicChange();
    void SoundChange();
    void VibrationChange();

private:
    void showMusic(bool on);
    void showSound(bool on);
};
