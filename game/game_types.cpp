#include "game/game_types.h"

#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "game/destination_point.h"
#include "game/game_manager.h"
#include "game/level_track.h"
#include "game/on_hit_ground.h"
#include "game/timer.h"

void registerGameTypes() {
    // Text references name their component type, so the UI types come first.
    mt::registerUiTypes();
    auto& r = mt::Registry::global();

    // The static isLvlComplete and instance are state of the running game, not scene data.
    using G = game_Manager;
    r.component<G>("game_Manager")
        .field("mainCanvas", &G::mainCanvas)
        .field("RewardCancelPanel", &G::RewardCancelPanel)
        .field("BirdsSounds", &G::BirdsSounds)
        .field("pauseDialog", &G::pauseDialog)
        .field("BrakeHandle", &G::BrakeHandle)
        .field("BrakeTilt", &G::BrakeTilt)
        .field("levelCompletePanel", &G::levelCompletePanel)
        .field("levelFailedPanel", &G::levelFailedPanel)
        .field("completedButWaiting", &G::completedButWaiting)
        .field("mainPosition", &G::mainPosition)
        .field("innerCam", &G::innerCam)
        .field("leftCam", &G::leftCam)
        .field("rightCam", &G::rightCam)
        .field("mainCam", &G::mainCam)
        .field("RewardPanel", &G::RewardPanel)
        .field("SettingPanel", &G::SettingPanel)
        .field("loading_text", &G::loading_text)
        .field("isLevelComplete", &G::isLevelComplete)
        .field("isLevelFailed", &G::isLevelFailed)
        .field("ispause", &G::ispause)
        .field("levelFailedAd", &G::levelFailedAd)
        .field("camCount", &G::camCount)
        .field("HandleControl", &G::HandleControl)
        .field("ButtonSelector", &G::ButtonSelector)
        .field("TiltSelector", &G::TiltSelector)
        .op("Pause", &G::Pause)
        .op("Resume", &G::Resume)
        .op("ActiveGameplay", &G::ActiveGameplay)
        .op("TiltModeActive", &G::TiltModeActive)
        .op("HandleModeActive", &G::HandleModeActive)
        .op("LevelComplete", &G::LevelComplete)
        .op("LevelFailed", &G::LevelFailed)
        .op("Home", &G::Home)
        .op("Reload", &G::Reload)
        .op("PlayNextLevel", &G::PlayNextLevel)
        .op("changeCam", &G::changeCam)
        .op("ShowRewardPanel", &G::ShowRewardPanel)
        .op("showRewardedVideoFtn", &G::showRewardedVideoFtn)
        .hostAnswer("RewardSuccess", &G::RewardSuccess)
        .hostAnswer("ShowVideoAD_CallBack", &G::ShowVideoAD_CallBack)
        .hostAnswer("RewardVideoCanceledPanel", &G::RewardVideoCanceledPanel)
        .op("GiveRewardOnVideoFinished", &G::GiveRewardOnVideoFinished)
        .op("OkBtnRewardCancel", &G::OkBtnRewardCancel)
        .op("CancelRewardedPanel", &G::CancelRewardedPanel);

    r.component<destinationPoint>("destinationPoint")
        .field("game_manager", &destinationPoint::game_manager)
        .field("isTriggered", &destinationPoint::isTriggered)
        .op("LevelComplete", &destinationPoint::LevelComplete);

    r.component<OnHitGround>("OnHitGround")
        .field("Manager", &OnHitGround::Manager)
        .op("levelFailed", &OnHitGround::levelFailed);

    r.component<Timer>("Timer")
        .field("elapsed", &Timer::elapsed)
        .field("t", &Timer::t)
        .field("gameTime", &Timer::gameTime)
        .field("RemainingTime", &Timer::RemainingTime)
        .field("mins", &Timer::mins)
        .field("secs", &Timer::secs)
        .field("gameManager", &Timer::gameManager);

    registerLevelTrackTypes();
}
