/*
 * Three widgets follow one pattern: when enabled, each sends the host its object's name, the name
 * of its own setter and TestValue, so that the host can answer through that setter. The answer
 * "-1" hides the object. The policy and more-games widgets also make a host call without arguments
 * when pressed, while the e-mail widget puts any other answer into its address line. The reset
 * steps set the object names that onEnable later sends.
 */
#include "shell/link_widgets.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/host_service.h"
#include "engine/ui/button.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#ifndef MT_MAIL_DOMAIN
// A build may define its own domain, as a quoted string without the at sign, which
// mailDomainSuffix adds.
#define MT_MAIL_DOMAIN "qq.com"
#endif

std::string mailDomainSuffix() { return std::string("@") + MT_MAIL_DOMAIN; }

namespace {

// The host answers to the widget's object by its name: the set-up step makes sure it has it.
void enforceName(mt::GameObject& o, const char* name, const char* renameLine) {
    // Returning early keeps the rename line out of the log unless the name really changes.
    if (o.name() == name) return;
    mt::Log::line(renameLine);
    o.setName(name);
}

void setCaption(mt::Component& c, const char* caption, const char* captionLine) {
    // A widget without a text component is left as it is, and no caption line is logged.
    if (auto* text = c.getComponentInChildren<mt::Text>(true)) {
        mt::Log::line(captionLine);
        text->text = caption;
    }
}

bool callWithThree(const std::string& ADName, const std::string& a, const std::string& b, const std::string& c) {
    return mt::Host::call(ADName, a, b, c);
}

void hideOnMinusOne(mt::GameObject& o, const std::string& value) {
    // Only the exact text "-1" hides the object; other answers leave it alone. Nothing here shows
    // it again, so a later answer does not undo the hiding.
    if (value != "-1") return;
    mt::Log::line("隐藏" + o.name());
    o.setActive(false);
}

}  // namespace

// ---------------------------------------------------------------- privacy policy

void PolicyManager::reset() {
    mt::Log::line("隐私政策检测器已就绪");
    enforceName(gameObject(), "ZR_PolicyManager", "隐私政策管理器名字已重置");
    setCaption(*this, "隐私政策", "隐私政策按钮文案已重置为“隐私政策”");
}

// The question is repeated each time the widget is enabled. The string "setPolicy" has to match
// the name of the setter below, since the host gets it as plain text.
void PolicyManager::onEnable() { SetPolicy(gameObject().name(), "setPolicy", TestValue); }

// Acts on the press itself, without waiting for the release.
void PolicyManager::onPointerDown(const mt::PointerEventData&) { Policy(); }

void PolicyManager::Policy() { ShowAD("Policy"); }

void PolicyManager::SetPolicy(const std::string& PolicyManagerName, const std::string& SetMethod,
                              const std::string& testValue) {
    ShowAD("SetPolicy", PolicyManagerName, SetMethod, testValue);
}

void PolicyManager::setPolicy(std::string value) { hideOnMinusOne(gameObject(), value); }

void PolicyManager::ShowAD(const std::string& ADName, const std::string& GameObjectName, const std::string& Method,
                           const std::string& Value) {
    if (!callWithThree(ADName, GameObjectName, Method, Value))
        mt::Log::line("接口：" + ADName + "(String GameObjectName,String Method,String CallbackValue)没有实现");
}

void PolicyManager::ShowAD(const std::string& ADName) {
    if (!mt::Host::call(ADName)) mt::Log::line("接口：" + ADName + "()没有实现");
}

// ---------------------------------------------------------------- customer-service e-mail

std::string EmailManager::addressLine(const std::string& number) { return "客服邮箱：" + number + mailDomainSuffix(); }

