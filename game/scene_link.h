// Small scene controls of the menus: opening a scene (the practice ride from the level
// selection; with `onBackKey` also on the back key, while the scene `from` runs, or any scene
// when it is empty), and showing or hiding a panel (closing the exit question without leaving).
// With `survive` the link outlives scene loads: the start scene leaves one behind that leads
// back from the practice ride, which has no level controller to do it.
#pragma once

#include <string>

#include "engine/core/component.h"

class SceneLink : public mt::Component {
public:
    std::string scene;
    bool onBackKey = false;
    std::string from;
    bool survive = false;

    void awake() override;
    void update() override;
    void Open();
};

// Shows or hides its own object.
class PanelSwitch : public mt::Component {
public:
    void Show();
    void Hide();
};
