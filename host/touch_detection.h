// Touch diagnostics: every touch that begins is cast from each active camera into the scene, the
// objects it hits are listed on the test panel and their names go through the click decision, so
// that touching a scene object can make a placement too. P lists the cameras in use, L closes the
// test panel.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace mt {
class Camera;
}

class TouchDetection : public mt::Component {
public:
    static mt::Ref<TouchDetection> instance;

    void awake() override;
    void onDestroy() override;
    void update() override;
    // Logs and shows the cameras in use.
    void test();

private:
    int n = 0;  // touches reported so far, for the life of the game
};

// The ray from a camera through a screen point (pixels, top-left origin): origin on the near
// plane, unit direction.
bool screenPointToRay(const mt::Camera& camera, mt::Vec2 screenPoint, mt::Vec2 screenSize, mt::Vec3& origin,
                      mt::Vec3& direction);

// Shows or hides the video icon (the first child of its object) of every enabled icon at once.
class PlayVideoIcon : public mt::Component {
public:
    using PlayerVideoIconEvent = mt::Event<bool>;
    static PlayerVideoIconEvent ShowPlayerVideoIcon;
    mt::Ref<mt::GameObject> _chi;

    static void ShowVideoIcon(bool type);

    void reset() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;

private:
    mt::Subscription subscription_ = 0;
};
