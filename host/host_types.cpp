/*
 * Fills the global registry with the host components, records and enumerations, tying each C++
 * member to a string. The strings are the contract: assets and scenes store the field names, and
 * delayed calls such as invoke("checkScene", …) use the operation names, so a C++ member can be
 * renamed freely but its string cannot. Members inherited from ZRPopOutPanel pass through as<>()
 * so that each panel type registers them as its own.
 */
#include "host/host_types.h"

#include "engine/core/reflection.h"
#include "engine/ui/ui_types.h"
#include "host/ad_controller.h"
#include "host/ad_list.h"
#include "host/admanager.h"
#include "host/native_test_manager.h"
#include "host/show_ad_manager.h"
#include "host/touch_detection.h"
#include "host/zr_ad_manager.h"
#include "host/zr_reward_manager.h"

namespace {
// The panels' shared fields and operations, as members of the panel type that registers them.
template <class D, class M, class B>
M D::*as(M B::*member) {
    // C++ types &N::initSize by the class that declares it, as float ZRPopOutPanel::*. The
    // implicit conversion to the derived class happens in this return and gives float
    // NativeTestManager::*. M may also be a function type, which is how ChangePanelState passes
    // through.
    return member;
}
}  // namespace

void registerHostTypes() {
    // The panels' fields are of UI types.
    mt::registerUiTypes();
    auto& r = mt::Registry::global();
    // m_adType is left out on purpose of the stored form: ADList::load() derives it from the
    // list's position.
    r.record<BtnList>("BtnList").field("name", &BtnList::name).field("按钮列表", &BtnList::按钮列表);
    r.record<ADList>("ADList")
        .field("关闭Log", &ADList::关闭Log)
        .field("打印按钮名字", &ADList::打印按钮名字)
        .field("接口Log", &ADList::接口Log)
        .field("按钮列表", &ADList::按钮列表);
    using Z = ZRADManager;
    // Each placement function is a template argument of Z::placement, which yields the operation
    // to register. The cast on ShowOV selects the form without arguments. "ShowAD" is the
    // exception and goes to showADNamed.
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
    // These are ordinary member functions, so they are registered directly, without a wrapper.
    r.component<Admanager>("Admanager")
        .op("ShowAD", &Admanager::ShowAD)
        .op("ShowPauseAD", &Admanager::ShowPauseAD)
        .op("ShowADOnPlay", &Admanager::ShowADOnPlay);
    // Registered with hostAnswer() where the other entries use op(), because this one is the
    // host's reply.
    r.component<ZRRewardManager>("ZRRewardManager").hostAnswer("RewardCallBack", &ZRRewardManager::RewardCallBack);
    r.component<ADController>("ADController");

    // Button-driven triggers.
    r.component<ShowADManager>("ShowADManager")
        .op("checkScene", &ShowADManager::checkScene)
        .op("RefreshBtnList_Con", &ShowADManager::RefreshBtnList_Con);
    // This and the next two expose no fields or operations: they act from start() or onEnable()
    // alone.
    r.component<ShowADOnAnyWhere>("ShowADOnAnyWhere");
    r.component<ShowADOnPlay>("ShowADOnPlay");
    r.component<ShowADOnFinish>("ShowADOnFinish");
    // The same seven strings stand in adClassName(), which ClickAD uses as host method names. A
    // new member has to be added here, in that table and in its bound of 7.
    r.enumeration<ADClass>("ADClass", {{"ShowTestNative", ADClass::ShowTestNative},
                                       {"ShowTestTable", ADClass::ShowTestTable},
                                       {"ShowADOnPlay", ADClass::ShowADOnPlay},
                                       {"ShowADOnAnyWhere", ADClass::ShowADOnAnyWhere},
                                       {"ShowOPPO", ADClass::ShowOPPO},
                                       {"ShowVIVO", ADClass::ShowVIVO},
                                       {"ShowOV", ADClass::ShowOV}});
    // The running press count, ClickTime, is not registered, so it is no part of the scene data
    // and begins at 0.
    r.component<ClickAD>("ClickAD")
        .field("_adtype", &ClickAD::_adtype)
        .field("弹出广告的点击次数", &ClickAD::弹出广告的点击次数)
        .op("ShowAD", &ClickAD::ShowAD);
    r.component<OV_ClickAD>("OV_ClickAD");

    // Test and pop-out panels.
    r.enumeration<ZRPopOutPanel::popDir>("popDir", {{"Horizontal", ZRPopOutPanel::popDir::Horizontal},
                                                    {"Vertical", ZRPopOutPanel::popDir::Vertical}});
    using N = NativeTestManager;
    // Members declared in NativeTestManager itself, such as _infoText, need no as<>(). OpenPanel
    // is overloaded, so the cast picks the form without arguments, which forwards std::nullopt to
    // the virtual one. The protected initSize is reachable because ZRPopOutPanel declares this
    // function a friend.
    r.component<NativeTestManager>("NativeTestManager")
        .field("initSize", as<N>(&N::initSize))
        .field("popSize", as<N>(&N::popSize))
        .field("PanelWidth", as<N>(&N::PanelWidth))
        .field("PanelHeight", as<N>(&N::PanelHeight))
        .field("_rect", as<N>(&N::_rect))
        .field("_infoText", &N::_infoText)
        .field("_defaultInfo", &N::_defaultInfo)
        .field("_popOutDirection", as<N>(&N::_popOutDirection))
        .field("_openPanel", as<N>(&N::_openPanel))
        .field("OpenCurve", as<N>(&N::OpenCurve))
        .field("AnimaTime", as<N>(&N::AnimaTime))
        .op("ChangePanelState", as<N>(&N::ChangePanelState))
        .op("OpenPanel", static_cast<void (N::*)()>(&N::OpenPanel))
        .op("ClosePanel", &N::ClosePanel);
    using P = PopOutController;
    // Values given for _rect and initSize last only until PopOutController::start(), which looks
    // up the RectTransform again and, if there is one, takes its width as the collapsed size.
    r.component<PopOutController>("PopOutController")
        .field("initSize", as<P>(&P::initSize))
        .field("popSize", as<P>(&P::popSize))
        .field("PanelWidth", as<P>(&P::PanelWidth))
        .field("PanelHeight", as<P>(&P::PanelHeight))
        .field("_rect", as<P>(&P::_rect))
        .field("Btn_text", &P::Btn_text)
        .field("_popOutDirection", as<P>(&P::_popOutDirection))
        .field("_openPanel", as<P>(&P::_openPanel))
        .field("_openStr", &P::_openStr)
        .field("_closeStr", &P::_closeStr)
        .field("OpenCurve", as<P>(&P::OpenCurve))
        .field("AnimaTime", as<P>(&P::AnimaTime))
        .field("_image", &P::_image)
        .op("ChangePanelState", as<P>(&P::ChangePanelState))
        .op("OpenPanel", static_cast<void (P::*)()>(&P::OpenPanel))
        .op("ClosePanel", &P::ClosePanel);

    // Touch diagnostics and the video icon.
    r.component<TouchDetection>("TouchDetection").op("test", &TouchDetection::test);
    r.component<PlayVideoIcon>("PlayVideoIcon").field("_chi", &PlayVideoIcon::_chi);
}
