/*
 * Ties the two settings controls to the stored preferences: start shows the stored values and
 * subscribes, each change is written straight away, and onDestroy ends the subscriptions. The
 * slider holds a step number while the preference holds the sensitivity itself, and the two static
 * functions convert between them.
 */
#include "game/ride_settings.h"

#include <cmath>
#include <cstdio>

#include "common/pref_keys.h"
#include "engine/input/tilt_filter.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

float RideSettings::sensitivityOfStep(int step) {
    if (step < 0) step = 0;
    if (step > kSteps) step = kSteps;
    return mt::TiltFilter::kMinSensitivity * std::pow(2.0f, step * 0.5f);
}

// The inverse of sensitivityOfStep, rounded: 0.6 gives 2 * log2(2.4), about 2.53, so step 3. Zero
// and negative values are caught first because they have no usable logarithm.
int RideSettings::stepOfSensitivity(float sensitivity) {
    if (!std::isfinite(sensitivity) || sensitivity <= 0) return kSteps / 2;
    const float step = 2 * std::log2(sensitivity / mt::TiltFilter::kMinSensitivity);
    const long nearest = std::lround(step);
    return nearest < 0 ? 0 : nearest > kSteps ? kSteps : static_cast<int>(nearest);
}

void RideSettings::start() {
    if (ghostToggle) {
        ghostToggle->setIsOnWithoutNotify(mt::Prefs::getInt(mt::prefkey::ghostRide, 1) != 0);
        ghostSub_ = ghostToggle->valueChanged.subscribe(
            [](bool on) { mt::Prefs::setInt(mt::prefkey::ghostRide, on ? 1 : 0); });
    }
    const float stored = mt::Prefs::getFloat(mt::prefkey::tiltSensitivity, 1.0f);
    if (sensitivitySlider) {
        sensitivitySlider->setMinValue(0);
        sensitivitySlider->setMaxValue(kSteps);
        sensitivitySlider->setWholeNumbers(true);
        // Set silently and before subscribing, so opening the dialog does not overwrite a stored
        // value with its nearest step.
        sensitivitySlider->setValueWithoutNotify(static_cast<float>(stepOfSensitivity(stored)));
        sliderSub_ = sensitivitySlider->valueChanged.subscribe([this](float v) {
            const float s = sensitivityOfStep(static_cast<int>(std::lround(v)));
            mt::Prefs::setFloat(mt::prefkey::tiltSensitivity, s);
            showSensitivity(s);
        });
    }
    // A value stored by hand between the steps is shown as it is until the slider moves.
    showSensitivity(std::isfinite(stored) && stored > 0 ? stored : 1.0f);
}

void RideSettings::onDestroy() {
    if (ghostToggle) ghostToggle->valueChanged.unsubscribe(ghostSub_);
    if (sensitivitySlider) sensitivitySlider->valueChanged.unsubscribe(sliderSub_);
}

void RideSettings::showSensitivity(float s) {
    if (!sensitivityValue) return;
    char buf[16];
    // Two significant digits: 1.41 is shown as 1.4.
    std::snprintf(buf, sizeof buf, "%.2g", static_cast<double>(s));
    sensitivityValue->text = std::string("灵敏度：") + buf;
}
