#include "engine/math/math.h"

#include <algorithm>
#include <cmath>

namespace mt {

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
Color lerp(const Color& a, const Color& b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float repeat(float t, float length) {
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float deltaAngle(float a, float b) {
    float d = repeat(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowards(float a, float b, float d) {
    if (std::fabs(b - a) <= d) return b;
    return a + (b > a ? d : -d);
}

Vec3 moveTowards(const Vec3& a, const Vec3& b, float d) {
    Vec3 delta = b - a;
    float len = glm::length(delta);
    if (len <= d || len == 0.0f) return b;
    return a + delta / len * d;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float e = current - target;
    float tmp = (velocity + omega * e) * dt;
    velocity = (velocity - omega * tmp) * k;
    float out = target + (e + tmp) * k;
    // Never overshoot the goal: stop on it instead.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0.0f;
    }
    return out;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
    float goal = current + deltaAngle(current, target);
    return smoothDamp(current, goal, velocity, smoothTime, dt);
}

Quat angleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

Quat euler(float x, float y, float z) {
    // The axes are of unit length already: normalising them would give the same numbers, at the
    // price of a square root and a division each.
    return glm::angleAxis(y * kDeg2Rad, Vec3(0, 1, 0)) * glm::angleAxis(x * kDeg2Rad, Vec3(1, 0, 0)) *
           glm::angleAxis(z * kDeg2Rad, Vec3(0, 0, 1));
}
Quat euler(const Vec3& a) { return euler(a.x, a.y, a.z); }

static float wrap360(float deg) {
    float r = repeat(deg, 360.0f);
    return r >= 360.0f ? 0.0f : r;
}

Vec3 eulerAngles(const Quat& qIn) {
    // Rotation matrix of Ry·Rx·Rz: m12 = −sin x, m10 = cos x sin z, m11 = cos x cos z.
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    auto at = [&](int row, int col) { return m[col][row]; };
    // Pitch by atan2 rather than asin: asin loses its precision close to straight up or down.
    float sx = -at(1, 2);
    float cx = std::sqrt(at(1, 0) * at(1, 0) + at(1, 1) * at(1, 1));
    float x = std::atan2(sx, cx);
    // Straight up or down, roll and yaw turn about one axis: it all goes into yaw.
    float z = cx > 1e-6f ? std::atan2(at(1, 0), at(1, 1)) : 0.0f;
    // Yaw from the entries that stay large near the pole, given the roll actually read.
    float sz = std::sin(z), cz = std::cos(z);
    float y = std::atan2(at(2, 1) * sz - at(2, 0) * cz, at(0, 0) * cz - at(0, 1) * sz);
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return identityQuat();
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Up parallel to forward: any perpendicular right will do.
        r = glm::cross(std::fabs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1), f);
        r = glm::cross(f, r);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat nlerp(const Quat& a, const Quat& b, float t) {
    t = clamp01(t);
    Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    float len = glm::length(r);
    return len > 0.0f ? r / len : identityQuat();
}

Quat slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, clamp01(t))); }

float angleBetween(const Quat& a, const Quat& b) {
    // atan2 of the rotation between them: acos of a dot product near 1 loses a few hundredths of a degree.
    Quat r = glm::conjugate(glm::normalize(a)) * glm::normalize(b);
    float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(s, std::fabs(r.w)) * kRad2Deg;
}

float angleBetween(const Vec3& a, const Vec3& b) {
    float den = glm::length(a) * glm::length(b);
    if (den < 1e-12f) return 0.0f;
    return std::acos(clamp(glm::dot(a, b) / den, -1.0f, 1.0f)) * kRad2Deg;
}

}  // namespace mt
