/*
 * Shows tips, leads a confirmed tip on to the pause panel and delivers a waiting callback
 * afterwards. The tip's button runs confirmTip, which opens the pause panel, whose controller
 * stops game time; that panel's button runs resumeGame, which schedules CallBack, hides the panel
 * and sets the time scale back. The waiting callback lives in static members, and while it waits
 * the tips without an object are held back. TipTimer stands apart from this: it runs its own
 * reminder and reaches the start canvas through ZR_CanvasEvents.
 */
#include "shell/zr_pause_panel_manager.h"

#include <random>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/host_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "shell/canvas_events.h"

mt::Ref<ZR_PausePanelManager> ZR_PausePanelManager::instance;
mt::Ref<mt::GameObject> ZR_PausePanelManager::CallbackObject;
// Having a value is what marks a callback as waiting, not the text, so even an object with an
// empty name can wait.
std::optional<std::string> ZR_PausePanelManager::preCallbackObjectName;
std::string ZR_PausePanelManager::MethodName;
std::string ZR_PausePanelManager::CallBackValue;

namespace {

mt::Button* firstButtonUnder(mt::GameObject* o) { return o ? o->getComponentInChildren<mt::Button>(true) : nullptr; }

}  // namespace

// ---- set-up step

void ZR_PausePanelManager::reset() {
    if (gameObject().name() != "ZR_PausePanelManager") gameObject().setName("ZR_PausePanelManager");
    mt::Canvas* canvas = getComponent<mt::Canvas>();
    if (!canvas) canvas = gameObject().addComponent<mt::Canvas>();
    canvas->sortingOrder = 32767;
    canvas->scaleMode = mt::Canvas::ScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1280, 720};
    // The pause panel copies its size from this rect further down, so it has to exist by then.
    if (!getComponent<mt::RectTransform>()) gameObject().addComponent<mt::RectTransform>();

    // Panels that are already assigned are left alone, so a repeated reset adds no second set.
    if (!TipPanel) {
        TipPanel = CreatePanel("TipPanel");
        if (!TipPanelText) {
            TipPanelText = CreateText(*TipPanel);
            TipPanelText->verticalOverflow = mt::Text::VerticalOverflow::Overflow;
            TipPanelText->horizontalOverflow = mt::Text::HorizontalOverflow::Wrap;
            auto* rect = TipPanelText->getComponent<mt::RectTransform>();
            rect->anchoredPosition = {0, 50};
            rect->setHeight(300);
            rect->setWidth(600);
            TipPanelText->text = "记得修改一下这个的尺寸";
        }
        CreateButton(*TipPanel, "好的");
    }
    if (!PausePanel) {
        PausePanel = CreatePanel("PausePanel");
        mt::GameObject* button = CreateButton(*PausePanel, "继续游戏");
        PausePanel->addComponent<ZR_PausePanelController>();
        // Replaces the 800 by 600 from CreatePanel with the canvas's own size, so the pause panel
        // covers the whole of it.
        PausePanel->getComponent<mt::RectTransform>()->setSize(
            {getComponent<mt::RectTransform>()->width(), getComponent<mt::RectTransform>()->height()});
        // Overrides the vertical place near the lower edge that CreateButton gave the button.
        button->getComponent<mt::RectTransform>()->anchoredPosition = {0, 350};
        PausePanel->setActive(false);
    }
}

mt::GameObject* ZR_PausePanelManager::CreatePanel(const std::string& PanelName) {
    mt::GameObject* panel = world().createObject(PanelName, &transform());
    panel->transform().setLocalScale({1, 1, 1});
    auto* rect = panel->addComponent<mt::RectTransform>();
    panel->addComponent<mt::Image>();
    rect->anchoredPosition = {0, 0};
    rect->setHeight(600);
    rect->setWidth(800);
    return panel;
}

