#include "shell/shell_types.h"

#include "engine/core/reflection.h"
#include "engine/ui/ui_types.h"
#include "shell/bad_word_test.h"
#include "shell/zr_pause_panel_manager.h"

void registerShellTypes() {
    mt::registerUiTypes();
    auto& r = mt::Registry::global();

    using M = ZR_PausePanelManager;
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
    r.component<ZR_PausePanelController>("ZR_PausePanelController")
        .field("PauseTimeScale", &ZR_PausePanelController::PauseTimeScale);
    r.component<TipTimer>("TipTimer")
        .field("TipPanel", &TipTimer::TipPanel)
        .field("Confirm_btn", &TipTimer::Confirm_btn)
        .field("Confirm_Text", &TipTimer::Confirm_Text)
        .op("ShowTip", &TipTimer::ShowTip);

    r.component<BadWordTest>("BadWordTest");
}
