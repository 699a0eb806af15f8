/*
 * Builds meshes from shape descriptions. The kind selects a builder, which works out corner points
 * and hands them to a FlatBuilder together with a direction the face should look. The FlatBuilder
 * settles the winding from that direction, so builders may list corners in either turning sense.
 * Round shapes only supply a profile and share one routine that spins it about y.
 */
#include "engine/render/shape.h"

#include <algorithm>
#include <cmath>

namespace mt {

namespace {

// Collects flat-shaded triangles, turning each one so its front faces the given side.
class FlatBuilder {
public:
    // The cross product gives both the normal and, by its length, twice the area; a triangle
    // without area is dropped before the division. For a plane of size 1 the first half has the
    // cross product (0, -1, 0) against an outward of (0, 1, 0), so b and c trade places. Their
    // picture coordinates must trade too, or the picture would be skewed.
    void tri(Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc, const Vec3& outward) {
        Vec3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        if (len < 1e-12f) return;
        n /= len;
        if (glm::dot(n, outward) < 0) {
            std::swap(b, c);
            std::swap(ub, uc);
            n = -n;
        }
        // Taken before the corners are added: with 6 vertices stored, the new triangle gets
        // indices 6, 7 and 8. Nothing is shared between triangles, which keeps each face's normal
        // its own.
        const int base = static_cast<int>(v_.size());
        for (const Vec3& p : {a, b, c}) v_.push_back(p);
        for (const Vec2& t : {ua, ub, uc}) uv_.push_back(t);
        for (int k = 0; k < 3; ++k) {
            n_.push_back(n);
            idx_.push_back(base + k);
        }
    }
    // Corners in order around the quad.
    void quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward) {
        // Both halves share the diagonal from a to c and agree on its picture coordinates, so the
        // picture runs across the quad without a break.
        tri(a, b, c, {0, 0}, {1, 0}, {1, 1}, outward);
        tri(a, c, d, {0, 0}, {1, 1}, {0, 1}, outward);
    }
    std::shared_ptr<Mesh> finish() {
        auto m = std::make_shared<Mesh>();
        m->setVertices(v_);
        m->setNormals(n_);
        m->setUvs(uv_);
        m->setTriangles(idx_);
        return m;
    }

private:
    std::vector<Vec3> v_, n_;
    std::vector<Vec2> uv_;
    std::vector<int> idx_;
};

// Faces of a convex solid around the origin face away from it.
Vec3 away(const Vec3& a, const Vec3& b, const Vec3& c) { return (a + b + c) / 3.0f; }

std::shared_ptr<Mesh> box(const Vec3& size) {
    FlatBuilder fb;
    const Vec3 h = size * 0.5f;
    // Takes signs and scales them by the half size: (1, 1, -1) on a box of size (2, 4, 6) is the
    // corner (1, 2, -3).
    auto p = [&](float x, float y, float z) { return Vec3(x * h.x, y * h.y, z * h.z); };
    fb.quad(p(-1, 1, -1), p(1, 1, -1), p(1, 1, 1), p(-1, 1, 1), {0, 1, 0});
    fb.quad(p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), {0, -1, 0});
    fb.quad(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), {0, 0, 1});
    fb.quad(p(-1, -1, -1), p(1, -1, -1), p(1, 1, -1), p(-1, 1, -1), {0, 0, -1});
    fb.quad(p(1, -1, -1), p(1, -1, 1), p(1, 1, 1), p(1, 1, -1), {1, 0, 0});
    fb.quad(p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), {-1, 0, 0});
    return fb.finish();
}

std::shared_ptr<Mesh> wedge(const Vec3& size) {
    FlatBuilder fb;
    const Vec3 h = size * 0.5f;
    const Vec3 bl(-h.x, -h.y, -h.z), br(h.x, -h.y, -h.z);       // low edge
    const Vec3 fl(-h.x, -h.y, h.z), fr(h.x, -h.y, h.z);         // foot of the high end
    const Vec3 tl(-h.x, h.y, h.z), tr(h.x, h.y, h.z);           // top of the high end
    // Perpendicular to the slope, whose direction is (0, size.y, size.z): the dot product of the
    // two cancels to zero. A wedge of size (1, 1, 1) gives about (0, 0.71, -0.71), up and towards
    // the low edge.
    const Vec3 slopeUp = glm::normalize(Vec3(0, size.z, -size.y));
    fb.quad(bl, br, fr, fl, {0, -1, 0});
    fb.quad(fl, fr, tr, tl, {0, 0, 1});
    fb.quad(bl, br, tr, tl, slopeUp);
    fb.tri(bl, fl, tl, {0, 0}, {1, 0}, {1, 1}, {-1, 0, 0});
    fb.tri(br, fr, tr, {0, 0}, {1, 0}, {1, 1}, {1, 0, 0});
    return fb.finish();
}

std::shared_ptr<Mesh> plane(const Vec3& size) {
    FlatBuilder fb;
    const float x = size.x * 0.5f, z = size.z * 0.5f;
    fb.quad({-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}, {0, 1, 0});
    return fb.finish();
}

