// The preference store's open path: whatever bytes the file holds, the store opens it, moves it
// aside as damaged, or keeps the run's preferences in memory, and then reads and writes as usual.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/prefs_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = [] {
        // A memory-backed folder where there is one: the store syncs every commit.
        std::error_code e;
        const auto base = std::filesystem::is_directory("/dev/shm", e) ? std::filesystem::path("/dev/shm")
                                                                        : std::filesystem::temp_directory_path();
        auto d = base / ("mototrial-prefs-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const auto file = dir / "prefs.db";
    std::error_code ec;
    for (const char* suffix : {"", "-journal", ".corrupt", ".corrupt-journal"}) {
        std::filesystem::path p = file;
        p += suffix;
        std::filesystem::remove(p, ec);
    }
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    mt::World w;
    w.log().setEcho(false);
    {
        mt::PrefsStore store(w, file);
        for (const auto& [key, value] : store.entries()) (void)store.hasKey(key);
        (void)store.getInt("ControlMode");
        (void)store.getString("MusicStatus");
        store.setInt("level2", 1);
        store.setString("MusicStatus", "OFF");
        store.flush();
        // What was written reads back from the file, when the store kept one.
        if (store.persistent()) {
            mt::World again;
            again.log().setEcho(false);
            mt::PrefsStore reopened(again, file);
            if (reopened.persistent() && reopened.getInt("level2") != 1) __builtin_trap();
        }
    }
    return 0;
}
