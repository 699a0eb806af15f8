/*
 * Builds the course's objects in two separate steps: object() makes an empty, tagged child at a
 * local pose, and the other methods then add a mesh or a collider to it. What is seen and what is
 * touched are thus chosen apart, and a shape without a collider is only scenery. slab() joins the
 * two for plain ground. Parts keeps no state but the friction it was made with, so its calls
 * depend only on their arguments.
 */
#include "game/level_track_parts.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"

namespace track {

// Tags are compared exactly, so a different case or an empty tag falls through to the grey at the
// end.
mt::Color surfaceColor(const std::string& tag) {
    if (tag == "street") return {0.29f, 0.29f, 0.32f};
    if (tag == "sand") return {0.74f, 0.61f, 0.38f};
    if (tag == "grass") return {0.36f, 0.6f, 0.27f};
    if (tag == "bri") return {0.56f, 0.38f, 0.22f};
    if (tag == "lava") return {1.0f, 0.36f, 0.05f};
    if (tag == "water") return {0.15f, 0.42f, 0.6f};
    if (tag == "mud") return {0.36f, 0.25f, 0.14f};
    return {0.62f, 0.62f, 0.6f};
}

// Clamping keeps a lightened channel within range, and alpha passes unchanged: lava at 1.2 keeps
// red at 1 while green goes from 0.36 to 0.432.
mt::Color shade(const mt::Color& c, float f) {
    return {mt::clamp01(c.r * f), mt::clamp01(c.g * f), mt::clamp01(c.b * f), c.a};
}

namespace {

mt::MeshRenderer& renderer(mt::GameObject& o, const mt::Color& color) {
    auto* r = o.addComponent<mt::MeshRenderer>();
    r->material.color = color;
    return *r;
}

}  // namespace

mt::GameObject& Parts::object(mt::Transform& parent, const std::string& name, const mt::Vec3& position,
                              const mt::Quat& rotation, const std::string& tag) const {
    mt::GameObject* o = parent.world().createObject(name, &parent);
    o->setTag(tag);
    // The layer is copied from the parent as it stands now, so a parent that needs a special layer
    // for its children must get it before they are made.
    o->setLayer(parent.gameObject().layer());
    o->transform().setLocalPosition(position);
    o->transform().setLocalRotation(rotation);
    return *o;
}

void Parts::box(mt::GameObject& o, const mt::Vec3& size, const mt::Color& color) const {
    auto& r = renderer(o, color);
    r.shape.kind = "box";
    r.shape.size = size;
}

void Parts::cylinder(mt::GameObject& o, float radius, float height, const mt::Color& color, int segments) const {
    auto& r = renderer(o, color);
    r.shape.kind = "cylinder";
    r.shape.radius = radius;
    r.shape.height = height;
    r.shape.segments = segments;
}

void Parts::sphere(mt::GameObject& o, float radius, const mt::Color& color, int segments) const {
    auto& r = renderer(o, color);
    r.shape.kind = "sphere";
    r.shape.radius = radius;
    r.shape.segments = segments;
}

void Parts::wedge(mt::GameObject& o, const mt::Vec3& size, const mt::Color& color) const {
    auto& r = renderer(o, color);
    r.shape.kind = "wedge";
    r.shape.size = size;
}

void Parts::solidBox(mt::GameObject& o, const mt::Vec3& size, const mt::Vec3& center) const {
    auto* c = o.addComponent<mt::BoxCollider>();
    c->size = size;
    c->center = center;
    c->sharedMaterial.name = "Ground";
    // Both coefficients get the same value, so a resting and a sliding contact grip alike.
    c->sharedMaterial.dynamicFriction = friction_;
    c->sharedMaterial.staticFriction = friction_;
}

// Sets no surface material, since a trigger reports an overlap and does not push back.
void Parts::triggerBox(mt::GameObject& o, const mt::Vec3& size, const mt::Vec3& center) const {
    auto* c = o.addComponent<mt::BoxCollider>();
    c->size = size;
    c->center = center;
    c->isTrigger = true;
}

void Parts::solidLog(mt::GameObject& o, float radius, float length) const {
    auto* c = o.addComponent<mt::CapsuleCollider>();
    c->radius = radius;
    c->height = length;
    c->direction = 1;  // along the object's y, like the cylinder drawn on it
}

// The collider keeps its default material here; friction_ is applied by solidBox alone.
void Parts::solidSphere(mt::GameObject& o, float radius) const {
    auto* c = o.addComponent<mt::SphereCollider>();
    c->radius = radius;
}

// The mesh and the collider share one size, so the visible edge is the one that is hit. The
// position is the box's centre: ground 0.6 thick with its top at 0 needs a centre at y -0.3.
mt::GameObject& Parts::slab(mt::Transform& parent, const std::string& name, const mt::Vec3& center,
                            const mt::Vec3& size, const std::string& tag, const mt::Color& color) const {
    mt::GameObject& o = object(parent, name, center, mt::identityQuat(), tag);
    box(o, size, color);
    solidBox(o, size);
    return o;
}

}  // namespace track
