#include "shell/clean_package_data.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/host_service.h"
#include "engine/ui/text.h"

void CleanPackageData::reset() {
    if (gameObject().name() != LogOutButton_Name) gameObject().setName(LogOutButton_Name);
    if (auto* text = getComponentInChildren<mt::Text>(true)) text->text = "注销账号";
}

void CleanPackageData::onPointerClick(const mt::PointerEventData&) { CleanAndroidPackageData(); }

void CleanPackageData::CleanAndroidPackageData() {
    if (mt::Host::call("CleanPackageData")) return;
    // A reminder of the answer the host is expected to send once it has cleared the data.
    mt::Log::line(std::string("CleanPackageData\n如果游戏内有需要因此清理的游戏数据，请回调(\"") + LogOutButton_Name +
                  "\",\"CleanPackageCallBack\",\"\")");
}

void CleanPackageData::CleanPackageCallBack() {}
