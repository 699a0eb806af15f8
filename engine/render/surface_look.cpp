/*
 * Gives pictures to plain mesh renderers by rule, then keeps some of them moving. The first
 * update() runs dress() once, which sets each matching renderer's own material and notes those
 * with a flow in flowing_. Every update() then shifts the texture offsets of the noted renderers
 * that still exist.
 */
#include "engine/render/surface_look.h"

#include <map>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/enabled_components.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/resource_store.h"

namespace mt {

void SurfaceLook::update() {
    if (!dressed_) {
        // Set even when there is no renderer or it is headless, so the check is not repeated in
        // later frames.
        dressed_ = true;
        auto* renderer = world().service<Renderer>();
        if (renderer && !renderer->headless()) dress();
    }
    const float dt = Time::deltaTime();
    for (Flowing& f : flowing_)
        if (f.renderer) {
            Vec2& o = f.renderer->material.offset;
            // Wrapping at one whole picture does not show and keeps the offset small, so it loses
            // no precision over a long run.
            o = Vec2(repeat(o.x + f.flow.x * dt, 1), repeat(o.y + f.flow.y * dt, 1));
        }
}

int SurfaceLook::dress() {
    ResourceStore* store = Resources::store();
    if (!store || !store->hasLoader(Texture::kResourceType)) return 0;
    std::map<std::string, std::shared_ptr<Texture>> pictures;
    auto picture = [&](const std::string& name) -> std::shared_ptr<Texture> {
        auto it = pictures.find(name);
        if (it != pictures.end()) return it->second;
        std::string error;
        auto t = std::static_pointer_cast<Texture>(store->load(Texture::kResourceType, name, error));
        if (!t) Log::line(error);
        // A failed load is stored as null too, so its error is logged once per dress() and not for
        // each object.
        return pictures[name] = t;
    };
    int count = 0;
    forEachEnabled<MeshRenderer>(world(), [&](MeshRenderer& r) {
        // Renderers with a shared material, a mesh of their own or a model keep their look.
        if (r.sharedMaterial || r.hasOwnMesh() || !r.model.empty()) return;
        const GameObject& o = r.gameObject();
        const Transform* parent = r.transform().parent();
        // The first matching rule decides, so narrow rules belong before broad ones. If its
        // picture fails to load, later rules are not tried.
        for (const Rule& rule : rules) {
            if (!rule.tag.empty() && rule.tag != o.tag()) continue;
            // A name matches the object or, for an unnamed part, its parent ("Water/Surface").
            if (!rule.name.empty() && rule.name != o.name() && !(parent && rule.name == parent->gameObject().name()))
                continue;
            auto t = picture(rule.texture);
            if (!t) return;
            const auto& mesh = r.mesh();
            if (!mesh) return;
            const Vec3 size = mesh->bounds().size() * r.transform().lossyScale();
            // The size is made positive for mirrored scales and kept from 0, as both values can be
            // divisors.
            const float across = std::max(std::abs(size.x), 0.01f), along = std::max(std::abs(size.z), 0.01f);
            r.material.texture = Res<Texture>{rule.texture, t};
            r.material.color = rule.tint;
            // An object 8 wide and 20 long gets (2, 5) with a tile of 4, and (1, 2.5) with a tile
            // of 0.
            r.material.tiling = rule.tile > 0 ? Vec2(across / rule.tile, along / rule.tile) : Vec2(1, along / across);
            if (rule.flow != Vec2(0, 0)) flowing_.push_back({Ref<MeshRenderer>(&r), rule.flow});
            ++count;
            return;
        }
    });
    return count;
}

}  // namespace mt