mt::Text* ZR_PausePanelManager::CreateText(mt::GameObject& Panel) {
    mt::GameObject* o = world().createObject("Text", &Panel.transform());
    o->transform().setLocalScale({1, 1, 1});
    auto* text = o->addComponent<mt::Text>();
    auto* rect = o->addComponent<mt::RectTransform>();
    text->fontSize = 45;
    text->color = mt::Color(0, 0, 0, 1);
    text->alignment = mt::Text::Anchor::MiddleCenter;
    rect->anchoredPosition = {0, 0};
    const auto* panelRect = Panel.getComponent<mt::RectTransform>();
    // The text fills its parent; 100 by 100 is the fallback for a parent without a rect.
    rect->setHeight(panelRect ? panelRect->height() : 100);
    rect->setWidth(panelRect ? panelRect->width() : 100);
    return text;
}

mt::GameObject* ZR_PausePanelManager::CreateButton(mt::GameObject& Panel, const std::string& BtnText) {
    mt::GameObject* o = world().createObject("Button", &Panel.transform());
    o->transform().setLocalScale({1, 1, 1});
    auto* rect = o->addComponent<mt::RectTransform>();
    o->addComponent<mt::Image>();
    o->addComponent<mt::Button>();
    rect->anchoredPosition = {0, 0};
    // Starts 63 units above the parent's lower edge and is 75 high, so the button reaches up to
    // 138.
    rect->setInsetAndSizeFromParentEdge(mt::RectTransform::Edge::Bottom, 63, 75);
    rect->setWidth(225);
    // CreateText copies the size of its parent, so the label is made after the button has its 225
    // by 75.
    CreateText(*o)->text = BtnText;
    return o;
}

// ---- life

void ZR_PausePanelManager::awake() {
    // A second manager leaves here, before it could replace the instance or be kept across scenes.
    if (instance && instance != this) {
        world().destroy(&gameObject());
        return;
    }
    instance = this;
    if (跨场景展示) gameObject().setSurvivesSceneLoads(true);
}

void ZR_PausePanelManager::onDestroy() {
    // A duplicate on its way out must not clear the entry of the manager that stays.
    if (instance == this) instance = nullptr;
}

mt::Button* ZR_PausePanelManager::firstButton(const mt::Ref<mt::GameObject>& panel) const {
    return firstButtonUnder(panel.get());
}

void ZR_PausePanelManager::start() {
    // The handlers hold the manager by handle: a panel may outlive it.
    mt::Ref<ZR_PausePanelManager> self(this);
    if (mt::Button* confirm = firstButton(TipPanel))
        confirm->clicked.subscribe([self] {
            if (self) self->confirmTip();
        });
    // Without an assigned panel, a direct child is taken by the name that
    // ZR_PausePanelController::reset gives its object. This has to happen before the button is
    // looked up.
    if (!PausePanel) {
        for (mt::Transform* child : transform().children())
            if (child->gameObject().name() == ZR_PausePanelController::PanelName) PausePanel = &child->gameObject();
    }
    if (mt::Button* resume = firstButton(PausePanel))
        resume->clicked.subscribe([self] {
            if (self) self->resumeGame();
        });
    if (TipPanel) TipPanel->setActive(false);
    if (PausePanel) PausePanel->setActive(false);
    // With the default TipDelay of 30 the first reminder is due after 45 s and the following ones
    // 30 s apart.
    if (定时提示) invoke("ShowTip", TipDelay * 1.5f);
}

void ZR_PausePanelManager::confirmTip() {
    if (TipPanel) TipPanel->setActive(false);
    if (PausePanel) {
        // The picture is set before the panel appears; with no pictures listed, the sprite name is
        // empty.
        if (auto* image = PausePanel->getComponent<mt::Image>()) image->sprite = RandomImage();
        // On a panel that carries ZR_PausePanelController this runs its onEnable, which stops game
        // time and locks the button.
        PausePanel->setActive(true);
    }
    ShowOV();
}

void ZR_PausePanelManager::resumeGame() {
    // The 0.1 s is game time, so it starts to pass only when the scale is set back below.
    if (CallbackObject) invoke("CallBack", 0.1f);
    if (PausePanel) PausePanel->setActive(false);
    // Comes after the panel is hidden, because the controller's onDisable sets the scale it had
    // saved itself; m_TimeScale is the value that stands.
    mt::Time::setTimeScale(m_TimeScale);
}

// ---- tips

