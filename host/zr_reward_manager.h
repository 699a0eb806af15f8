// The receiver of the host's rewarded-video answer: the scene object "ZR_RewardManager" runs the
// reward the game registered (see ZRADManager::ShowVideo) when the host says it was earned.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class ZRRewardManager : public mt::Component {
public:
    // The one registered receiver; a later one destroys its own object.
    static mt::Ref<ZRRewardManager> instance;
    // The reward waiting for the host's answer, or none.
    static std::function<void()> rewardAction;

    void awake() override;
    void onDestroy() override;
    // Names the object "ZR_RewardManager" and puts it at the origin.
    void reset() override;

    // The host's answer: runs the pending reward once.
    void RewardCallBack();
};
