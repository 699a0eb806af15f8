#include "game/scene_link.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/scene/scene_manager.h"

void SceneLink::awake() {
    if (survive) gameObject().setSurvivesSceneLoads(true);
}

void SceneLink::update() {
    if (!onBackKey || !mt::Input::backKeyDown()) return;
    if (from.empty() || mt::Scenes::active().name == from) Open();
}

void SceneLink::Open() { mt::Scenes::load(scene); }

void PanelSwitch::Show() { gameObject().setActive(true); }
void PanelSwitch::Hide() { gameObject().setActive(false); }
