/*
 * Runs the main menu: its button methods swap dialogs, store the control mode or load level
 * selection. The stored preference is the only link between the two mode buttons and the
 * selectors, which update() sets from it every frame.
 */
#include "game/menu_manager.h"

#include "common/control_mode.h"
#include "common/pref_keys.h"
#include "common/scene_names.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/device.h"
#include "engine/platform/host_service.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/scene_manager.h"
#include "game/scene_objects.h"

using gameflow::setActive;
using mt::ControlMode;

// A level left with time frozen arrives here with time scale 0.
void menuManager::awake() {
    mt::Device::setSleepTimeout(mt::SleepTimeout::never);
    mt::Time::setTimeScale(1);
    mt::AudioListener::setVolume(1);
    // Touch is written whenever the menu wakes, so a choice of tilt holds only until the menu is
    // next loaded.
    mt::Prefs::setInt(mt::prefkey::controlMode, static_cast<int>(ControlMode::touch));
}

void menuManager::start() { isQuit = isSetting = false; }

void menuManager::update() {
    switch (mt::Prefs::getInt(mt::prefkey::controlMode)) {
    case static_cast<int>(ControlMode::touch):
        setActive(ButtonSelector, true);
        setActive(TiltSelector, false);
        break;
    case static_cast<int>(ControlMode::tilt):
        setActive(ButtonSelector, false);
        setActive(TiltSelector, true);
        break;
    // Any other stored value leaves both selectors as they were.
    default:
        break;
    }
}

void menuManager::Play() { mt::Scenes::load(mt::scenename::levelSelection); }

void menuManager::Setting() {
    isSetting = true;
    setActive(settingDialog, true);
    setActive(MainMenu, false);
}

void menuManager::SettingBack() {
    isSetting = false;
    setActive(settingDialog, false);
    setActive(MainMenu, true);
}

// Only opens the confirmation; ExitGame() is what asks the host to close.
void menuManager::Exit() {
    setActive(closeDialog, true);
    setActive(MainMenu, false);
    isQuit = true;
}

void menuManager::ExitGame() {
    // A false result means the host did not handle the call, so the game keeps running and a line
    // is logged.
    if (!mt::Host::call("U3DToAndroidExit")) mt::Log::line("接口 U3DToAndroidExit 没有被实现");
}

void menuManager::TiltModeActive() { mt::Prefs::setInt(mt::prefkey::controlMode, static_cast<int>(ControlMode::tilt)); }

void menuManager::HandleModeActive() {
    mt::Prefs::setInt(mt::prefkey::controlMode, static_cast<int>(ControlMode::touch));
}
