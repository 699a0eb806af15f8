// Meshes from glTF 2.0 files (text .gltf with embedded or neighbouring buffers, or binary .glb),
// read through tinygltf.
//
// Every triangle primitive of every node of the file's scene is merged into one mesh, placed by
// its node's transform. A primitive's material becomes its vertices' colour (the base colour
// factor, times the file's own vertex colours when it has them), so a model with a part per
// material draws in one call with a white material. glTF is right-handed with +z to the front;
// the game's world is left-handed with +z forward, so x is mirrored and the winding turned on
// reading (and the same on writing, in the content tools).
//
// Levels of detail come in the same file (the MSFT_lod extension): a scene node lists coarser
// nodes that stand in for it, each with the largest size on the screen it is made for in its
// extras ("max_pixels", the diameter of the model's bounding sphere in pixels). They become the
// mesh's levels (Mesh::levels); a reader that ignores them draws the full model.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/reflection.h"
#include "engine/render/mesh.h"

namespace mt {

// Null, with the reason in `error` when given, when the file cannot be read or holds no triangles.
std::shared_ptr<Mesh> loadGltfMesh(const std::filesystem::path& file, std::string* error = nullptr);

// "bike/wheel" below `resourceRoot` finds bike/wheel.gltf (or .glb). Names that are absolute or
// climb out of the folder are refused.
std::shared_ptr<Mesh> loadMeshResource(const std::filesystem::path& resourceRoot, std::string_view name,
                                       std::string* error = nullptr);

// Every model of one folder below `resourceRoot`, by resource name: "models" reads
// models/cone.gltf as "models/cone", as loadMeshResource would. A file that cannot be read is
// left out (asking for it later says why); a missing folder gives none. Safe on any thread, so
// models can be read while the window opens.
std::unordered_map<std::string, std::shared_ptr<Mesh>> loadMeshFolder(const std::filesystem::path& resourceRoot,
                                                                      std::string_view folder);

// The loader of "Mesh" resources for a resource store.
Registry::ResourceLoader meshLoader(std::filesystem::path resourceRoot);

}  // namespace mt
