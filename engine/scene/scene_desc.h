// The plain description of a scene or prefab file: what a parse produces and what building turns
// into objects. It holds no pointers into a world, so it can be made on a worker thread and kept
// (a prefab resource keeps one and builds it again for every instance).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace mt {

struct TypeInfo;

using Json = nlohmann::ordered_json;

// One field set by a file. References in `value` are already resolved to node indices
// ({"$node": 3}); everything else is in the file's own form, checked against the field's type.
struct FieldAssignment {
    std::string field;  // code name
    Json value;
    std::string file;   // the file that set it, for messages
};

struct ComponentDesc {
    const TypeInfo* type = nullptr;
    int enabled = -1;  // -1: the type's default; 0 / 1 as written
    // Applied in order: a prefab's own values first, then the overrides of its instances.
    std::vector<FieldAssignment> fields;
};

struct NodeDesc {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    int parent = -1;
    std::vector<int> children;
    std::vector<ComponentDesc> components;
};

struct SceneDesc {
    std::string file;              // below the content folder
    std::vector<NodeDesc> nodes;   // a parent always comes before its children
    std::vector<int> roots;        // top-level objects in file order
};

}  // namespace mt
