// The button-driven ad triggers. A persistent manager hooks every button and toggle of each newly
// loaded scene; a click reports the control's object name, and the name's place in the nine button
// lists ("btnManager") decides which placement is made. A name in none of the gameplay, rewarded
// and no-ad lists makes the catch-all placement "ShowADOnAnyWhere". Holding a two-key combination
// while clicking edits the lists in memory (never saved):
//
//   A+N list 0 (OPPO and VIVO)   A+O list 1 (OPPO)        A+V list 2 (VIVO)
//   T+N list 3 (test native)     T+I list 4 (test table)  T+P list 5 (gameplay: "ShowADOnPlay")
//   T+V list 6 (rewarded)        H+D list 7 (no ad)       T+C list 8 (refresh the hooks)
//   T+D removes the name from every list
//
// The companions hook every control of a scene to one placement (ShowADOnAnyWhere, ShowADOnPlay),
// make a placement each time they are enabled (ShowADOnFinish) or count presses on one object
// before calling the host (ClickAD).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/toggle.h"
#include "host/ad_list.h"

class ShowADManager : public mt::Component {
public:
    std::optional<int> _thisScene;  // the scene whose controls were hooked last
    std::vector<mt::Ref<mt::Button>> _allButton;
    std::vector<mt::Ref<mt::Toggle>> _allToggle;
    static std::shared_ptr<ADList> _ADList;
    static mt::Ref<ShowADManager> _instance;

    // Every tip text passes through here; it shows nothing. Code that wants to see the tips
    // (a diagnostic overlay, a test) subscribes to tipShown.
    static void ShowClickTipe(const std::string& info);
    static mt::Event<std::string> tipShown;

    // The click decision for the control named btn_name.
    static void ClickEvent(const std::string& btn_name);
    static bool checkButton(ADType ad_type, const std::string& btn_name);
    static bool checkButton(ADType ad_type, const std::string& btn_name, const std::function<void()>& ADMethpd);
    // Logs "更新列表" and hooks the controls made since the scene loaded one second later.
    static void RefreshBtnList();
    void RefreshBtnList_Con();
    static void doNothing() {}
    static ShowADManager* ShowADOnAnyWhereInstance() { return _instance.get(); }

    void awake() override;
    void onDestroy() override;
    void reset() override;
    // Looks whether a new scene has finished loading; hooks its controls, or looks again 0.5 s later.
    void checkScene();

private:
    static void AdAddBtn(const char* key_1, const char* key_2, ADType adType, const std::string& btn_name);
    static void AdRemoveBtn(const char* key_1, const char* key_2, const std::string& btn_name);
    // Hooks the controls not hooked yet; clears the lists of found controls first when `fresh`.
    void hookControls(bool fresh);

    mt::Subscription sceneLoaded_ = 0;
    std::vector<mt::Ref<mt::Component>> hooked_;
};

// Hooks every button and toggle of the loaded scenes to "ShowADOnAnyWhere", once, before its
// first frame; controls made later are not hooked.
class ShowADOnAnyWhere : public mt::Component {
public:
    void start() override;
    void reset() override;
};

// The same with "ShowADOnPlay".
class ShowADOnPlay : public mt::Component {
public:
    void start() override;
    void reset() override;
};

// Makes the placement "ShowADOnFinish" each time it is enabled.
class ShowADOnFinish : public mt::Component {
public:
    void onEnable() override;
};

// The host method a ClickAD calls: the member name is the method's name. ShowTestTable and ShowOV
// are host methods of their own here, not the facade's placements of those names.
enum class ADClass : int {
    ShowTestNative = 0,
    ShowTestTable = 1,
    ShowADOnPlay = 2,
    ShowADOnAnyWhere = 3,
    ShowOPPO = 4,
    ShowVIVO = 5,
    ShowOV = 6,
};
std::string_view adClassName(ADClass c);

// Counts presses on its object; the press after 弹出广告的点击次数 presses without one calls the host.
class ClickAD : public mt::Component, public mt::PointerDownHandler {
public:
    ADClass _adtype = ADClass::ShowADOnAnyWhere;
    int 弹出广告的点击次数 = 0;

    void onPointerDown(const mt::PointerEventData& e) override;
    // The guarded host call named by _adtype; a failure is dropped silently.
    void ShowAD();

private:
    friend void registerHostTypes();
    int ClickTime = 0;
};

// A press handler that does nothing, and a guarded host call that logs when the host lacks it.
class OV_ClickAD : public mt::Component, public mt::PointerDownHandler {
public:
    void onPointerDown(const mt::PointerEventData&) override {}
    static void ShowAD(const std::string& ADName);
};
