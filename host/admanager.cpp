/*
 * Passes three ad placements to the host by method name, logging a line before each call and a
 * second one when the call reports failure. The first component to wake becomes Instance, and its
 * object outlives scene loads.
 */
#include "host/admanager.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/host_service.h"

mt::Ref<Admanager> Admanager::Instance;

namespace {
void placement(const char* before, const std::string& method) {
    mt::Log::line(before);
    if (!mt::Host::call(method)) mt::Log::line("接口 " + method + " 没有被实现");
}
}  // namespace

void Admanager::awake() {
    if (!Instance) {
        Instance = this;
        gameObject().setSurvivesSceneLoads(true);
    } else if (Instance != this) {
        // The whole object goes, including its other components.
        world().destroy(&gameObject());
    }
    mt::Log::line(std::string("广告接口初始化") + (Instance ? "成功" : "失败"));
}

void Admanager::ShowAD() { placement("广告1", "ShowAD"); }
void Admanager::ShowPauseAD() { placement("广告2", "ShowPauseAD"); }
void Admanager::ShowADOnPlay() { placement("ShowADOnPlay", "ShowADOnPlay"); }
