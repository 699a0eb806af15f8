#include "game/level_track_tunnel.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"

namespace track {

namespace {

constexpr float kWall = 0.8f;  // thickness of the walls and the roof
constexpr mt::Color kTunnelWall{0.46f, 0.45f, 0.43f};
constexpr mt::Color kPortal{0.36f, 0.35f, 0.34f};
constexpr mt::Color kLamp{1.0f, 0.82f, 0.45f};

// The darkening stretch lives in the bike library; the builder reaches it by its registered name
// and fields, as a scene file would, so the game library needs none of its headers.
template <class T>
void setField(mt::Component& c, const char* name, mt::FieldKind kind, const T& value) {
    const mt::FieldDesc* f = c.typeInfo() ? c.typeInfo()->field(name) : nullptr;
    if (f && f->type && f->type->kind == kind) *static_cast<T*>(f->access(&c)) = value;
}

void darkness(mt::GameObject& o, const TrackDark& d) {
    if (!mt::Registry::global().has("AtmoXfade")) return;  // a world without the bike's types
    mt::Component* fade = o.addComponent("AtmoXfade");
    if (!fade) return;
    using K = mt::FieldKind;
    setField(*fade, "sceneLighting", K::Bool, true);
    setField(*fade, "fadeTime", K::Float, d.fadeTime);
    setField(*fade, "skyDark", K::Color, d.skyDark);
    setField(*fade, "lightDark", K::Color, d.lightDark);
    setField(*fade, "minLightIntensity", K::Float, d.minLightIntensity);
    setField(*fade, "useRenderFog", K::Bool, d.useRenderFog);
    setField(*fade, "fogDark", K::Color, d.fogDark);
    setField(*fade, "maxFog", K::Float, d.maxFog);
}

}  // namespace

std::optional<mt::ConfigError> darkFault(const TrackDark& d) {
    if (!(d.fadeTime > 0)) return mt::ConfigError{"dark.fadeTime", "a fade must last longer than 0 seconds"};
    if (!(d.minLightIntensity >= 0)) return mt::ConfigError{"dark.minLightIntensity", "a light cannot be dimmer than 0"};
    if (!(d.maxFog >= 0)) return mt::ConfigError{"dark.maxFog", "fog cannot be thinner than none"};
    return std::nullopt;
}

void tunnelOver(const Parts& parts, mt::GameObject& base, const TrackPiece& p, float width, float thickness) {
    mt::Transform& b = base.transform();
    const float len = p.length, h = p.clearance, top = thickness / 2;  // the road, in the slab's space
    // Walls stand beside the road, never on it; they and the roof are solid.
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * (width / 2 + kWall / 2);
        auto& wall = parts.object(b, "Wall", {x, top + h / 2 - thickness / 2, 0});
        parts.box(wall, {kWall, h + thickness, len}, kTunnelWall);
        parts.solidBox(wall, {kWall, h + thickness, len});
        // Lamps along the wall, a little below the roof: they glow, they do not light.
        for (float s = 4; s < len - 1; s += 8) {
            auto& lamp = parts.object(b, "Lamp", {side * (width / 2 - 0.03f), top + h - 0.6f, s - len / 2});
            parts.box(lamp, {0.06f, 0.18f, 0.9f}, kLamp);
            lamp.getComponent<mt::MeshRenderer>()->material.shading = mt::Shading::UnlitVertexColor;
            lamp.getComponent<mt::MeshRenderer>()->castShadows = false;
        }
    }
    const float outer = width + 2 * kWall;
    auto& roof = parts.object(b, "Roof", {0, top + h + kWall / 2, 0});
    parts.box(roof, {outer, kWall, len}, kTunnelWall);
    parts.solidBox(roof, {outer, kWall, len});
    // The portals: a heavier frame round each mouth.
    for (float end : {-1.0f, 1.0f}) {
        auto& portal = parts.object(b, "Portal", {0, top + h + kWall, end * (len / 2 - 0.3f)});
        parts.box(portal, {outer + 0.8f, 1.2f, 0.6f}, kPortal);
    }
    // Inside: the volume the player rides through, out of the way of every ray cast.
    auto& inside = parts.object(b, "Darkness", {0, top + h / 2, 0});
    inside.setLayer(mt::Physics::kIgnoreRaycastLayer);
    parts.triggerBox(inside, {width, h, len});
    darkness(inside, p.dark);
}

}  // namespace track
