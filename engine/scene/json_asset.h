// A JSON data asset, resources/<name>.json.
#pragma once

#include "engine/scene/scene_desc.h"

namespace mt {

struct JsonAsset {
    static constexpr const char* kResourceType = "JsonAsset";
    Json data;
};

}  // namespace mt
