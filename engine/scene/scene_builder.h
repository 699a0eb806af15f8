// Builds the objects of a SceneDesc in a world. Either all of them are made, or none remain.
#pragma once

#include <optional>
#include <vector>

#include "engine/scene/load_error.h"
#include "engine/scene/scene_desc.h"

namespace mt {

class GameObject;
class ResourceStore;
class Transform;
class World;

class SceneBuilder {
public:
    SceneBuilder(World& world, ResourceStore* resources) : world_(world), resources_(resources) {}

    // Creates the objects under `parent` (roots of the world when null) and sets their fields.
    // Call it between World::beginCreation() and endCreation(): the creation calls wait for the
    // caller. On failure everything made is destroyed again, before any of it was created.
    std::optional<LoadError> create(const SceneDesc& desc, Transform* parent, std::vector<GameObject*>* roots = nullptr);

private:
    World& world_;
    ResourceStore* resources_;
};

}  // namespace mt
