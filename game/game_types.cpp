/*
 * Ties the game's C++ components to string names in the global registry, so that scene data can
 * fill their fields and scene controls or the host can call their methods. registerGameTypes is
 * the entry: it has the UI and audio types registered first, then adds the components of a running
 * level, and hands over to registerMenuTypes and registerLevelTrackTypes for the rest. Each entry
 * pairs a string with a member pointer; the compiler checks the pointer, but nothing here checks
 * the string against the scenes.
 */
#include "game/game_types.h"

#include "engine/audio/audio_types.h"
#include "engine/audio/audio_source.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_types.h"
#include "game/destination_point.h"
#include "game/audio_settings.h"
#include "game/game_manager.h"
#include "game/level_buttons.h"
#include "game/level_selection.h"
#include "game/menu_manager.h"
#include "game/pause_audio_toggles.h"
#include "game/ride_ghost.h"
#include "game/ride_settings.h"
#include "game/scene_link.h"
#include "game/sound_controllers.h"
#include "game/level_track.h"
#include "game/on_hit_ground.h"
#include "game/timer.h"

namespace {

// The main menu, its settings and the level selection.
void registerMenuTypes() {
    // The same registry that registerGameTypes fills. No UI or audio types are registered here, so
    // this relies on the caller having done so before.
    auto& r = mt::Registry::global();
    using M = menuManager;
    // The quoted names are what the scenes hold. When a member is renamed in C++, its string has
    // to stay, or the scene's values and calls no longer find it.
    r.component<M>("menuManager")
        .field("closeDialog", &M::closeDialog)
        .field("MainMenu", &M::MainMenu)
        .field("settingDialog", &M::settingDialog)
        .field("isQuit", &M::isQuit)
        .field("isSetting", &M::isSetting)
        .field("ButtonSelector", &M::ButtonSelector)
        .field("TiltSelector", &M::TiltSelector)
        .field("Menu", &M::Menu)
        .op("Play", &M::Play)
        .op("Setting", &M::Setting)
        .op("SettingBack", &M::SettingBack)
        .op("Exit", &M::Exit)
        .op("ExitGame", &M::ExitGame)
        .op("TiltModeActive", &M::TiltModeActive)
        .op("HandleModeActive", &M::HandleModeActive);

    // The case of these names is mixed, SoundOn beside vibrationOn, and has to be kept letter for
    // letter.
    r.component<audio>("audio")
        .field("soundButton", &audio::soundButton)
        .field("musicButton", &audio::musicButton)
        .field("vibrateButton", &audio::vibrateButton)
        .field("SoundOn", &audio::SoundOn)
        .field("SoundOff", &audio::SoundOff)
        .field("vibrationOn", &audio::vibrationOn)
        .field("MusicOn", &audio::MusicOn)
        .field("MusicOff", &audio::MusicOff)
        .field("vibrationOff", &audio::vibrationOff)
        .field("MusicAudio", &audio::MusicAudio)
        .field("VibrationSelector", &audio::VibrationSelector)
        .op("MusicChange", &audio::MusicChange)
        .op("SoundChange", &audio::SoundChange)
        .op("VibrationChange", &audio::VibrationChange);

    r.component<AudioController>("AudioController")
        .field("Audio1", &AudioController::Audio1)
        .field("ad1", &AudioController::ad1);
    r.component<SoundsController>("SoundsController")
        .field("ad1", &SoundsController::ad1)
        .op("PlaySound", &SoundsController::PlaySound);

    using L = LevelSelection;
    // Level1 to Level10 and l1 to l10 are separate members, so each has its own line; another
    // level would need a member and an entry in both runs. PlayVideoSuccess is registered as a
    // host answer, not as an operation, because it arrives from the host rather than from a
    // control in the scene.
    r.component<L>("LevelSelection")
        .field("LevelName", &L::LevelName)
        .field("LordingPanel", &L::LordingPanel)
        .field("LevelSelector", &L::LevelSelector)
        .field("Level1", &L::Level1)
        .field("Level2", &L::Level2)
        .field("Level3", &L::Level3)
        .field("Level4", &L::Level4)
        .field("Level5", &L::Level5)
        .field("Level6", &L::Level6)
        .field("Level7", &L::Level7)
        .field("Level8", &L::Level8)
        .field("Level9", &L::Level9)
        .field("Level10", &L::Level10)
        .field("selected", &L::selected)
        .field("UnSelected", &L::UnSelected)
        .field("l1", &L::l1)
        .field("l2", &L::l2)
        .field("l3", &L::l3)
        .field("l4", &L::l4)
        .field("l5", &L::l5)
        .field("l6", &L::l6)
        .field("l7", &L::l7)
        .field("l8", &L::l8)
        .field("l9", &L::l9)
        .field("l10", &L::l10)
        .field("isLording", &L::isLording)
        .op("LevelSelect", &L::LevelSelect)
        .op("DisplayLoading", &L::DisplayLoading)
        .op("PlayBtn", &L::PlayBtn)
        .op("LordingBack", &L::LordingBack)
        .hostAnswer("PlayVideoSuccess", &L::PlayVideoSuccess);

    // Here one name stands for a whole list, so its length comes from the scene. LevelButtons
    // checks the index against each list's size, which lets a scene give fewer entries than there
    // are levels.
    r.component<LevelButtons>("LevelButtons")
        .field("thumbnails", &LevelButtons::thumbnails)
        .field("numbers", &LevelButtons::numbers)
        .field("comingSoon", &LevelButtons::comingSoon)
        .field("bestTimes", &LevelButtons::bestTimes);
    r.component<PauseAudioToggles>("PauseAudioToggles")
        .field("music", &PauseAudioToggles::music)
        .field("sound", &PauseAudioToggles::sound);
    r.component<SceneLink>("SceneLink")
        .field("scene", &SceneLink::scene)
        .field("onBackKey", &SceneLink::onBackKey)
        .field("from", &SceneLink::from)
        .field("survive", &SceneLink::survive)
        .op("Open", &SceneLink::Open);
    r.component<RideSettings>("RideSettings")
        .field("ghostToggle", &RideSettings::ghostToggle)
        .field("sensitivitySlider", &RideSettings::sensitivitySlider)
        .field("sensitivityValue", &RideSettings::sensitivityValue);
    r.component<PanelSwitch>("PanelSwitch").op("Show", &PanelSwitch::Show).op("Hide", &PanelSwitch::Hide);
}

}  // namespace

