// The start canvas on "ZR_Canvas", drawn above every other canvas: the home panel with the start
// button, the loading panel while the game's first scene loads in the background (up for at
// least MINI_LOADING_TIME seconds of real time), and the information panel ("进入游戏") with two
// interstitials. It survives scene loads, so anyone can raise the information panel later through
// ShowPausePanel; a second canvas (the start scene loaded again) destroys itself.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/scene/async_load.h"
#include "shell/canvas_events.h"

namespace mt {
class Button;
class GameObject;
class Slider;
class Text;
}  // namespace mt

class ZR_CanvasController : public mt::Component {
public:
    using ZR_Event = mt::Event<>;
    using PauseEvent = mt::Event<std::string>;

    static mt::Ref<ZR_CanvasController> instance;
    // Closes the panels of every subscribed canvas.
    static ZR_Event ALL_ZR_Panel_Close;
    // Shows the information panel with the text given. The very event the other publisher
    // screens raise through ZR_CanvasEvents, which do not need the canvas itself.
    static inline PauseEvent& ShowPausePanel = ZR_CanvasEvents::ShowPausePanel;

    float MINI_LOADING_TIME = 2;
    mt::AsyncLoad async;
    mt::Ref<mt::GameObject> HomePanel;
    mt::Ref<mt::GameObject> LoadingPanel;
    mt::Ref<mt::GameObject> PausePanel;
    mt::Ref<mt::Button> StartButton;
    mt::Ref<mt::Slider> LoadingSlider;
    mt::Ref<mt::Text> _infoText;
    float progressValue = 0;

    void reset() override;
    void start() override;
    void onDestroy() override;

    void StartGame();
    mt::Routine LoadFirstScene();
    void ShowPauseInfo(const std::string& str);
    void closeallPanel();

    // The progress the slider shows for a load's progress: from 0.9 (parsed, about to replace the
    // scene) it shows as complete.
    static float progressShown(float progress) { return progress < 0.9f ? progress : 1.0f; }

    // The sort order of the canvas: above everything the game draws.
    static constexpr int kSortingOrder = 32767;

private:
    mt::Subscription closeSub_ = 0;
    mt::Subscription showSub_ = 0;
};
