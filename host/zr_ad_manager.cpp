/*
 * Funnels the placements into the ShowAD overloads, which differ in how many strings they hand to
 * mt::Host::call. When that call returns false, the overload logs its own signature and returns
 * normally, so callers get no failure result. ShowVideo is the one placement with an answer: it
 * stores the reward, makes sure a receiver exists, then sends the receiver's object name and
 * method for the host to call back.
 */
#include "host/zr_ad_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/host_service.h"
#include "engine/platform/prefs_store.h"
#include "host/ad_list.h"
#include "host/zr_reward_manager.h"

std::shared_ptr<ADList> ZRADManager::_ADList;
mt::Ref<ZRADManager> ZRADManager::_instance;

void ZRADManager::awake() {
    // A duplicate leaves before loading, so the registered instance's button list is not replaced.
    if (_instance && _instance != this) {
        world().destroy(&gameObject());
        return;
    }
    _instance = this;
    _ADList = ADList::load("btnManager");
}

void ZRADManager::reset() { mt::Log::line("广告管理器已就绪"); }

void ZRADManager::ShowADOnPlay() { ShowAD("ShowADOnPlay"); }
void ZRADManager::ShowADOnAnyWhere() { ShowAD("ShowADOnAnyWhere"); }
void ZRADManager::ShowADOnStart() { ShowAD("ShowADOnStart"); }
void ZRADManager::ShowADOnSetting() { ShowAD("ShowADOnSetting"); }
void ZRADManager::ShowADOnFinish() { ShowAD("ShowADOnFinish"); }
void ZRADManager::ShowADOnPause() { ShowAD("ShowADOnPause"); }
void ZRADManager::ShowADOnBack() { ShowAD("ShowADOnBack"); }
void ZRADManager::ShowTestNative() { ShowAD("ShowTestNative"); }
void ZRADManager::ShowTestTable() { ShowAD("ShowTestChaPing"); }
void ZRADManager::ShowOPPO() { ShowAD("ShowOPPO"); }
void ZRADManager::ShowVIVO() { ShowAD("ShowVIVO"); }
void ZRADManager::Show233() { ShowAD("Show233"); }
void ZRADManager::ShowSanXing() { ShowAD("ShowSanXing"); }
void ZRADManager::UnityExit() { ShowAD("UnityExit"); }

void ZRADManager::ShowOV() {
    ShowOPPO();
    ShowVIVO();
}

void ZRADManager::ShowOV(const std::string& Key, int clickNum) {
    // The count lives in the preferences, separately for each Key. With clickNum 2 the stored
    // values run 1, 2, 3; the third exceeds 2, so it returns to 0 and both ads are requested. A
    // clickNum of 0 or less requests them on each call.
    mt::Prefs::setInt(Key, mt::Prefs::getInt(Key, 0) + 1);
    if (mt::Prefs::getInt(Key, 0) > clickNum) {
        mt::Prefs::setInt(Key, 0);
        ShowOV();
    }
}

void ZRADManager::ShowVideo(std::function<void()> action) {
    // The reward must be in place before the host is asked, because RewardCallBack runs whatever
    // is stored at the moment the answer arrives.
    ZRRewardManager::rewardAction = std::move(action);
    ZRRewardManager* receiver = ZRRewardManager::instance.get();
    if (!receiver) {
        mt::World* w = mt::World::current();
        if (!w) return;
        receiver = w->createObject("New Game Object")->addComponent<ZRRewardManager>();
        // Gives the new object its proper name in place of "New Game Object"; this has to happen
        // before the name is sent to the host.
        receiver->reset();
        // Its creation may be held back while a scene is being created; the new one is the receiver then.
        if (ZRRewardManager::instance) receiver = ZRRewardManager::instance.get();
    }
    // The name is read from the receiver's actual object, so the answer is addressed correctly
    // even if the object is named differently.
    ShowVideoAD(receiver->gameObject().name(), "RewardCallBack", "");
}

void ZRADManager::ShowVideoAD(const std::string& GameObjectName, const std::string& Method,
                              const std::string& Value) {
    ShowAD("ShowVideo", GameObjectName, Method, Value);
}

void ZRADManager::ShowAD(const std::string& ADName) {
    if (!mt::Host::call(ADName)) mt::Log::line("接口：" + ADName + "()没有实现");
}

void ZRADManager::ShowAD(const std::string& ADName, const std::string& GameObjectName) {
    if (!mt::Host::call(ADName, GameObjectName)) mt::Log::line("接口：" + ADName + "(String GameObjectName)没有实现");
}

void ZRADManager::ShowAD(const std::string& ADName, const std::string& GameObjectName, const std::string& Method) {
    if (!mt::Host::call(ADName, GameObjectName, Method))
        mt::Log::line("接口：" + ADName + "(String GameObjectName,String Method)没有实现");
}

void ZRADManager::ShowAD(const std::string& ADName, const std::string& GameObjectName, const std::string& Method,
                         const std::string& Value) {
    if (!mt::Host::call(ADName, GameObjectName, Method, Value))
        mt::Log::line("接口：" + ADName + "(String GameObjectName,String Method,String CallbackValue)没有实现");
}
