#include "host/zr_reward_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "host/zr_kuo_zhan.h"

mt::Ref<ZRRewardManager> ZRRewardManager::instance;
std::function<void()> ZRRewardManager::rewardAction;

void ZRRewardManager::awake() {
    if (!instance) {
        instance = this;
        gameObject().setSurvivesSceneLoads(true);
    } else if (instance != this) {
        world().destroy(&gameObject());
    }
}

void ZRRewardManager::onDestroy() {
    // A reward nobody can receive any more must not fire in whatever world comes next.
    if (instance == this) rewardAction = nullptr;
}

void ZRRewardManager::reset() {
    if (gameObject().name() != "ZR_RewardManager") gameObject().setName("ZR_RewardManager");
    ZR_KuoZhan::Zero(transform());
    mt::Log::line("激励管理器已就绪");
}

void ZRRewardManager::RewardCallBack() {
    // Taken out before it runs: the reward may register the next one, which must survive.
    std::function<void()> action = std::move(rewardAction);
    rewardAction = nullptr;
    if (action) action();
}
