// The level controller: one per level scene, on the object tagged "GamePlayManger".
//
// It shows the settings panel before play, keeps the on-screen controls in step with the stored
// control mode, pauses and resumes on the back key, ends the level as complete (unlocking the next
// one) or failed, leaves towards the main menu, the same level or the level selection with an
// interstitial first, and moves the camera through its fixed viewpoints. The rewarded revive
// around a crash lives in game_manager_revive.cpp.
//
// Time is frozen with time scale 0 and released with 1. The bike, its chase camera and its rider
// are reached through bike_link.h.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "game/level_result.h"

namespace mt {
class GameObject;
class Text;
class Transform;
}  // namespace mt

class game_Manager : public mt::Component {
public:
    // Scene references and state, in the order the scenes know them.
    mt::Ref<mt::GameObject> mainCanvas;         // gameplay canvas, hidden while a panel is up
    mt::Ref<mt::GameObject> RewardCancelPanel;  // shown when the host reports a cancelled video
    mt::Ref<mt::GameObject> BirdsSounds;
    mt::Ref<mt::GameObject> pauseDialog;
    mt::Ref<mt::GameObject> BrakeHandle;  // brake widget of the handle mode
    mt::Ref<mt::GameObject> BrakeTilt;    // brake widget of the tilt mode
    mt::Ref<mt::GameObject> levelCompletePanel;
    mt::Ref<mt::GameObject> levelFailedPanel;
    bool completedButWaiting = false;  // while set, LevelFailed does nothing
    mt::Ref<mt::Transform> mainPosition;  // the camera's home viewpoint
    mt::Ref<mt::Transform> innerCam;
    mt::Ref<mt::Transform> leftCam;
    mt::Ref<mt::Transform> rightCam;
    mt::Ref<mt::GameObject> mainCam;  // the camera changeCam moves
    mt::Ref<mt::GameObject> RewardPanel;  // the revive offer
    mt::Ref<mt::GameObject> SettingPanel;
    // False from a level's first frame and after Reload, true after PlayNextLevel.
    static bool isLvlComplete;
    mt::Ref<mt::Text> loading_text;
    bool isLevelComplete = false;  // the host has been told of the completion
    bool isLevelFailed = false;
    bool ispause = false;  // the pause panel is up
    bool levelFailedAd = false;
    int camCount = 0;  // the next viewpoint of changeCam, 0 … 3
    mt::Ref<mt::GameObject> HandleControl;  // steering widgets of the handle mode
    mt::Ref<mt::GameObject> ButtonSelector;
    mt::Ref<mt::GameObject> TiltSelector;
    // The controller of the running level, set before its first frame.
    static mt::Ref<game_Manager> instance;

    void awake() override;
    // The complete panel's time against the level's best (best_time.h).
    void showBestTime();
    void start() override;
    // The complete panel's "Card/BestTime" text, if it has one.
    mt::Text* bestTimeText() const;
    void reserveEndTexts();
    void update() override;
    void fixedUpdate() override;

    void Pause();
    void Resume();
    void ActiveGameplay();
    void TiltModeActive();
    void HandleModeActive();
    void LevelComplete();
    void LevelFailed();
    void Home();
    void Reload();
    void PlayNextLevel();
    void changeCam();
    // Writes `st` into `tex` only while its object is shown.
    void set_loading_text(mt::Text* tex, const std::string& st);

    // The rewarded revive (game_manager_revive.cpp).
    void ShowRewardPanel();
    void showRewardedVideoFtn();
    void RewardSuccess();
    void ShowVideoAD_CallBack();
    void RewardVideoCanceledPanel();
    void GiveRewardOnVideoFinished();
    void OkBtnRewardCancel();
    void CancelRewardedPanel();
    // The forbidden ground's way of failing the level: the bike went into the lake, so a revive
    // puts it back on the course.
    void ForbiddenGroundFailed();
    // The fall guard's way of failing the level: the bike went off the course and below the
    // world, so a revive puts it back on the course.
    void OffCourseFailed();
    // The race clock's way of failing the level: no revive is offered, it gives no time back.
    void TimeUpFailed();
    // Why the level failed last; the failed panel names it.
    game::FailCause failCause = game::FailCause::crash;

private:
    // Fails the level for `cause` and writes it on the failed panel.
    void failLevel(game::FailCause cause);
    // The complete panel's stars from the time left on the clock.
    void showStars();
    // While the level runs: where the bike last rode on allowed ground (not the lake).
    void trackAllowedGround();
    // Puts the bike back upright on the course where it last rode on allowed ground, at rest,
    // facing along the course; where it never rode on any, at the level's start.
    void returnBikeToCourse();

    mt::Ref<mt::Component> bike_;
    mt::Ref<mt::Component> rider_;  // BikeAnimation, found once: asked every frame
    bool haveAllowedGround_ = false;
    mt::Vec3 allowedPosition_{0, 0, 0};
    float allowedHeight_ = 0;  // of the bike above that ground
    bool failedOnForbiddenGround_ = false;  // or below the world: a revive returns the bike
    bool haveStart_ = false;
    mt::Vec3 startPosition_{0, 0, 0};
    mt::Quat startRotation_ = mt::identityQuat();
    bool revived_ = false;  // a revive followed a failure in this level
    float cardHeight_ = 0;  // the failed panel's card as the scene made it

    // Breathing sound off, both engine layers at volume 0. Nothing here turns them on again: the
    // bike's physics step drives the engine volumes whenever it runs, and it stands still with time.
    void silenceBike();
    // The interstitial every way out of a level asks for first.
    void adBeforeLeaving();
};
