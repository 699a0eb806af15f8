// A text resource, resources/<name>.txt.
#pragma once

#include <string>

namespace mt {

struct TextAsset {
    static constexpr const char* kResourceType = "TextAsset";
    std::string text;
};

}  // namespace mt
