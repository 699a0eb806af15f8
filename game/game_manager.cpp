#include "game/game_manager.h"

#include "common/control_mode.h"
#include "common/pref_keys.h"
#include "common/scene_names.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/device.h"
#include "engine/platform/host_service.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/best_time.h"
#include "game/bike_link.h"
#include "game/ride_ghost.h"
#include "game/timer.h"
#include "game/scene_objects.h"
#include "host/admanager.h"

using gameflow::setActive;
using mt::ControlMode;

bool game_Manager::isLvlComplete = false;
mt::Ref<game_Manager> game_Manager::instance;

void game_Manager::awake() { mt::Device::setSleepTimeout(mt::SleepTimeout::never); }

void game_Manager::start() {
    setActive(SettingPanel, true);
    setActive(mainCanvas, false);
    instance = this;
    isLvlComplete = false;
    completedButWaiting = isLevelComplete = isLevelFailed = ispause = levelFailedAd = false;
    haveAllowedGround_ = failedOnForbiddenGround_ = revived_ = haveStart_ = false;
    camCount = 0;
    // Birds are part of the music: only an explicit "OFF" silences them.
    setActive(BirdsSounds, mt::Prefs::getString(mt::prefkey::musicStatus) != mt::prefkey::off);
    // The time scale is already 1: the level selection or Reload set it, and the level runs
    // behind the settings panel.
    reserveEndTexts();
}

void game_Manager::update() {
    switch (mt::Prefs::getInt(mt::prefkey::controlMode)) {
    case static_cast<int>(ControlMode::tilt):
        setActive(HandleControl, false);
        setActive(ButtonSelector, false);
        setActive(TiltSelector, true);
        setActive(BrakeTilt, true);
        setActive(BrakeHandle, false);
        break;
    case static_cast<int>(ControlMode::touch):
        setActive(HandleControl, true);
        setActive(ButtonSelector, true);
        setActive(TiltSelector, false);
        setActive(BrakeTilt, false);
        setActive(BrakeHandle, true);
        break;
    default:  // never chosen (or the keyboard mode): the widgets keep what the scene gave them
        break;
    }

    if (mt::Input::backKeyDown()) {
        if (ispause)
            Resume();
        else if (!isLevelComplete && !isLevelFailed)
            Pause();
    }
}

// Where the bike rode on allowed ground decides where a revive puts it back: it is looked at with
// every physics step, so that a replay puts it back to the same place at any frame length.
void game_Manager::fixedUpdate() { trackAllowedGround(); }

void game_Manager::Pause() {
    setActive(mainCanvas, false);
    // A publisher panel may be holding time at 0 already; then only the canvas and the placement.
    if (mt::Time::timeScale() == 1) {
        mt::Time::setTimeScale(0);
        setActive(pauseDialog, true);
        silenceBike();
        ispause = true;
    }
    if (Admanager::Instance) Admanager::Instance->ShowPauseAD();
}

void game_Manager::Resume() {
    adBeforeLeaving();
    mt::Time::setTimeScale(1);
    setActive(pauseDialog, false);
    ispause = false;
    setActive(mainCanvas, true);
}

void game_Manager::ActiveGameplay() {
    // The way the phone is held as play starts is straight ahead for the tilt steering.
    mt::Input::calibrateTilt();
    setActive(SettingPanel, false);
    setActive(mainCanvas, true);
}

// The control-mode choice is the one write the game flushes at once: it is made just before play.
void game_Manager::TiltModeActive() {
    mt::Prefs::setInt(mt::prefkey::controlMode, static_cast<int>(ControlMode::tilt));
    mt::Prefs::save();
    setActive(BrakeTilt, true);
    setActive(BrakeHandle, false);
}

void game_Manager::HandleModeActive() {
    mt::Prefs::setInt(mt::prefkey::controlMode, static_cast<int>(ControlMode::touch));
    mt::Prefs::save();
    setActive(BrakeTilt, false);
    setActive(BrakeHandle, true);
}

void game_Manager::LevelComplete() {
    if (!isLevelComplete) {
        isLevelComplete = true;
        mt::Host::call("GameOver");
        showBestTime();
        showStars();
    }
    setActive(mainCanvas, false);
    mt::Time::setTimeScale(0);
    setActive(levelCompletePanel, true);
    silenceBike();

    // The next level opens by the name of this one; the last level opens nothing.
    const int level = mt::prefkey::levelNumber(mt::Scenes::active().name);
    if (level >= 1 && level < mt::prefkey::levelCount) mt::Prefs::setInt(mt::prefkey::levelKey(level + 1), 1);
}

void game_Manager::LevelFailed() { failLevel(game::FailCause::crash); }

void game_Manager::TimeUpFailed() { failLevel(game::FailCause::timeOut); }

