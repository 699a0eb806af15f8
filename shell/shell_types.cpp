/*
 * Enters the shell's components in the global registry, tying a string name to a C++ type and
 * listing what can be reached on it by string. A field entry pairs a name with a member, an op
 * entry with a method, and a hostAnswer entry with a method that takes the host's reply. The
 * engine's UI and audio types go in first, then the components one after another. The compiler
 * does not compare these strings with the members, so renaming a member in C++ leaves its
 * registered name as it was.
 */
#include "shell/shell_types.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_types.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_types.h"
#include "shell/bad_word_test.h"
#include "shell/clean_package_data.h"
#include "shell/link_widgets.h"
#include "shell/zr_bgm_manager.h"
#include "shell/zr_canvas_controller.h"
#include "shell/zr_music_setting.h"
#include "shell/zr_pause_panel_manager.h"

void registerShellTypes() {
    // The shell's references name UI widgets and audio sources, so their types come first.
    mt::registerUiTypes();
    mt::registerAudioTypes();
    auto& r = mt::Registry::global();

    // Static instances and events are state of the running game, not scene data.
    using C = ZR_CanvasController;
    // The public member async is not listed: it is a handle on a load in progress, assigned by
    // LoadFirstScene when the load begins.
    r.component<C>("ZR_CanvasController")
        .field("MINI_LOADING_TIME", &C::MINI_LOADING_TIME)
        .field("HomePanel", &C::HomePanel)
        .field("LoadingPanel", &C::LoadingPanel)
        .field("PausePanel", &C::PausePanel)
        .field("StartButton", &C::StartButton)
        .field("LoadingSlider", &C::LoadingSlider)
        .field("_infoText", &C::_infoText)
        .field("progressValue", &C::progressValue)
        .op("StartGame", &C::StartGame)
        .op("ShowPauseInfo", &C::ShowPauseInfo)
        .op("closeallPanel", &C::closeallPanel);

    using B = ZR_BgmManager;
    // Calling either op by name does the same work as raising BGM_ON or BGM_OFF, since awake
    // subscribes these two methods to those events.
    r.component<B>("ZR_BgmManager")
        .field("_aud", &B::_aud)
        .field("_backGroundMusic", &B::_backGroundMusic)
        .op("BGM_Play", &B::BGM_Play)
        .op("BGM_Stop", &B::BGM_Stop);

    using S = ZR_MusicSetting;
    r.component<S>("ZR_MusicSetting")
        .field("_BGMController", &S::_BGMController)
        .field("_volumeValue", &S::_volumeValue)
        .field("_volumeSlider", &S::_volumeSlider)
        .op("BGM_Volume_Setting", &S::BGM_Volume_Setting);

    // The host answers setPolicy, setEmail, setMoreGame and CleanPackageCallBack by name.
    r.component<PolicyManager>("PolicyManager")
        .field("TestValue", &PolicyManager::TestValue)
        .op("Policy", &PolicyManager::Policy)
        .hostAnswer("setPolicy", &PolicyManager::setPolicy);
    // This one has no op because the e-mail line takes no tap; it only asks the host and shows the
    // answer.
    r.component<EmailManager>("EmailManager")
        .field("EmailNum", &EmailManager::EmailNum)
        .field("TestValue", &EmailManager::TestValue)
        .hostAnswer("setEmail", &EmailManager::setEmail);
    r.component<MoreGameManager>("MoreGameManager")
        .field("TestValue", &MoreGameManager::TestValue)
        .op("MoreGame", &MoreGameManager::MoreGame)
        .hostAnswer("setMoreGame", &MoreGameManager::setMoreGame);

    r.component<CleanPackageData>("CleanPackageData")
        .op("CleanAndroidPackageData", &CleanPackageData::CleanAndroidPackageData)
        .hostAnswer("CleanPackageCallBack", &CleanPackageData::CleanPackageCallBack);


    using M = ZR_PausePanelManager;
    // ShowTip has four overloads, so its address alone would be ambiguous; the cast picks the one
    // without arguments. The names "ShowTip" and "CallBack" equal the strings that start and
    // resumeGame pass to invoke, so change both sides together.
    r.component<ZR_PausePanelManager>("ZR_PausePanelManager")
        .field("健康提示", &M::健康提示)
        .field("宣传图", &M::宣传图)
        .field("定时提示", &M::定时提示)
        .field("TipDelay", &M::TipDelay)
        .field("跨场景展示", &M::跨场景展示)
        .field("TipPanel", &M::TipPanel)
        .field("TipPanelText", &M::TipPanelText)
        .field("PausePanel", &M::PausePanel)
        .field("m_TimeScale", &M::m_TimeScale)
        .op("ShowTip", static_cast<void (M::*)()>(&M::ShowTip))
        .op("CallBack", &M::CallBack)
        .op("ShowOV", &M::ShowOV);
    // onEnable overwrites this field when the panel is shown, so a value from scene data lasts
    // only until then.
    r.component<ZR_PausePanelController>("ZR_PausePanelController")
        .field("PauseTimeScale", &ZR_PausePanelController::PauseTimeScale);
    // TipTimer::start replaces TipPanel and Confirm_Text with what it finds in the hierarchy; of
    // the three fields it keeps only Confirm_btn as loaded.
    r.component<TipTimer>("TipTimer")
        .field("TipPanel", &TipTimer::TipPanel)
        .field("Confirm_btn", &TipTimer::Confirm_btn)
        .field("Confirm_Text", &TipTimer::Confirm_Text)
        .op("ShowTip", &TipTimer::ShowTip);

    r.component<BadWordTest>("BadWordTest");
}
