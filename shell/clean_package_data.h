// The "注销账号" button: a tap asks the host to clear the application's account data. The host
// answers "CleanPackageCallBack" to "ZR_LogOutButton" afterwards; this game keeps no account data
// of its own, so the answer changes nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"

class CleanPackageData : public mt::Component, public mt::PointerClickHandler {
public:
    static constexpr const char* LogOutButton_Name = "ZR_LogOutButton";

    void reset() override;
    void onPointerClick(const mt::PointerEventData& eventData) override;

    void CleanAndroidPackageData();
    void CleanPackageCallBack();
};
