// The main menu: its panel, the settings dialog, the exit confirmation and the control-mode
// choice. Every creation of the menu releases time, sets the master volume to 1 and resets the
// control mode to the handle controls.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace mt {
class GameObject;
}

class menuManager : public mt::Component {
public:
    mt::Ref<mt::GameObject> closeDialog;  // the exit confirmation
    mt::Ref<mt::GameObject> MainMenu;
    mt::Ref<mt::GameObject> settingDialog;
    bool isQuit = false;
    bool isSetting = false;
    mt::Ref<mt::GameObject> ButtonSelector;  // mark of the handle mode
    mt::Ref<mt::GameObject> TiltSelector;    // mark of the tilt mode
    mt::Ref<mt::GameObject> Menu;

    void awake() override;
    void start() override;
    void update() override;

    void Play();
    void Setting();
    void SettingBack();
    void Exit();
    void ExitGame();
    void TiltModeActive();
    void HandleModeActive();
};
