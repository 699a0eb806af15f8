// The small ad facade the level controller and the level selection use through Instance.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

class Admanager : public mt::Component {
public:
    // The one registered facade; it survives scene loads, a later one destroys its own object.
    static mt::Ref<Admanager> Instance;

    void awake() override;

    void ShowAD();
    void ShowPauseAD();
    void ShowADOnPlay();
};