// A surface of revolution about y from a profile of (radius, y) points, bottom to top.
std::shared_ptr<Mesh> lathe(const std::vector<Vec2>& profile, int segments) {
    FlatBuilder fb;
    // Fewer than three sides would enclose no volume.
    segments = std::max(3, segments);
    auto at = [&](const Vec2& p, int i) {
        // The modulo puts the last column exactly on the first, leaving no crack from rounding.
        // The u below uses the unwrapped index, so the seam ends at 1 and does not jump back to 0.
        float a = 2 * kPi * static_cast<float>(i % segments) / segments;
        return Vec3(p.x * std::sin(a), p.y, p.x * std::cos(a));
    };
    for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
        const Vec2 lo = profile[k], hi = profile[k + 1];
        for (int i = 0; i < segments; ++i) {
            // Where the profile radius is exactly 0, as at the cylinder's ends, two of these
            // corners coincide and tri() drops the empty half, leaving a fan.
            Vec3 a = at(lo, i), b = at(lo, i + 1), c = at(hi, i + 1), d = at(hi, i);
            const float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
            const float v0 = static_cast<float>(k) / (profile.size() - 1), v1 = static_cast<float>(k + 1) / (profile.size() - 1);
            // Using the triangle's centre as its outward direction needs a profile whose solid is
            // convex and contains the origin.
            fb.tri(a, b, c, {u0, v0}, {u1, v0}, {u1, v1}, away(a, b, c));
            fb.tri(a, c, d, {u0, v0}, {u1, v1}, {u0, v1}, away(a, c, d));
        }
    }
    return fb.finish();
}

std::shared_ptr<Mesh> cylinder(float r, float height, int segments) {
    const float h = height * 0.5f;
    // Three bands: bottom cap, side, top cap. Each takes a third of the picture's height, so the
    // side spans v from 1/3 to 2/3.
    return lathe({{0, -h}, {r, -h}, {r, h}, {0, h}}, segments);
}

// Quarter-circle profile points of a cap between the equator (angle 0) and the pole.
void capProfile(std::vector<Vec2>& out, float r, float centreY, int steps, bool upper) {
    for (int i = 0; i <= steps; ++i) {
        // The lower cap counts its angle down from the pole and the upper one counts up from the
        // equator, so both add their points bottom to top as the lathe expects.
        float a = 0.5f * kPi * static_cast<float>(upper ? i : steps - i) / steps;
        float y = centreY + (upper ? 1.0f : -1.0f) * r * std::sin(a);
        out.push_back({r * std::cos(a), y});
    }
}

std::shared_ptr<Mesh> sphere(float r, int segments) {
    // With 16 segments a quarter circle gets 4 steps of 22.5 degrees, the same angle as between
    // the columns around it.
    const int steps = std::max(2, segments / 4);
    std::vector<Vec2> profile;
    capProfile(profile, r, 0, steps, false);
    // Both halves contain the equator; keeping it twice would add an empty band that takes up a
    // share of v.
    profile.pop_back();
    capProfile(profile, r, 0, steps, true);
    return lathe(profile, segments);
}

std::shared_ptr<Mesh> capsule(float r, float height, int segments) {
    const int steps = std::max(2, segments / 4);
    // Half the length of the straight side: 0.5 for a height of 2 and a radius of 0.5. Here both
    // equator points stay, as they are the side's two ends. A height below twice the radius gives
    // 0, and the result is a full sphere, taller than asked.
    const float half = std::max(0.0f, height * 0.5f - r);
    std::vector<Vec2> profile;
    capProfile(profile, r, -half, steps, false);
    capProfile(profile, r, half, steps, true);
    return lathe(profile, segments);
}

std::shared_ptr<Mesh> heightfield(const Shape& s) {
    // At least two samples each way are needed, as the spacing divides by the count less one. The
    // cast makes the product a size_t before it can overflow an int.
    if (s.columns < 2 || s.rows < 2 || s.heights.size() != static_cast<std::size_t>(s.columns) * s.rows) return nullptr;
    FlatBuilder fb;
    // Samples sit on the edges, so 5 columns over 8 metres are 2 metres apart.
    const float dx = s.size.x / (s.columns - 1), dz = s.size.z / (s.rows - 1);
    auto p = [&](int c, int r) { return Vec3(c * dx, s.heights[r * s.columns + c] * s.size.y, r * dz); };
    auto uv = [&](int c, int r) { return Vec2(static_cast<float>(c) / (s.columns - 1), static_cast<float>(r) / (s.rows - 1)); };
    for (int r = 0; r + 1 < s.rows; ++r)
        for (int c = 0; c + 1 < s.columns; ++c) {
            // With a positive extent both triangles already face up whatever the heights are,
            // because the y part of their cross product is dx times dz.
            fb.tri(p(c, r), p(c, r + 1), p(c + 1, r + 1), uv(c, r), uv(c, r + 1), uv(c + 1, r + 1), {0, 1, 0});
            fb.tri(p(c, r), p(c + 1, r + 1), p(c + 1, r), uv(c, r), uv(c + 1, r + 1), uv(c + 1, r), {0, 1, 0});
        }
    return fb.finish();
}

}  // namespace

std::shared_ptr<Mesh> buildShapeMesh(const Shape& s) {
    if (s.kind == "box") return box(s.size);
    if (s.kind == "wedge") return wedge(s.size);
    if (s.kind == "plane") return plane(s.size);
    if (s.kind == "cylinder") return cylinder(s.radius, s.height, s.segments);
    if (s.kind == "sphere") return sphere(s.radius, s.segments);
    if (s.kind == "capsule") return capsule(s.radius, s.height, s.segments);
    if (s.kind == "heightfield") return heightfield(s);
    return nullptr;
}

}  // namespace mt
