// The publisher's link widgets on the game's menus: the privacy-policy button, the customer-
// service e-mail line and the more-games button. Each asks the host, every time its object is
// activated, whether it should be shown (host method, its own object name, the answer method and
// TestValue); the answer "-1" hides it, and the e-mail line shows any other answer as its address.
// A tap on either button hands the page to the host.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer_events.h"

namespace mt {
class Text;
}

// The customer-service mail domain after the at-sign, fixed when the game is built.
std::string mailDomainSuffix();

class PolicyManager : public mt::Component, public mt::PointerDownHandler {
public:
    std::string TestValue = "1";

    void reset() override;
    void onEnable() override;
    void onPointerDown(const mt::PointerEventData& eventData) override;

    void Policy();
    void SetPolicy(const std::string& PolicyManagerName, const std::string& SetMethod, const std::string& testValue);
    void setPolicy(std::string value);
    static void ShowAD(const std::string& ADName, const std::string& GameObjectName, const std::string& Method,
                       const std::string& Value);
    static void ShowAD(const std::string& ADName);
};

class EmailManager : public mt::Component {
public:
    mt::Ref<mt::Text> EmailNum;
    std::string TestValue = "1234567890";

    void reset() override;
    void onEnable() override;

    void SetEmail(const std::string& EmailManagerName, const std::string& SetMethod, const std::string& testValue);
    void setEmail(std::string value);
    // The line as the player reads it: "客服邮箱：" + number + the mail-domain suffix.
    static std::string addressLine(const std::string& number);
    static void ShowAD(const std::string& ADName, const std::string& GameObjectName, const std::string& Method,
                       const std::string& Value);
};

class MoreGameManager : public mt::Component, public mt::PointerDownHandler {
public:
    std::string TestValue = "1";

    void reset() override;
    void onEnable() override;
    void onPointerDown(const mt::PointerEventData& eventData) override;

    void MoreGame();
    void SetMoreGame(const std::string& MoreGameManagerName, const std::string& SetMethod,
                     const std::string& testValue);
    void setMoreGame(std::string value);
    static void ShowAD(const std::string& ADName, const std::string& GameObjectName, const std::string& Method,
                       const std::string& Value);
    static void ShowAD(const std::string& ADName);
};
