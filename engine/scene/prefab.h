// A prefab resource, resources/<name>.json: one object hierarchy, parsed and checked once and
// built again for every instance (see instantiate.h).
#pragma once

#include <string>

#include "engine/scene/scene_desc.h"

namespace mt {

struct Prefab {
    static constexpr const char* kResourceType = "Prefab";
    std::string name;
    SceneDesc desc;
};

}  // namespace mt
