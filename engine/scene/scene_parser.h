// Turns scene and prefab files into a SceneDesc: objects, prefab instances expanded with their
// overrides, every field checked against the registry and every reference resolved. It reads
// files and the registry only, never a world, so background loading runs it on a worker thread
// (component types must be registered before that).
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "engine/scene/content_files.h"
#include "engine/scene/layer_table.h"
#include "engine/scene/load_error.h"
#include "engine/scene/scene_desc.h"

namespace mt {

class SceneParser {
public:
    SceneParser(ContentFiles files, LayerTable layers) : files_(std::move(files)), layers_(std::move(layers)) {}

    // Receives the fraction of the work done, 0 … 1, as the parse goes (read from another thread).
    void setProgress(std::atomic<float>* progress) { progress_ = progress; }

    // A scene file below the content folder, "scenes/level1.json".
    std::optional<LoadError> parseSceneFile(const std::string& file, SceneDesc& out) const;
    // A scene's text; `file` names it in messages.
    std::optional<LoadError> parseScene(const std::string& file, const std::string& text, SceneDesc& out) const;
    // The prefab resources/<name>.json, which holds exactly one root object.
    std::optional<LoadError> parsePrefab(const std::string& name, SceneDesc& out) const;

private:
    ContentFiles files_;
    LayerTable layers_;
    std::atomic<float>* progress_ = nullptr;
};

// Parses JSON text; a syntax error names the file, line and column.
std::optional<LoadError> parseJsonText(const std::string& file, const std::string& text, Json& out);

// Where the prefab of a name lives, below the content folder.
std::string prefabFile(const std::string& name);

}  // namespace mt
