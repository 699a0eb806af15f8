// Draws a mesh with a material: a model by resource name (a glTF file below content/resources),
// a built-in shape described by `shape`, or a mesh set from code (a dynamic mesh rebuilt from
// arrays, such as the skid marks).
//
// A model is read the first time it is drawn, through the world's resource store, so runs
// without a window never read one; when it cannot be read (one log line), the shape stands in.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shape.h"

namespace mt {

class MeshRenderer : public Component {
public:
    Shape shape;
    // "bike/wheel": content/resources/bike/wheel.gltf. Drawn in place of the shape.
    std::string model;
    Material material;
    // When set, drawn instead of `material`; lets several renderers share one material.
    std::shared_ptr<Material> sharedMaterial;
    // Opaque lit meshes block the sun for the meshes behind them.
    bool castShadows = true;

    // The mesh set from code, or else the shape's mesh (rebuilt whenever the shape changes);
    // null when there is neither.
    const std::shared_ptr<Mesh>& mesh();
    // What the renderer draws, and a scale to apply to it before the object's transform: the
    // model or the mesh from code as they are (scale 1); a box, wedge, plane, cylinder or sphere
    // as one unit-size mesh shared by every renderer of that kind, scaled to the shape's size, so
    // that a level's many props of one kind share their triangles and are drawn together.
    const std::shared_ptr<Mesh>& drawMesh(Vec3& scale);
    // A mesh from code replaces the shape; null returns to the shape.
    void setMesh(std::shared_ptr<Mesh> m);
    bool hasOwnMesh() const { return own_ != nullptr; }

    const Material& activeMaterial() const { return sharedMaterial ? *sharedMaterial : material; }
    Material& activeMaterial() { return sharedMaterial ? *sharedMaterial : material; }

private:
    std::shared_ptr<Mesh> own_;
    std::shared_ptr<Mesh> modelMesh_;
    std::string modelFrom_;
    bool modelTried_ = false;
    std::shared_ptr<Mesh> built_;
    Shape builtFrom_;
    std::shared_ptr<Mesh> unit_;
    Shape unitFrom_;
    Vec3 unitScale_{1};
};

}  // namespace mt
