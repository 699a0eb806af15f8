// Writes objects of a world back into the scene file form: the inverse of loading, so that
// loading what was written gives the same objects and field values.
//
// Everything is written out in full: prefab instances come out as plain objects, and every
// registered field of every registered component is listed. References are written as the
// target's path in the world (and component type).
#pragma once

#include <string>
#include <vector>

#include "engine/scene/layer_table.h"
#include "engine/scene/scene_desc.h"

namespace mt {

class GameObject;
class World;
struct TypeDesc;

class SceneWriter {
public:
    explicit SceneWriter(const LayerTable& layers = LayerTable()) : layers_(layers) {}

    // {"objects": [...]} of these roots and their descendants.
    Json write(const std::vector<GameObject*>& roots) const;
    // The root objects of one scene (by id) in creation order.
    Json writeScene(const World& world, int scene) const;
    Json writeObject(const GameObject& o) const;
    Json writeField(const TypeDesc& type, const void* field) const;

private:
    LayerTable layers_;
};

}  // namespace mt