bool ZR_PausePanelManager::callbackPending() {
    // A stored name whose object is gone means the receiver was destroyed while it waited.
    if (preCallbackObjectName && !CallbackObject) clearCallback();
    return preCallbackObjectName.has_value();
}

void ZR_PausePanelManager::clearCallback() {
    CallbackObject = nullptr;
    MethodName.clear();
    CallBackValue.clear();
    preCallbackObjectName.reset();
}

void ZR_PausePanelManager::ShowTip() {
    m_TimeScale = mt::Time::timeScale();
    if (!callbackPending() && TipPanel) {
        if (TipPanelText) TipPanelText->text = 健康提示;
        TipPanel->setActive(true);
    }
    // Scheduled even when the tip was held back, so a waiting callback skips reminders without
    // ending the series.
    invoke("ShowTip", static_cast<float>(TipDelay));
}

void ZR_PausePanelManager::ShowTip(const std::string& info) {
    m_TimeScale = mt::Time::timeScale();
    // Asked before the log line, because the check may drop a dead callback and with it the name
    // that is logged.
    const bool pending = callbackPending();
    mt::Log::line(preCallbackObjectName.value_or(""));
    if (pending || !TipPanel) return;
    if (TipPanelText) TipPanelText->text = info;
    TipPanel->setActive(true);
}

void ZR_PausePanelManager::ShowTip(const std::string& info, int Delay) {
    m_TimeScale = mt::Time::timeScale();
    if (mt::Button* b = firstButton(TipPanel)) startRoutine(TipBtnDelay(Delay, b));
    const bool pending = callbackPending();
    mt::Log::line(preCallbackObjectName.value_or(""));
    if (pending || !TipPanel) return;
    if (TipPanelText) TipPanelText->text = info;
    TipPanel->setActive(true);
}

// Unlike the other forms, this one is not held back by a waiting callback: the new callback takes
// its place and the earlier one is not sent.
void ZR_PausePanelManager::ShowTip(mt::GameObject& _object, const std::string& _method, const std::string& _value,
                                   const std::string& info) {
    const std::string name = _object.name();
    mt::Log::line(name + "(" + name + ZR_TYPE + ")的 " + _method + " 方法调用了弹窗.\n值为：" + _value +
                  " ,提示信息为： " + info);
    // The earlier waiting object gets its own name back, or the host could never reach it again.
    if (callbackPending() && CallbackObject.get() != &_object) CallbackObject->setName(*preCallbackObjectName);
    preCallbackObjectName = name;
    CallbackObject = &_object;
    // An object called "Shop" waits as "Shop_QOZR", while preCallbackObjectName keeps "Shop" to
    // give back later.
    _object.setName(name + ZR_TYPE);
    MethodName = _method;
    CallBackValue = _value;
    if (TipPanelText) TipPanelText->text = info;
    if (TipPanel) TipPanel->setActive(true);
}

void ZR_PausePanelManager::CallBack() {
    mt::Time::setTimeScale(m_TimeScale);
    mt::Log::line("CallBack");
    if (!CallbackObject) {
        // Its object is gone: nobody can receive it, and it must not hold back every later tip.
        clearCallback();
        return;
    }
    // The receiver is found by its marked name, for example "Shop_QOZR", so its own name may be
    // given back only after the search.
    const std::string marked = preCallbackObjectName.value_or("") + ZR_TYPE;
    if (mt::GameObject* target = world().find(marked)) target->sendMessage(MethodName, mt::Value(CallBackValue));
    // Tested again because the method just called may have destroyed the object. If it cleared the
    // stored name, the object keeps the name it has.
    if (CallbackObject) CallbackObject->setName(preCallbackObjectName.value_or(CallbackObject->name()));
    clearCallback();
}

std::string ZR_PausePanelManager::RandomImage() const {
    if (宣传图.empty()) return "";
    static std::mt19937 random{std::random_device{}()};
    // Both ends are included, so three pictures give 0 to 2. The check for an empty list above
    // keeps size() - 1 from wrapping around.
    std::uniform_int_distribution<std::size_t> pick(0, 宣传图.size() - 1);
    return 宣传图[pick(random)];
}

