// The settings dialog's two settings of the game's own: whether the ghost of a level's best ride
// rides along ("GhostRide", on unless switched off) and how strongly a tilt of the phone steers
// ("TiltSensitivity").
//
// The sensitivity slider moves in whole steps, 0 … 8, each a factor √2 from the last: 0.25, 0.35,
// 0.5, 0.71, 1 (the middle, where the filter's own scale is), 1.41, 2, 2.83 and 4, the range
// the tilt filter accepts. Equal steps of the factor feel equal in the hand, which equal steps of
// the number would not (0.25 → 0.72 halves nothing, 3.5 → 4 is barely felt).
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace mt {
class Slider;
class Text;
class Toggle;
}  // namespace mt

class RideSettings : public mt::Component {
public:
    mt::Ref<mt::Toggle> ghostToggle;
    mt::Ref<mt::Slider> sensitivitySlider;
    mt::Ref<mt::Text> sensitivityValue;  // "灵敏度：1"

    static constexpr int kSteps = 8;
    static float sensitivityOfStep(int step);
    // The step nearest a stored sensitivity (the middle for one that is not a number).
    static int stepOfSensitivity(float sensitivity);

    void start() override;
    void onDestroy() override;

private:
    void showSensitivity(float sensitivity);
    mt::Subscription ghostSub_ = 0, sliderSub_ = 0;
};
