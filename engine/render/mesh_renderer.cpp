#include "engine/render/mesh_renderer.h"

#include <cmath>
#include <map>
#include <mutex>
#include <utility>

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

namespace {

// The unit shape of a kind and its segments and the scale that makes `s` of it; false for a shape
// that has none (a capsule, a height field, a size of nothing or of no number).
bool unitShape(const Shape& s, Shape& unit, Vec3& scale) {
    unit = Shape{};
    unit.kind = s.kind;
    if (s.kind == "box" || s.kind == "wedge") {
        scale = s.size;
    } else if (s.kind == "plane") {
        scale = Vec3(s.size.x, 1, s.size.z);
    } else if (s.kind == "cylinder") {
        unit.segments = s.segments;
        unit.radius = 0.5f;
        unit.height = 1;
        scale = Vec3(2 * s.radius, s.height, 2 * s.radius);
    } else if (s.kind == "sphere") {
        unit.segments = s.segments;
        unit.radius = 0.5f;
        scale = Vec3(2 * s.radius);
    } else {
        return false;
    }
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(scale[i]) || scale[i] < 1e-4f || scale[i] > 1e6f) return false;
    return true;
}

// One mesh per unit shape, for as long as some renderer draws it.
std::shared_ptr<Mesh> sharedUnitMesh(const Shape& unit) {
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, std::weak_ptr<Mesh>> meshes;
    const std::lock_guard<std::mutex> hold(lock);
    std::weak_ptr<Mesh>& slot = meshes[{unit.kind, unit.segments}];
    std::shared_ptr<Mesh> m = slot.lock();
    if (!m) slot = m = buildShapeMesh(unit);
    return m;
}

}  // namespace

const std::shared_ptr<Mesh>& MeshRenderer::drawMesh(Vec3& scale) {
    scale = Vec3(1);
    if (own_ || !model.empty()) {
        const std::shared_ptr<Mesh>& m = mesh();
        if (m != built_) return m;  // a model that could not be read falls back to the shape
    }
    if (!(shape == unitFrom_)) {
        unitFrom_ = shape;
        Shape unit;
        unit_.reset();
        if (unitShape(shape, unit, unitScale_)) unit_ = sharedUnitMesh(unit);
    }
    if (unit_) {
        scale = unitScale_;
        return unit_;
    }
    return mesh();
}

void MeshRenderer::setMesh(std::shared_ptr<Mesh> m) { own_ = std::move(m); }

}  // namespace mt
