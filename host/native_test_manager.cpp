/*
 * Runs two kinds of pop-out panel and reports button presses on the first. ShowTestNative()
 * creates the shared panel on demand, awake() registers it in instance, and OpenPanel() then sets
 * the text and starts the slide. PopOutController restarts its animation on each request and
 * changes its label from the end hooks. ADTools reaches the shared panel through ShowTestNative()
 * too.
 */
#include "host/native_test_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/scene/resource_store.h"

mt::Ref<NativeTestManager> NativeTestManager::instance;
std::vector<std::string> ADTools::pressedBtnName;
bool ADTools::_isInited = false;

void NativeTestManager::initNativeTestManager() {
    if (instance) return;
    // The lines after this expect awake() to have set instance by the time the call returns;
    // without a registered panel they do nothing.
    mt::Resources::instantiate("ZRTestCanvas");
    // The canvas's own text, as the resource has it, is what the panel shows without a text.
    if (NativeTestManager* panel = instance.get(); panel && panel->_infoText) panel->_defaultInfo = panel->_infoText->text;
}

void NativeTestManager::ShowTestNative(const std::optional<std::string>& info) {
    initNativeTestManager();
    if (NativeTestManager* panel = instance.get()) panel->OpenPanel(info);
}

void NativeTestManager::awake() {
    if (instance) return;  // a second panel stays, unregistered
    instance = this;
    // The whole canvas survives, not only the panel under it.
    mt::Transform* root = &transform();
    while (root->parent()) root = root->parent();
    root->gameObject().setSurvivesSceneLoads(true);
}

void NativeTestManager::onDestroy() {
    // A second, unregistered panel that goes away must not clear the reference to the live one.
    if (instance == this) instance = nullptr;
}

void NativeTestManager::start() { SetSize(initSize); }

void NativeTestManager::OpenPanel(const std::optional<std::string>& info) {
    // Set before the state is looked at, so a panel that is already open still shows the new text.
    if (_infoText) _infoText->text = info ? *info : _defaultInfo;
    if (PanelInCloseAnimal) {
        // Without the stop, the closing routine would keep resizing the panel against the new
        // opening.
        stopAnimations();
        startOpening();
    } else if (!_openPanel && !PanelInOpenAnimal) {
        // An opening under way runs on: a second one would fight it for the size.
        startOpening();
    }
}

void NativeTestManager::ClosePanel() {
    // _openPanel is still false during an opening, so the flag has to be tested first or the close
    // would be ignored.
    if (PanelInOpenAnimal) {
        stopAnimations();
        startClosing();
    } else if (_openPanel && !PanelInCloseAnimal) {
        startClosing();
    }
}

void PopOutController::start() {
    _rect = getComponent<mt::RectTransform>();
    if (_rect) initSize = _rect->width();
    SetSize(initSize);
    setLabel(_closeStr);
}

void PopOutController::OpenPanel(const std::optional<std::string>&) {
    // Unconditional, so a panel that is already open plays its opening again.
    stopAnimations();
    startOpening();
}

void PopOutController::ClosePanel() {
    stopAnimations();
    startClosing();
}

void PopOutController::openingEnded() { setLabel(_openStr); }
void PopOutController::closingEnded() { setLabel(_closeStr); }

void PopOutController::setLabel(const std::string& s) {
    if (Btn_text) Btn_text->text = s;
}

void ADTools::InitTools() {
    pressedBtnName.clear();
    _isInited = true;
}

void ADTools::PressButton(const std::string& _name) {
    if (!_isInited) InitTools();
    if (std::find(pressedBtnName.begin(), pressedBtnName.end(), _name) == pressedBtnName.end())
        NativeTestManager::ShowTestNative("按下了按钮：" + _name);
}

void ADTools::PressButtonFinish(const std::string& _name) {
    if (!_isInited) InitTools();
    if (auto it = std::find(pressedBtnName.begin(), pressedBtnName.end(), _name); it != pressedBtnName.end())
        pressedBtnName.erase(it);
}
