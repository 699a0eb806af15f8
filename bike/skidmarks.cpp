/*
 * Lays tyre marks as strips of linked sections and turns them into a mesh. In a physics step an
 * emitter reads its wheel's ground hit and, while the sideways slip is above the threshold, adds a
 * section that names the one before it; the number it gets back is what it passes in next time.
 * Numbers keep rising while storage wraps, so a section's slot is its number modulo maxMarks.
 * Adding only sets a flag, and the late update rebuilds the mesh once for however many sections
 * came in. The ring is sized in awake, which has to run before a section is added.
 */
#include "bike/skidmarks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace mt {

int Skidmarks::AddSkidMark(const Vec3& pos, const Vec3& normal, float intensity, int lastIndex) {
    // Values above 1 are capped, while a negative one is refused before a slot or a number is used
    // up.
    intensity = std::min(intensity, 1.0f);
    if (intensity < 0) return -1;
    // With 1024 slots, mark number 1030 goes to slot 6 and replaces mark 6.
    markSection& cur = skidmarks[static_cast<std::size_t>(numMarks % maxMarks)];
    cur.pos = pos + normal * groundOffset;
    cur.normal = normal;
    cur.intensity = intensity;
    cur.lastIndex = lastIndex;
    // A strip's first section leaves its edges and tangent as the slot last held them. That does
    // no harm, because it is not drawn until a second section exists, and that one fills them in.
    if (lastIndex != -1) {
        markSection& last = skidmarks[static_cast<std::size_t>(lastIndex % maxMarks)];
        const Vec3 dir = cur.pos - last.pos;
        // The cross product drops the part of the step along the normal and points across the
        // strip. Travel along +z on ground with normal +y gives (-1, 0, 0), so at the default
        // width posl lies 0.1375 towards -x and posr as far towards +x.
        const Vec3 c = glm::cross(dir, normal);
        const float len = glm::length(c);
        // Two sections in one place (a wheel sliding on the spot) give no direction across.
        const Vec3 x = len > 1e-12f ? c / len : Vec3(0);
        const Vec3 half = x * (markWidth * 0.5f);
        cur.posl = cur.pos + half;
        cur.posr = cur.pos - half;
        cur.tangent = Vec4(x, 1);
        if (last.lastIndex == -1) {
            // The strip's first section takes its edges from the second one, so the first quad
            // of every strip has no area and the strip fades in from its second section.
            last.tangent = cur.tangent;
            last.posl = cur.pos + half;
            last.posr = cur.pos - half;
        }
    }
    updated = true;
    // The caller gets the running number, not the slot, so that a later rebuild can tell whether
    // the section it names has been overwritten since.
    return numMarks++;
}

std::optional<ConfigError> Skidmarks::validate() const {
    if (maxMarks < 1) return ConfigError{"maxMarks", "the ring needs room for at least one section"};
    return std::nullopt;
}

void Skidmarks::awake() {
    // The clamp matters because a negative maxMarks cast to size_t would ask for an enormous ring.
    skidmarks.assign(static_cast<std::size_t>(std::max(maxMarks, 1)), markSection{});
    auto* holder = gameObject().getComponent<MeshRenderer>();
    if (!holder) {
        holder = gameObject().addComponent<MeshRenderer>();
        holder->material.shading = Shading::UnlitVertexColor;
        holder->castShadows = false;
    }
    // A renderer that already has a mesh of its own keeps it, and the marks are then written into
    // that one.
    if (!holder->hasOwnMesh()) holder->setMesh(std::make_shared<Mesh>());
    mesh_ = holder->mesh();
    // Room for a full ring, once: rebuilding the mesh while a level runs never reaches the heap.
    const std::size_t quads = skidmarks.size();
    vertices_.resize(4 * quads);
    normals_.resize(4 * quads);
    tangents_.resize(4 * quads);
    colors_.resize(4 * quads);
    uvs_.resize(4 * quads);
    triangles_.resize(6 * quads);
    mesh_->setVertices(vertices_);
    mesh_->setNormals(normals_);
    mesh_->setTangents(tangents_);
    mesh_->setColors(colors_);
    mesh_->setUvs(uvs_);
    mesh_->setTriangles(triangles_);
    mesh_->clear();
}

void Skidmarks::start() {
    Transform& t = transform();
    if (t.position() != Vec3(0)) t.setPosition(Vec3(0));
}

void Skidmarks::lateUpdate() {
    // The emitters are attached once, in the first late update. A wheel created after that gets no
    // emitter from here.
    if (!skidmake) {
        attachEmitters();
        skidmake = true;
    }
    if (!updated) return;
    updated = false;
    rebuildMesh();
}

void Skidmarks::attachEmitters() {
    for (WheelCollider* wheel : world().findObjectsOfType<WheelCollider>()) {
        GameObject& o = wheel->gameObject();
        // An emitter already on the wheel stays, together with its own threshold and settings.
        if (!o.getComponent<WheelSkidmarks>()) o.addComponent<WheelSkidmarks>();
    }
}