void registerGameTypes() {
    // Text references name their component type, so the UI types come first.
    mt::registerUiTypes();
    // Also ahead of the game's components: registerMenuTypes, called further down, adds the sound
    // controllers.
    mt::registerAudioTypes();
    auto& r = mt::Registry::global();

    // The static isLvlComplete and instance are state of the running game, not scene data.
    using G = game_Manager;
    // The flags are registered beside the references, so a scene can give them starting values:
    // completedButWaiting stored as true, for example, would make OffCourseFailed return at once.
    // Private state such as the last allowed ground has no entry and starts from its initialisers
    // in the class. The three host answers are the replies to the "PlayVideo" call that
    // showRewardedVideoFtn makes; their strings must match what the host sends, or a watched video
    // brings no revive.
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
        .op("TimeUpFailed", &G::TimeUpFailed)
        .op("OffCourseFailed", &G::OffCourseFailed)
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

    // game_Manager also looks for this component by type: ground that carries it counts as
    // forbidden, so trackAllowedGround never remembers a place on it as one to return the bike to.
    r.component<OnHitGround>("OnHitGround")
        .field("Manager", &OnHitGround::Manager)
        .op("levelFailed", &OnHitGround::levelFailed);

    r.component<RideGhost>("RideGhost")
        .field("sampleInterval", &RideGhost::sampleInterval)
        .field("tint", &RideGhost::tint);

    // levelReport reads elapsed as the run's race_time, so it has to stay the time ridden and not,
    // say, the time left.
    r.component<Timer>("Timer")
        .field("elapsed", &Timer::elapsed)
        .field("t", &Timer::t)
        .field("gameTime", &Timer::gameTime)
        .field("RemainingTime", &Timer::RemainingTime)
        .field("mins", &Timer::mins)
        .field("secs", &Timer::secs)
        .field("gameManager", &Timer::gameManager);

    // Menu and level components are registered in one go, so moving between the menu and a level
    // needs no further registration.
    registerMenuTypes();
    registerLevelTrackTypes();
}
