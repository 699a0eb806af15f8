/*
 * Moves, retires and emits particles on the CPU. Each step ages and moves the living ones first,
 * removes the expired, and then spawns what the emission rate owes, so newborns are not moved
 * twice in one frame. The fraction of a particle left over waits in pending_ for the next step.
 * emit() goes through the same spawn() but leaves pending_ alone, and colour and size over life
 * are worked out on request from a particle's age.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace mt {

namespace {
constexpr float kGravity = 9.81f;
std::string shown(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
}  // namespace

void ParticleSystem::update() { simulate(Time::deltaTime()); }

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    const bool local = simulationSpace == SimulationSpace::Local;
    Vec3 g(0, -kGravity * gravityModifier, 0);
    // Local particles store velocity in the object's axes, so world-down gravity has to be turned
    // into them.
    if (local) g = transform().inverseTransformDirection(g);
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so the step moves with the new velocity; swapping the
        // two lines would alter every path.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (emissionEnabled && emissionRate > 0) {
        pending_ += static_cast<double>(emissionRate) * dt;
        // Never owe more than there is room for: births beyond the limit are dropped, not saved up.
        const double room = static_cast<double>(std::max(0, maxParticles) - particleCount());
        // The negated test also catches NaN, and max() covers a limit lowered below the current
        // count, where room is negative.
        if (!(pending_ <= room)) pending_ = std::max(0.0, room);
        // The slack absorbs float frame times: 10 per second over 15 frames of 0.02 s is 3.
        const int n = static_cast<int>(pending_ + 1e-4);
        pending_ -= n;
        // Spread this frame's births over the frame so fast emitters leave a trail, not clumps.
        for (int i = 0; i < n; ++i) {
            if (!spawn()) break;
            Particle& p = particles_.back();
            // With 4 births in 0.02 s the ages are 0.015, 0.01, 0.005 and 0, the first born being
            // the oldest.
            p.age = dt * static_cast<float>(n - 1 - i) / static_cast<float>(n);
            p.position += p.velocity * p.age;
        }
    }
}

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i)
        if (!spawn()) break;
}

std::optional<ConfigError> ParticleSystem::validate() const {
    if (maxParticles < 0 || maxParticles > kMaxParticlesLimit)
        return ConfigError{"maxParticles", "must be 0 … " + std::to_string(kMaxParticlesLimit) + ", not " + std::to_string(maxParticles)};
    const struct {
        const char* field;
        float value, lo, hi;
    } ranges[] = {
        {"emissionRate", emissionRate, 0, 1e6f},    {"startLifetime", startLifetime, 0, 1e4f},
        {"startSpeed", startSpeed, -1e4f, 1e4f},    {"startSize", startSize, 0, 1e4f},
        {"gravityModifier", gravityModifier, -1e3f, 1e3f}, {"shapeAngle", shapeAngle, -360, 360},
        {"endSize", endSize, 0, 1e4f},
    };
    // Reports the first field out of range; the negated test makes NaN fail too.
    for (const auto& r : ranges)
        if (!(r.value >= r.lo && r.value <= r.hi))
            return ConfigError{r.field, "must be a number from " + shown(r.lo) + " to " + shown(r.hi)};
    return std::nullopt;
}

void ParticleSystem::clear() {
    particles_.clear();
    pending_ = 0;
}

bool ParticleSystem::spawn() {
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles) || startLifetime <= 0) return false;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Uniform over the cone's cap: cos θ uniform between cos(angle) and 1.
    const float cosMax = std::cos(clamp(shapeAngle, 0.0f, 180.0f) * kDeg2Rad);
    // An angle of 60 degrees gives cosMax 0.5, so cosT lies between 0.5 and 1; an angle of 0 sends
    // everything straight along +z.
    const float cosT = 1.0f - unit(rng_) * (1.0f - cosMax);
    // Rounding could push the difference just below zero, and its square root would be NaN.
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = 2 * kPi * unit(rng_);
    Vec3 dir(sinT * std::cos(phi), sinT * std::sin(phi), cosT);

    Particle p;
    if (simulationSpace == SimulationSpace::Local) {
        p.position = Vec3(0);
        p.velocity = dir * startSpeed;
    } else {
        // The pose is read only at birth, so later moves of the object leave the particle where it
        // is.
        p.position = transform().position();
        p.velocity = transform().rotation() * dir * startSpeed;
    }
    p.color = startColor;
    p.size = startSize;
    p.age = 0;
    p.lifetime = startLifetime;
    particles_.push_back(p);
    return true;
}

Vec3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == SimulationSpace::Local ? transform().transformPoint(p.position) : p.position;
}

Color ParticleSystem::currentColor(const Particle& p) const {
    Color c = p.color;
    if (fadeOut && p.lifetime > 0) c.a *= clamp01(1.0f - p.age / p.lifetime);
    return c;
}

float ParticleSystem::currentSize(const Particle& p) const {
    const float t = p.lifetime > 0 ? clamp01(p.age / p.lifetime) : 0.0f;
    // A start size of 2 with endSize 3 is 4 across at half its life.
    return p.size * lerp(1.0f, endSize, t);
}

}  // namespace mt
