// The placement facade of the publisher layer: every ad is a host call named by its placement.
// All placements are static, so they work whether or not a ZRADManager is registered; a failing
// call writes its "接口：…没有实现" line and the game goes on. The component itself sits on the
// persistent object "ZR_ADManager".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

struct ADList;

class ZRADManager : public mt::Component {
public:
    // The button lists "btnManager" of the button-driven triggers, loaded when the instance registers.
    static std::shared_ptr<ADList> _ADList;

    static void ShowADOnPlay();
    static void ShowADOnAnyWhere();
    static void ShowADOnStart();
    static void ShowADOnSetting();
    static void ShowADOnFinish();
    static void ShowADOnPause();
    static void ShowADOnBack();
    static void ShowTestNative();
    static void ShowTestTable();  // host method "ShowTestChaPing"
    static void ShowOPPO();
    static void ShowVIVO();
    static void ShowOV();
    // Counts calls under the preference `Key`; every (clickNum + 1)-th one shows both ads.
    static void ShowOV(const std::string& Key, int clickNum);
    static void Show233();
    static void ShowSanXing();
    static void UnityExit();

    // Registers the reward of a rewarded video (replacing a pending one) and asks the host to play
    // one; the host answers "RewardCallBack" to the reward manager, which is created if missing.
    static void ShowVideo(std::function<void()> action);

    // General host calls: method ADName with the other arguments in order.
    static void ShowAD(const std::string& ADName);
    static void ShowAD(const std::string& ADName, const std::string& GameObjectName);
    static void ShowAD(const std::string& ADName, const std::string& GameObjectName, const std::string& Method);
    static void ShowAD(const std::string& ADName, const std::string& GameObjectName, const std::string& Method,
                       const std::string& Value);

    static ZRADManager* registered() { return _instance.get(); }

    void awake() override;
    void reset() override;

private:
    friend void registerHostTypes();
    static mt::Ref<ZRADManager> _instance;

    static void ShowVideoAD(const std::string& GameObjectName, const std::string& Method, const std::string& Value);

    // Lets scene controls reach the static placements by name.
    template <void (*Placement)()>
    void placement() {
        Placement();
    }
    void showADNamed(std::string ADName) { ShowAD(ADName); }
};
