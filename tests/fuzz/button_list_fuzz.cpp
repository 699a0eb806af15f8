// The button-list asset "btnManager": any file under that name loads into the nine lists or is
// refused with one line, never crashing the level that loads it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/world.h"
#include "engine/scene/resource_store.h"
#include "host/ad_list.h"
#include "host/host_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path root = [] {
        registerHostTypes();
        auto d = std::filesystem::temp_directory_path() / ("mototrial-btn-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d / "resources");
        return d;
    }();
    if (std::FILE* f = std::fopen((root / "resources/btnManager.json").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    mt::World w;
    w.log().setEcho(false);
    mt::CurrentWorld cw(w);
    w.addService<mt::ResourceStore>(root.string());
    auto list = ADList::load("btnManager");
    if (list && list->按钮列表.size() != 9) __builtin_trap();
    return 0;
}
