/*
 * Loads a scene or switches an object on and off when a menu calls for it, the load also on the
 * back key.
 */
#include "game/scene_link.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/scene_manager.h"

// One surviving link of a name: the start scene loaded again brings its own, which goes.
void SceneLink::awake() {
    if (!survive) return;
    for (const auto& o : world().objects())
        if (o.get() != &gameObject() && !o->destroyed() && o->survivesSceneLoads() && o->name() == gameObject().name() &&
            o->getComponent<SceneLink>()) {
            // The older link stays. Returning here leaves this one unmarked, so it cannot pass for
            // the survivor when another is created.
            world().destroy(&gameObject());
            return;
        }
    gameObject().setSurvivesSceneLoads(true);
}

void SceneLink::update() {
    if (!onBackKey || !mt::Input::backKeyDown()) return;
    if (from.empty() || mt::Scenes::active().name == from) Open();
}

void SceneLink::Open() { mt::Scenes::load(scene); }

void PanelSwitch::Show() { gameObject().setActive(true); }
void PanelSwitch::Hide() { gameObject().setActive(false); }
