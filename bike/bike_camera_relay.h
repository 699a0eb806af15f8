// The gameplay canvas's line to the chase camera. The canvas is a prefab of its own, shared by the
// levels, so its widgets cannot name the camera of the scene they end up in; they call these
// operations on the canvas instead, and each goes on to BikeCamera.instance with the same value.
// Every frame it also refreshes the dashboard (BikeCamera.ShowBikeUI), so the dashboard is current
// whenever the canvas is shown. While a gamepad is in use the on-screen controls are dimmed (their
// pictures at a third of their opacity); a touch or a key brings them back.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace mt {

class BikeCameraRelay : public Component {
public:
    void BikeAccelForward(float amount);
    void BikeAccelBack(float amount);
    void BikeSteer(float amount);
    void BikeHandBrake(bool braking);
    void BikeShift(bool shifting);
    void CameraSwitch();
    void RestBike();
    void PoliceLightSwitch();

    void update() override;

private:
    void dimControls(bool dim);
    bool dimmed_ = false;
    std::vector<std::pair<Ref<class Graphic>, float>> undimmed_;  // each picture's own opacity
};

}  // namespace mt
