// Scene and prefab files as the loader sees them: any text must end in a loaded description or
// one error, never in a crash, a hang or a sanitizer report. Prefab instances resolve against the
// game's own content, so the real prefabs are parsed with whatever overrides the input asks for.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/all_types.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        mt::registerAllTypes();
        return true;
    }();
    (void)registered;
    const std::string text(reinterpret_cast<const char*>(data), size);
    mt::SceneParser parser(mt::ContentFiles(std::string(MT_SOURCE_DIR) + "/content"), mt::Layers::table());
    mt::SceneDesc desc;
    auto error = parser.parseScene("scenes/fuzz.json", text, desc);
    if (error) (void)error->text();
    return 0;
}
