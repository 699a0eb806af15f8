// The level controller around a crash: the rider's hand-over ends in the failed level, and a
// rewarded video, when a scene control asks the host for one, puts the rider back on the bike.
//
// The hand-over switches the revive offer on and off within one step, so the player sees the
// failed panel; whatever sits on the offer panel still hears it open. A revive shows the gameplay
// canvas again but leaves the failed state and the frozen time as they are.
#include "engine/core/log.h"
#include "engine/platform/host_service.h"
#include "game/bike_link.h"
#include "game/game_manager.h"
#include "game/scene_objects.h"

using gameflow::setActive;

void game_Manager::ShowRewardPanel() {
    if (RewardPanel && RewardPanel->activeSelf()) return;
    setActive(mainCanvas, false);
    setActive(RewardPanel, true);
    silenceBike();
    setActive(RewardPanel, false);
    LevelFailed();
}

// The host answers "RewardSuccess" or "ShowVideoAD_CallBack" when the video was watched, or
// "RewardVideoCanceledPanel"; it may not answer at all.
void game_Manager::showRewardedVideoFtn() { mt::Host::call("PlayVideo"); }

// The crash flag goes first, so the rider is seated without the bike being pushed up and righted.
void game_Manager::RewardSuccess() {
    bikelink::clearCrash(world());
    mt::Log::line("请求复活");
    GiveRewardOnVideoFinished();
}

// The flag is left as it is: a bike still marked as crashed is pushed up and righted too.
void game_Manager::ShowVideoAD_CallBack() { GiveRewardOnVideoFinished(); }

void game_Manager::GiveRewardOnVideoFinished() {
    setActive(RewardPanel, false);
    setActive(mainCanvas, true);
    bikelink::giveReward(world());
}

void game_Manager::RewardVideoCanceledPanel() {
    setActive(RewardCancelPanel, true);
    setActive(mainCanvas, false);
    silenceBike();
}

void game_Manager::OkBtnRewardCancel() {
    setActive(RewardCancelPanel, false);
    LevelFailed();
}

void game_Manager::CancelRewardedPanel() {
    setActive(RewardPanel, false);
    LevelFailed();
}
