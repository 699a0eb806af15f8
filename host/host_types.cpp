#include "host/host_types.h"

#include "engine/core/reflection.h"
#include "host/ad_controller.h"
#include "host/ad_list.h"
#include "host/admanager.h"
#include "host/zr_ad_manager.h"
#include "host/zr_reward_manager.h"

void registerHostTypes() {
    auto& r = mt::Registry::global();
    r.record<BtnList>("BtnList").field("name", &BtnList::name).field("按钮列表", &BtnList::按钮列表);
    r.record<ADList>("ADList")
        .field("关闭Log", &ADList::关闭Log)
        .field("打印按钮名字", &ADList::打印按钮名字)
        .field("接口Log", &ADList::接口Log)
        .field("按钮列表", &ADList::按钮列表);
    using Z = ZRADManager;
    r.component<ZRADManager>("ZRADManager")
        .op("ShowADOnPlay", &Z::placement<&Z::ShowADOnPlay>)
        .op("ShowADOnAnyWhere", &Z::placement<&Z::ShowADOnAnyWhere>)
        .op("ShowADOnStart", &Z::placement<&Z::ShowADOnStart>)
        .op("ShowADOnSetting", &Z::placement<&Z::ShowADOnSetting>)
        .op("ShowADOnFinish", &Z::placement<&Z::ShowADOnFinish>)
        .op("ShowADOnPause", &Z::placement<&Z::ShowADOnPause>)
        .op("ShowADOnBack", &Z::placement<&Z::ShowADOnBack>)
        .op("ShowTestNative", &Z::placement<&Z::ShowTestNative>)
        .op("ShowTestTable", &Z::placement<&Z::ShowTestTable>)
        .op("ShowOPPO", &Z::placement<&Z::ShowOPPO>)
        .op("ShowVIVO", &Z::placement<&Z::ShowVIVO>)
        .op("ShowOV", &Z::placement<static_cast<void (*)()>(&Z::ShowOV)>)
        .op("Show233", &Z::placement<&Z::Show233>)
        .op("ShowSanXing", &Z::placement<&Z::ShowSanXing>)
        .op("UnityExit", &Z::placement<&Z::UnityExit>)
        .op("ShowAD", &Z::showADNamed);
    r.component<Admanager>("Admanager")
        .op("ShowAD", &Admanager::ShowAD)
        .op("ShowPauseAD", &Admanager::ShowPauseAD)
        .op("ShowADOnPlay", &Admanager::ShowADOnPlay);
    r.component<ZRRewardManager>("ZRRewardManager").hostAnswer("RewardCallBack", &ZRRewardManager::RewardCallBack);
    r.component<ADController>("ADController");
}
