#include "engine/render/mesh_renderer.h"

#include "engine/core/log.h"
#include "engine/scene/resource_store.h"

namespace mt {

const std::shared_ptr<Mesh>& MeshRenderer::mesh() {
    if (own_) return own_;
    if (!model.empty()) {
        if (!modelTried_ || modelFrom_ != model) {
            modelTried_ = true;
            modelFrom_ = model;
            modelMesh_.reset();
            ResourceStore* store = Resources::store();
            if (store && store->hasLoader(Mesh::kResourceType)) {
                std::string error;
                modelMesh_ = std::static_pointer_cast<Mesh>(store->load(Mesh::kResourceType, model, error));
                if (!modelMesh_) Log::line(error);
            }
        }
        if (modelMesh_) return modelMesh_;
    }
    if (!(shape == builtFrom_) || (!built_ && !shape.kind.empty())) {
        builtFrom_ = shape;
        built_ = buildShapeMesh(shape);
    }
    return built_;
}

void MeshRenderer::setMesh(std::shared_ptr<Mesh> m) { own_ = std::move(m); }

}  // namespace mt
