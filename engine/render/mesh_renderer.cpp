#include "engine/render/mesh_renderer.h"

namespace mt {

const std::shared_ptr<Mesh>& MeshRenderer::mesh() {
    if (own_) return own_;
    if (!(shape == builtFrom_) || (!built_ && !shape.kind.empty())) {
        builtFrom_ = shape;
        built_ = buildShapeMesh(shape);
    }
    return built_;
}

void MeshRenderer::setMesh(std::shared_ptr<Mesh> m) { own_ = std::move(m); }

}  // namespace mt
