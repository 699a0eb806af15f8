// The sensitive-word filter: any word list (the "BadWord" text resource) and any text to check,
// the first NUL byte of the input separating the two. The checks answer without crashing, and a
// text that is one of the list's words is found in it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/scene/resource_store.h"
#include "shell/bad_word_test.h"
#include "shell/shell_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path root = [] {
        registerShellTypes();
        std::error_code e;
        const auto base = std::filesystem::is_directory("/dev/shm", e) ? std::filesystem::path("/dev/shm")
                                                                        : std::filesystem::temp_directory_path();
        auto d = base / ("mototrial-words-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d / "resources");
        return d;
    }();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = in.find('\0');
    const std::string_view list = in.substr(0, cut);
    const std::string text(cut == std::string_view::npos ? std::string_view{} : in.substr(cut + 1));
    if (std::FILE* f = std::fopen((root / "resources/BadWord.txt").c_str(), "wb")) {
        std::fwrite(list.data(), 1, list.size(), f);
        std::fclose(f);
    }
    mt::World w;
    w.log().setEcho(false);
    mt::CurrentWorld cw(w);
    w.addService<mt::ResourceStore>(root.string());
    (void)BadWordTest::HaveBadWord(text);
    (void)BadWordTest::IsBadWord(text);
    for (const std::string& word : BadWordTest::split(std::string(list)))
        if (!BadWordTest::HaveBadWord(word)) __builtin_trap();
    return 0;
}
