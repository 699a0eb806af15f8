// Reading field values from scene, prefab and data files through the registry's descriptions.
//
// Two passes over the same value: check() validates it against the field's type and rewrites it
// into one form (references become node indices, colours / masks / enums / rotations numbers), with
// no world at hand, so it can run on a worker thread; apply() writes the checked value into a
// live field. The accepted forms are described in content/README.md.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/scene/layer_table.h"
#include "engine/scene/scene_desc.h"

namespace mt {

class GameObject;
class ResourceStore;

// A value that does not fit its field. `path` is the field inside the component or record,
// "setting.wheels[1].radius".
struct FieldError : std::runtime_error {
    FieldError(std::string where, const std::string& what) : std::runtime_error(what), path(std::move(where)) {}
    std::string path;
};

// The objects of one file, for resolving reference paths while checking.
class RefScope {
public:
    virtual ~RefScope() = default;
    // The node a path names ("/Canvas/PausePanel"), or -1.
    virtual int find(std::string_view path) const = 0;
    virtual const NodeDesc& node(int id) const = 0;
    virtual std::string pathOf(int id) const = 0;
};

class FieldReader {
public:
    // Checking: layer names come from `layers`; references resolve in `scope` (none: refused).
    FieldReader(const LayerTable& layers, const RefScope* scope) : layers_(&layers), scope_(scope) {}
    // Applying: node indices map to `objects`; resources load through `resources` (may be null).
    FieldReader(const std::vector<GameObject*>& objects, ResourceStore* resources)
        : objects_(&objects), resources_(resources) {}

    // Both throw FieldError; `path` is extended while descending and names the culprit.
    void check(const TypeDesc& type, Json& value, std::string& path) const;
    void apply(const TypeDesc& type, const Json& value, void* field, std::string& path) const;

private:
    void checkRef(const TypeDesc& type, Json& value, const std::string& path) const;
    void checkBinding(Json& value, const std::string& path) const;

    const LayerTable* layers_ = nullptr;
    const RefScope* scope_ = nullptr;
    const std::vector<GameObject*>* objects_ = nullptr;
    ResourceStore* resources_ = nullptr;
};

// A short rendering of a value for messages.
std::string describeJson(const Json& v);

}  // namespace mt