// The failed panel's title names the cause, and its revive (the button and the video sign above
// it) is there only when a revive can help.
void game_Manager::failLevel(game::FailCause cause) {
    if (isLevelFailed || completedButWaiting) return;
    failCause = cause;
    if (levelFailedPanel) {
        mt::Transform& card = levelFailedPanel->transform();
        auto text = [&](const char* path, std::string_view s) {
            if (mt::Transform* t = card.find(path))
                if (auto* tx = t->gameObject().getComponent<mt::Text>()) tx->text.assign(s);
        };
        text("Card/Title", game::failCaption(cause));
        text("Card/Subtitle", game::failSubtitle(cause));
        const bool revive = game::reviveHelps(cause);
        for (const char* path : {"Card/ReviveButton", "Card/VideoIcon"})
            if (mt::Transform* t = card.find(path)) t->gameObject().setActive(revive);
        // Without the revive the two buttons left share the card's width, a button apart.
        const struct {
            const char* path;
            float withRevive, without;
        } row[] = {{"Card/HomeButton", -200, -100}, {"Card/RetryButton", 0, 100}};
        for (const auto& b : row)
            if (mt::Transform* t = card.find(b.path))
                if (auto* rt = t->gameObject().getComponent<mt::RectTransform>())
                    rt->anchoredPosition.x = revive ? b.withRevive : b.without;
        // Without the video sign the card closes up, so no empty band is left where it was.
        if (mt::Transform* t = card.find("Card"))
            if (auto* rt = t->gameObject().getComponent<mt::RectTransform>()) {
                if (cardHeight_ == 0) cardHeight_ = rt->sizeDelta.y;
                rt->sizeDelta.y = revive ? cardHeight_ : cardHeight_ - 80;
            }
    }
    mt::Host::call("GameOver");
    isLevelFailed = true;
    setActive(mainCanvas, false);
    setActive(levelFailedPanel, true);
    silenceBike();
    mt::Time::setTimeScale(0);
}

// The main menu sets the time scale back to 1 itself.
void game_Manager::Home() {
    adBeforeLeaving();
    mt::Scenes::load(mt::scenename::mainMenu);
}

// The load happens at the end of the frame, so the steps after the request still run here.
void game_Manager::Reload() {
    adBeforeLeaving();
    mt::Scenes::load(mt::Scenes::active().position);
    mt::Time::setTimeScale(1);
    isLvlComplete = false;
}

// The next level is picked in the level selection, where LevelComplete has unlocked it.
void game_Manager::PlayNextLevel() {
    adBeforeLeaving();
    isLvlComplete = true;
    mt::Scenes::load(mt::scenename::levelSelection);
}

void game_Manager::changeCam() {
    const mt::Ref<mt::Transform>* views[] = {&innerCam, &rightCam, &leftCam, &mainPosition};
    if (camCount < 0 || camCount > 3) return;
    const mt::Ref<mt::Transform>& view = *views[camCount];
    if (mainCam && view) mainCam->transform().setPositionAndRotation(view->position(), view->rotation());
    camCount = (camCount + 1) % 4;
}

void game_Manager::set_loading_text(mt::Text* tex, const std::string& st) {
    if (tex && tex->gameObject().activeInHierarchy()) tex->text = st;
}

void game_Manager::silenceBike() { bikelink::silenceBike(world()); }

void game_Manager::adBeforeLeaving() {
    mt::Log::line("广告1");
    mt::Host::call("ShowAD");
}

// The ride's race time against the level's best, on the complete panel's "Card/BestTime" text
// when the panel has one; the best is stored only when this ride beat it, and so is the ride
// its ghost rides again.
void game_Manager::showBestTime() {
    const Timer* timer = world().findObjectOfType<Timer>();
    if (!timer) return;
    const game::BestTimeResult r = game::recordBestTime(mt::Scenes::active().name, timer->elapsed);
    if (r.improved)
        if (RideGhost* ghost = world().findObjectOfType<RideGhost>()) ghost->keepRide(r.time);
    if (mt::Text* text = bestTimeText()) game::bestTimeCaption(r, text->text);
}

mt::Text* game_Manager::bestTimeText() const {
    if (!levelCompletePanel) return nullptr;
    mt::Transform* t = levelCompletePanel->transform().find("Card/BestTime");
    return t ? t->gameObject().getComponent<mt::Text>() : nullptr;
}

// The end panels' captions are built at the finish or the failure into room made when the level
// starts, so that those frames do not reach the heap.
void game_Manager::reserveEndTexts() {
    if (mt::Text* text = bestTimeText()) text->text.reserve(96);
    if (levelFailedPanel)
        for (const char* path : {"Card/Title", "Card/Subtitle"})
            if (mt::Transform* t = levelFailedPanel->transform().find(path))
                if (auto* text = t->gameObject().getComponent<mt::Text>()) text->text.reserve(96);
}

void game_Manager::showStars() {
    const Timer* timer = world().findObjectOfType<Timer>();
    if (!timer || !levelCompletePanel) return;
    if (mt::Transform* t = levelCompletePanel->transform().find("Card/Stars"))
        if (auto* text = t->gameObject().getComponent<mt::Text>())
            text->text = game::starsText(game::starsFor(timer->RemainingTime, timer->gameTime));
}