void Skidmarks::rebuildMesh() {
    if (!mesh_) return;
    mesh_->clear();
    // Until the ring has filled up, only the first numMarks slots hold sections; the rest are
    // still blank.
    const int slots = std::min(numMarks, maxMarks);
    const int oldest = numMarks - maxMarks;  // sections at or below it have been overwritten
    auto forms = [&](const markSection& s) { return s.lastIndex != -1 && s.lastIndex > oldest; };
    std::size_t n = 0;
    // Quads are counted first so the arrays get their exact size. A section that starts a strip
    // has no predecessor to join and adds none, so n cannot exceed the number of slots and the
    // resizes stay within the room made in awake.
    for (int i = 0; i < slots; ++i) n += forms(skidmarks[static_cast<std::size_t>(i)]) ? 1 : 0;

    vertices_.resize(4 * n);
    normals_.resize(4 * n);
    tangents_.resize(4 * n);
    colors_.resize(4 * n);
    uvs_.resize(4 * n);
    triangles_.resize(6 * n);
    std::size_t k = 0;
    for (int i = 0; i < slots; ++i) {
        const markSection& s = skidmarks[static_cast<std::size_t>(i)];
        if (!forms(s)) continue;
        const markSection& last = skidmarks[static_cast<std::size_t>(s.lastIndex % maxMarks)];
        // Quads share no vertices, since the texture runs from 0 to 1 along each one. The third
        // quad (k = 2) owns vertices 8 to 11 and the triangles 8, 10, 9 and 10, 11, 9.
        const std::size_t v = 4 * k;
        vertices_[v] = last.posl;
        vertices_[v + 1] = last.posr;
        vertices_[v + 2] = s.posl;
        vertices_[v + 3] = s.posr;
        normals_[v] = normals_[v + 1] = last.normal;
        normals_[v + 2] = normals_[v + 3] = s.normal;
        tangents_[v] = tangents_[v + 1] = last.tangent;
        tangents_[v + 2] = tangents_[v + 3] = s.tangent;
        // Intensity travels in the alpha of a black vertex colour, so a mark's strength blends
        // along the quad from one section to the next.
        colors_[v] = colors_[v + 1] = Color(0, 0, 0, last.intensity);
        colors_[v + 2] = colors_[v + 3] = Color(0, 0, 0, s.intensity);
        uvs_[v] = {0, 0};
        uvs_[v + 1] = {1, 0};
        uvs_[v + 2] = {0, 1};
        uvs_[v + 3] = {1, 1};
        const int b = static_cast<int>(v);
        int* tri = &triangles_[6 * k];
        tri[0] = b;
        tri[1] = b + 2;
        tri[2] = b + 1;
        tri[3] = b + 2;
        tri[4] = b + 3;
        tri[5] = b + 1;
        ++k;
    }
    mesh_->setVertices(vertices_);
    mesh_->setNormals(normals_);
    mesh_->setTangents(tangents_);
    mesh_->setTriangles(triangles_);
    mesh_->setColors(colors_);
    mesh_->setUvs(uvs_);
}

void WheelSkidmarks::start() {
    // The velocity is taken from the top of the hierarchy, so that the marks follow the motion of
    // the whole vehicle and not that of the wheel object.
    skidCaller = &transform().root()->gameObject();
    wheel_col = gameObject().getComponent<WheelCollider>();
    skidmarks = world().findObjectOfType<Skidmarks>();
    if (!skidmarks) Log::line("No skidmarks object found. Skidmarks will not be drawn");
    found_ = skidmarks != nullptr;
}

void WheelSkidmarks::fixedUpdate() {
    // found_ records the search made in start; the reference is tested as well because its target
    // may have gone since.
    if (!found_ || !skidmarks || !wheel_col) return;
    WheelHit hit;
    hit.normal = Vec3(0);
    wheel_col->getGroundHit(hit);  // without contact the cleared record reads no slip
    // Stays zero when the root has no rigid body, which puts the mark right at the contact point.
    Vec3 velocity(0);
    if (GameObject* caller = skidCaller.get())
        if (auto* body = caller->getComponent<Rigidbody>()) velocity = body->velocity();
    emit(hit, velocity, Time::deltaTime());
}

// A slip of 0.5 gives an intensity of 0.25, and at 20 m/s with a step of 0.02 s the mark is set
// 0.8 m from the contact along the velocity.
void WheelSkidmarks::emit(const WheelHit& hit, const Vec3& velocity, float dt) {
    if (!skidmarks) return;
    const float s = std::fabs(hit.sidewaysSlip);
    // Forgetting the last mark ends the strip, so the next slide begins a new one and is not
    // joined to this one across the gap. A slip equal to the threshold counts as no slide.
    if (s <= startSlipValue) {
        lastSkidmark = -1;
        return;
    }
    // Two steps' travel ahead of the contact; full intensity from a slide of 2 m/s.
    lastSkidmark = skidmarks->AddSkidMark(hit.point + velocity * 2.0f * dt, hit.normal, s * 0.5f, lastSkidmark);
}

void registerSkidmarkTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::global();
    using S = Skidmarks;
    // The ring and the mesh buffers are not registered below, only the settings, the counter and
    // the two flags.
    r.record<S::markSection>("markSection")
        .field("pos", &S::markSection::pos)
        .field("normal", &S::markSection::normal)
        .field("tangent", &S::markSection::tangent)
        .field("posl", &S::markSection::posl)
        .field("posr", &S::markSection::posr)
        .field("intensity", &S::markSection::intensity)
        .field("lastIndex", &S::markSection::lastIndex);
    r.component<S>("Skidmarks")
        .field("maxMarks", &S::maxMarks)
        .field("markWidth", &S::markWidth)
        .field("groundOffset", &S::groundOffset)
        .field("numMarks", &S::numMarks)
        .field("updated", &S::updated)
        .field("skidmake", &S::skidmake);
    using W = WheelSkidmarks;
    r.component<W>("WheelSkidmarks")
        .field("skidCaller", &W::skidCaller)
        .field("startSlipValue", &W::startSlipValue)
        .field("skidmarks", &W::skidmarks)
        .field("lastSkidmark", &W::lastSkidmark)
        .field("wheel_col", &W::wheel_col);
}

}  // namespace mt