void ZR_PausePanelManager::ShowOV() {
    ShowAD("ShowOPPO");
    ShowAD("ShowVIVO");
}

void ZR_PausePanelManager::ShowAD(const std::string& ADName) { mt::Host::call(ADName); }

mt::Routine ZR_PausePanelManager::TipBtnDelay(int DelayTime, mt::Ref<mt::Button> btn) {
    mt::Text* text = btn ? btn->getComponentInChildren<mt::Text>(true) : nullptr;
    const std::string label = text ? text->text : "";
    if (btn) btn->interactable = false;
    // A label "好的" with a delay of 3 reads "好的(3)", "好的(2)", "好的(1)", one real second each, and
    // then "好的" again. With 0 or less the loop is skipped and the button is unlocked at once.
    for (int i = DelayTime; i >= 1; --i) {
        if (text) text->text = label + "(" + std::to_string(i) + ")";
        co_await mt::realSeconds(1);
        // The button may be gone by now.
        if (!btn) co_return;
    }
    if (text) text->text = label;
    if (btn) btn->interactable = true;
}

// ---- pause panel

void ZR_PausePanelController::reset() {
    if (gameObject().name() != PanelName) gameObject().setName(PanelName);
}

mt::Button* ZR_PausePanelController::firstButton() const {
    // Goes through the children in order and searches below each, so the first child that holds a
    // button decides.
    for (mt::Transform* child : transform().children())
        if (auto* b = child->gameObject().getComponentInChildren<mt::Button>(true)) return b;
    return nullptr;
}

void ZR_PausePanelController::onEnable() {
    // Must be read before the scale is set to 0, or hiding the panel would leave the game frozen.
    PauseTimeScale = mt::Time::timeScale();
    mt::Time::setTimeScale(0);
    if (mt::Button* b = firstButton()) b->interactable = false;
    startRoutine(ButtonCanClick(2));
}

void ZR_PausePanelController::onDisable() { mt::Time::setTimeScale(PauseTimeScale); }

mt::Routine ZR_PausePanelController::ButtonCanClick(float time) {
    // Counts real time, since onEnable has just stopped game time. The button is looked up afresh
    // afterwards rather than held across the wait.
    co_await mt::realSeconds(time);
    if (mt::Button* b = firstButton()) b->interactable = true;
}

// ---- timed confirm panel

void TipTimer::start() {
    const auto& children = transform().children();
    // The first child is the panel, whatever the field held before; without children there is none
    // and only the button is driven.
    TipPanel = children.empty() ? nullptr : &children.front()->gameObject();
    Confirm_Text = Confirm_btn ? Confirm_btn->getComponentInChildren<mt::Text>(true) : nullptr;
    if (TipPanel) TipPanel->setActive(false);
    if (Confirm_btn)
        Confirm_btn->clicked.subscribe([self = mt::Ref<TipTimer>(this)] {
            if (self) self->confirm();
        });
    invoke("ShowTip", 60);
}

void TipTimer::ShowTip() {
    if (TipPanel) TipPanel->setActive(true);
    if (Confirm_btn) Confirm_btn->interactable = false;
    startRoutine(Countdown());
    // Counted from when the panel is shown, not from the confirmation: the reminders fall at 60,
    // 108 and 156 s of game time.
    invoke("ShowTip", 48);
}

mt::Routine TipTimer::Countdown() {
    for (int i = 3; i >= 1; --i) {
        if (Confirm_Text) Confirm_Text->text = std::to_string(i);
        // Game time, unlike the countdown in TipBtnDelay, so the button stays locked while the
        // game is held at scale 0.
        co_await mt::gameSeconds(1);
    }
    if (Confirm_Text) Confirm_Text->text = "确认";
    if (Confirm_btn) Confirm_btn->interactable = true;
}

void TipTimer::confirm() {
    // Raised only if some canvas has subscribed; otherwise confirming just closes the reminder.
    if (!ZR_CanvasEvents::ShowPausePanel.empty()) ZR_CanvasEvents::ShowPausePanel.raise("继续游戏");
    if (TipPanel) TipPanel->setActive(false);
}
