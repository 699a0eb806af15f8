// The publisher's pause and tip panels, on a canvas above everything ("ZR_PausePanelManager").
//
// The tip panel shows a message with one confirming button; the timed form repeats the
// healthy-gaming reminder every TipDelay seconds of game time (the first after 1.5 × TipDelay).
// Confirming a tip shows the pause panel: a promotional picture and "继续游戏", game time frozen,
// the button locked for 2 seconds of real time, the "ShowOPPO" and "ShowVIVO" placements made.
//
// A caller can hand over an object, a method and a value with a tip: the object's name gets the
// suffix "_QOZR" while it waits, and once the player has gone through the tip and the pause panel
// the method is sent to it with the value, 0.1 s of game time after "继续游戏", and its name is
// given back. Only one callback waits at a time. Two faults of that hand-over are mended: a
// waiting object that was destroyed drops its callback (it would otherwise silence every later
// tip, the healthy-gaming reminder included), and a callback that replaces a waiting one first
// gives the earlier object its own name back (the host could no longer reach it by name).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class ZR_PausePanelManager : public mt::Component {
public:
    static mt::Ref<ZR_PausePanelManager> instance;
    std::string 健康提示 = "健康游戏提醒：请合理安排游戏时间。";
    std::vector<std::string> 宣传图;  // picture names
    bool 定时提示 = false;
    int TipDelay = 30;
    bool 跨场景展示 = true;
    mt::Ref<mt::GameObject> TipPanel;
    mt::Ref<mt::Text> TipPanelText;
    mt::Ref<mt::GameObject> PausePanel;
    static mt::Ref<mt::GameObject> CallbackObject;
    static std::optional<std::string> preCallbackObjectName;  // set while a callback waits
    static std::string MethodName;
    static std::string CallBackValue;
    static constexpr const char* ZR_TYPE = "_QOZR";
    float m_TimeScale = 1;

    // The timed reminder; it schedules itself again.
    void ShowTip();
    void ShowTip(const std::string& info);
    // As above, with the tip's button locked for Delay seconds of real time, counting down.
    void ShowTip(const std::string& info, int Delay);
    // Shows info; method(value) goes to _object once the player has gone through the panels.
    void ShowTip(mt::GameObject& _object, const std::string& _method, const std::string& _value, const std::string& info);
    void CallBack();
    // One of the promotional pictures at random; "" without any.
    std::string RandomImage() const;
    void ShowOV();
    static void ShowAD(const std::string& ADName);
    mt::Routine TipBtnDelay(int DelayTime, mt::Ref<mt::Button> btn);

    // The set-up step's builders of the default panels.
    mt::GameObject* CreatePanel(const std::string& PanelName);
    mt::Text* CreateText(mt::GameObject& Panel);
    mt::GameObject* CreateButton(mt::GameObject& Panel, const std::string& BtnText);

    // A callback waits (one whose object was destroyed is dropped here).
    static bool callbackPending();

    void awake() override;
    void onDestroy() override;
    void start() override;
    void reset() override;

private:
    static void clearCallback();
    // The tip's button: the pause panel with a picture, and the two placements.
    void confirmTip();
    // The pause panel's button: the callback 0.1 s later, the game's time scale back.
    void resumeGame();
    mt::Button* firstButton(const mt::Ref<mt::GameObject>& panel) const;
};

// Sits on a pause panel: freezes game time while the panel is shown, restores it when it hides,
// and keeps the panel's button from taking clicks for its first 2 seconds of real time.
class ZR_PausePanelController : public mt::Component {
public:
    float PauseTimeScale = 1;
    static constexpr const char* PanelName = "ZR_PausePanel";

    mt::Routine ButtonCanClick(float time);

    void reset() override;
    void onEnable() override;
    void onDisable() override;

private:
    mt::Button* firstButton() const;
};

// A simpler reminder: its first child, a confirm panel, shows first after 60 s of game time and
// then every 48 s; its button counts down 3, 2, 1 before it reads "确认", and confirming asks the
// start canvas for its information panel.
class TipTimer : public mt::Component {
public:
    mt::Ref<mt::GameObject> TipPanel;
    mt::Ref<mt::Button> Confirm_btn;
    mt::Ref<mt::Text> Confirm_Text;

    void start() override;
    void ShowTip();
    mt::Routine Countdown();

private:
    void confirm();
};
