// Vectors, rotations, colours and the scalar helpers every component uses.
// Axes: x right, y up, z forward; angles in degrees; lengths in metres.
#pragma once

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace mt {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Red, green, blue, alpha in 0 … 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// Identity rotation.
inline Quat identityQuat() { return Quat(1, 0, 0, 0); }

float clamp(float v, float lo, float hi);
float clamp01(float v);
// a + (b − a) × clamp(t, 0, 1)
float lerp(float a, float b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
Color lerp(const Color& a, const Color& b, float t);
// The same as lerp along the shortest angular difference.
float lerpAngle(float a, float b, float t);
// b when |b − a| ≤ d, else a moved by d towards b.
float moveTowards(float a, float b, float d);
Vec3 moveTowards(const Vec3& a, const Vec3& b, float d);
// t − floor(t / length) × length: always in 0 … length, also for negative t.
float repeat(float t, float length);
// Signed shortest angle from a to b, in −180 … 180.
float deltaAngle(float a, float b);
// Critically damped smoothing of an angle towards a target; velocity is the caller's state.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

// Euler angles (x, y, z) in degrees: z about Z first, then x about X, then y about Y.
Quat euler(float x, float y, float z);
Quat euler(const Vec3& angles);
// The Euler angles of a rotation, each read in 0 … 360.
Vec3 eulerAngles(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose forward (z) looks along `forward` with its up as close to `up` as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Normalised linear interpolation of rotations, t clamped to 0 … 1, along the shorter arc.
Quat nlerp(const Quat& a, const Quat& b, float t);
Quat slerp(const Quat& a, const Quat& b, float t);
// Angle in degrees between two rotations.
float angleBetween(const Quat& a, const Quat& b);
// Angle in degrees between two directions.
float angleBetween(const Vec3& a, const Vec3& b);

inline Vec3 forwardOf(const Quat& q) { return q * Vec3(0, 0, 1); }
inline Vec3 rightOf(const Quat& q) { return q * Vec3(1, 0, 0); }
inline Vec3 upOf(const Quat& q) { return q * Vec3(0, 1, 0); }

}  // namespace mt
