/*
 * Leads the player from the home panel into the game's first scene. StartGame closes the panels,
 * shows the loading panel and starts LoadFirstScene, which follows the load frame by frame, fills
 * the slider, sits out the minimum time and then raises ShowPausePanel. Both steps go through the
 * static events, so start has to subscribe this canvas before anything raises them.
 */
#include "shell/zr_canvas_controller.h"

#include "common/scene_names.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "host/zr_ad_manager.h"

mt::Ref<ZR_CanvasController> ZR_CanvasController::instance;
ZR_CanvasController::ZR_Event ZR_CanvasController::ALL_ZR_Panel_Close;

namespace {
void setActive(const mt::Ref<mt::GameObject>& o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void ZR_CanvasController::reset() {
    if (gameObject().name() != "ZR_Canvas") gameObject().setName("ZR_Canvas");
    mt::Canvas* canvas = getComponent<mt::Canvas>();
    if (!canvas) canvas = gameObject().addComponent<mt::Canvas>();
    canvas->sortingOrder = kSortingOrder;
}

void ZR_CanvasController::start() {
    closeSub_ = ALL_ZR_Panel_Close.subscribe([this] { closeallPanel(); });
    showSub_ = ShowPausePanel.subscribe([this](std::string s) { ShowPauseInfo(s); });
    if (!instance) {
        instance = this;
        gameObject().setSurvivesSceneLoads(true);
    } else if (instance != this) {
        // Gone at the end of the frame; until then it is a canvas like the first.
        world().destroy(&gameObject());
    }
    if (LoadingSlider) LoadingSlider->interactable = false;
    // Reaches this canvas through the subscription made above. The home panel is switched on only
    // at the end of start, or this would close it again.
    ALL_ZR_Panel_Close.raise();
    if (StartButton) StartButton->clicked.subscribe([self = mt::Ref<ZR_CanvasController>(this)] {
        if (self) self->StartGame();
    });
    setActive(HomePanel, true);
}

void ZR_CanvasController::onDestroy() {
    // Both handlers captured a bare this, and the events are static and outlive the canvas.
    ALL_ZR_Panel_Close.unsubscribe(closeSub_);
    ShowPausePanel.unsubscribe(showSub_);
}

void ZR_CanvasController::closeallPanel() {
    setActive(HomePanel, false);
    setActive(LoadingPanel, false);
    setActive(PausePanel, false);
}

void ZR_CanvasController::StartGame() {
    ALL_ZR_Panel_Close.raise();
    setActive(LoadingPanel, true);
    startRoutine(LoadFirstScene());
}

mt::Routine ZR_CanvasController::LoadFirstScene() {
    float loadTime = 0;
    async = mt::Scenes::loadAsync(mt::scenename::firstGameScenePosition);
    while (!async.isDone()) {
        progressValue = progressShown(async.progress());
        if (LoadingSlider) LoadingSlider->setValue(progressValue);
        co_await mt::nextFrame();
        loadTime += mt::Time::deltaTime();
    }
    // A quick load still keeps the loading panel up for the minimum time, with the game held.
    if (loadTime < MINI_LOADING_TIME) {
        mt::Time::setTimeScale(0);
        // A load of 0.5 s with a minimum of 2 leaves 1.5 s to wait. The wait must count real time,
        // because game time stands still at scale 0.
        co_await mt::realSeconds(MINI_LOADING_TIME - loadTime);
    }
    // Runs after slow loads too, so the game begins at normal speed whatever the scale was before.
    mt::Time::setTimeScale(1);
    ALL_ZR_Panel_Close.raise();
    ShowPausePanel.raise("进入游戏");
}

void ZR_CanvasController::ShowPauseInfo(const std::string& str) {
    ZRADManager::ShowOPPO();
    ZRADManager::ShowVIVO();
    setActive(PausePanel, true);
    if (_infoText) _infoText->text = str;
}
