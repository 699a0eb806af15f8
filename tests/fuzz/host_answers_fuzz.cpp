// Host answers: whatever object, method and value the host sends to a running level, only the
// operations registered as host answers run, anything else is refused with a log line, and
// nothing crashes. Each input is up to eight answers, one a line: object TAB method TAB value;
// an object written as one digit names one of the game's own receivers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/game_app.h"
#include "engine/platform/host_service.h"
#include "engine/scene/scene_manager.h"

namespace {

const char* const kReceivers[] = {"GameManager",     "ZR_RewardManager", "ZR_ADManager",     "LevelSelection",
                                  "ZR_LogOutButton", "ZR_PolicyManager", "ZR_EmailManager",  "ZR_MoreGameManager",
                                  "Bike",            "Canvas"};

mt::GameApp& app() {
    static std::unique_ptr<mt::GameApp> a = [] {
        mt::AppOptions o;
        o.headless = true;
        o.frames = 1;
        o.host = "recording";
        o.prefs = std::filesystem::temp_directory_path() / ("mototrial-host-fuzz-" + std::to_string(getpid()) + ".db");
        auto made = std::make_unique<mt::GameApp>(std::move(o));
        made->world().log().setEcho(false);
        mt::CurrentWorld cw(made->world());
        made->world().service<mt::SceneManager>()->loadNow("level1");
        made->world().frame(1.0f / 60);
        return made;
    }();
    return *a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mt::GameApp& a = app();
    mt::World& w = a.world();
    mt::CurrentWorld cw(w);
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    auto* host = w.service<mt::HostService>();
    for (int n = 0; n < 8 && !rest.empty(); ++n) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        mt::HostCallback cb;
        const std::size_t t1 = line.find('\t');
        cb.object = std::string(line.substr(0, t1));
        if (cb.object.size() == 1 && cb.object[0] >= '0' && cb.object[0] <= '9') cb.object = kReceivers[cb.object[0] - '0'];
        if (t1 != std::string_view::npos) {
            std::string_view after = line.substr(t1 + 1);
            const std::size_t t2 = after.find('\t');
            cb.method = std::string(after.substr(0, t2));
            if (t2 != std::string_view::npos) cb.value = std::string(after.substr(t2 + 1));
        }
        host->inbox().post(std::move(cb));
    }
    w.frame(1.0f / 60);
    // The log would grow without end over millions of inputs.
    w.log().clear();
    return 0;
}
