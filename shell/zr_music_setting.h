// The music widgets of a settings screen: a toggle that switches the background music on and off
// and a slider for its volume, 0 … 10, shown as "音量：" and the number. They bind to the
// registered ZR_BgmManager when they start; without one they stay unbound.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace mt {
class Slider;
class Text;
class Toggle;
}  // namespace mt

class ZR_MusicSetting : public mt::Component {
public:
    mt::Ref<mt::Toggle> _BGMController;
    mt::Ref<mt::Text> _volumeValue;  // optional
    mt::Ref<mt::Slider> _volumeSlider;

    void start() override;
    void onDestroy() override;

    // Applies and stores the slider's volume.
    void BGM_Volume_Setting();

private:
    mt::Subscription sliderSub_ = 0;
    mt::Subscription toggleSub_ = 0;
};