void EmailManager::reset() {
    mt::Log::line("邮箱检测器已就绪");
    enforceName(gameObject(), "ZR_EmailManager", "邮箱管理器名字已重置");
    // Five units from the parent's top-left corner; the text overflows the empty box.
    mt::RectTransform* rect = getComponent<mt::RectTransform>();
    // The insets below need a RectTransform, so one is added if the object has none.
    if (!rect) rect = gameObject().addComponent<mt::RectTransform>();
    rect->setInsetAndSizeFromParentEdge(mt::RectTransform::Edge::Left, 5, 0);
    rect->setInsetAndSizeFromParentEdge(mt::RectTransform::Edge::Top, 5, 0);
    // A text that is already assigned keeps its styling and content; only the name and position
    // are set again on a repeated reset.
    if (EmailNum) return;
    mt::Text* text = getComponentInChildren<mt::Text>(true);
    if (!text) return;
    EmailNum = text;
    text->color = mt::Color(0.5f, 0.5f, 0.5f, 1);
    // Shows an address built from TestValue until the host answers with another value.
    text->text = addressLine(TestValue);
    text->fontStyle = mt::Text::FontStyle::Bold;
    text->alignment = mt::Text::Anchor::UpperLeft;
    text->horizontalOverflow = mt::Text::HorizontalOverflow::Overflow;
    text->verticalOverflow = mt::Text::VerticalOverflow::Overflow;
    text->fontSize = 20;
    // An outline that is already present keeps its own colour and distance.
    if (!text->getComponent<mt::Outline>()) {
        auto* outline = text->gameObject().addComponent<mt::Outline>();
        outline->effectColor = mt::Color(1, 1, 1, 1);
        outline->effectDistance = mt::Vec2(2, 2);
    }
}

void EmailManager::onEnable() {
    // Sends TestValue along with the question, as the other two widgets do, with "setEmail" as the
    // method to answer.
    SetEmail(gameObject().name(), "setEmail", TestValue);
    // The line is not a button, whatever sits on its object.
    if (auto* button = getComponent<mt::Button>()) button->setEnabled(false);
}

void EmailManager::SetEmail(const std::string& EmailManagerName, const std::string& SetMethod,
                            const std::string& testValue) {
    ShowAD("SetEmail", EmailManagerName, SetMethod, testValue);
}

void EmailManager::setEmail(std::string value) {
    // Returns before the text is written, so "-1" never appears as an address.
    if (value == "-1") {
        hideOnMinusOne(gameObject(), value);
        return;
    }
    // The value is only the part before the at sign; addressLine adds the label and the domain.
    // Without an assigned text the answer is dropped.
    if (EmailNum) EmailNum->text = addressLine(value);
}

// Its failure line names no arguments, unlike the two buttons'.
void EmailManager::ShowAD(const std::string& ADName, const std::string& GameObjectName, const std::string& Method,
                          const std::string& Value) {
    if (!callWithThree(ADName, GameObjectName, Method, Value)) mt::Log::line("接口：" + ADName + "()没有实现");
}

// ---------------------------------------------------------------- more games

void MoreGameManager::reset() {
    mt::Log::line("更多精彩检测器已就绪");
    enforceName(gameObject(), "ZR_MoreGameManager", "更多精彩管理器名字已重置");
    setCaption(*this, "更多精彩", "更多精彩按钮文案已重置为“更多精彩”");
}

// As with the policy widget, the method name sent here must stay equal to the setter's name.
void MoreGameManager::onEnable() { SetMoreGame(gameObject().name(), "setMoreGame", TestValue); }

void MoreGameManager::onPointerDown(const mt::PointerEventData&) { MoreGame(); }

void MoreGameManager::MoreGame() { ShowAD("MoreGame"); }

void MoreGameManager::SetMoreGame(const std::string& MoreGameManagerName, const std::string& SetMethod,
                                  const std::string& testValue) {
    ShowAD("SetMoreGame", MoreGameManagerName, SetMethod, testValue);
}

void MoreGameManager::setMoreGame(std::string value) { hideOnMinusOne(gameObject(), value); }

void MoreGameManager::ShowAD(const std::string& ADName, const std::string& GameObjectName,
                             const std::string& Method, const std::string& Value) {
    // Both overloads forward to PolicyManager, so the two buttons log failures in the same
    // wording, and a change there affects this widget too.
    PolicyManager::ShowAD(ADName, GameObjectName, Method, Value);
}

void MoreGameManager::ShowAD(const std::string& ADName) { PolicyManager::ShowAD(ADName); }
