// A particle emitter simulated on the CPU every frame (also without a window, so its state can be
// checked) and drawn as camera-facing soft discs. Particles leave along the object's +z in a cone.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace mt {

enum class SimulationSpace {
    Local,  // particles move with the emitter's object
    World,  // particles stay where they were emitted
};

class ParticleSystem : public Component {
public:
    struct Particle {
        Vec3 position;  // in the simulation space
        Vec3 velocity;
        Color color;
        float size;
        float age;
        float lifetime;
    };

    bool emissionEnabled = true;
    float emissionRate = 10;  // particles per second of game time
    Color startColor = Color::white();
    float startLifetime = 1;  // seconds
    float startSpeed = 5;     // metres per second
    float startSize = 1;      // metres across
    float gravityModifier = 0;  // multiples of 9.81 m/s² downwards
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;  // at most kMaxParticlesLimit: a scene asking for more is refused
    static constexpr int kMaxParticlesLimit = 100000;
    float shapeAngle = 25;  // half-angle of the emission cone, degrees
    float endSize = 1;      // size at the end of life as a multiple of the start size
    bool fadeOut = true;    // alpha falls to 0 over the lifetime

    void update() override;
    std::optional<ConfigError> validate() const override;

    // Emits `count` particles at once, whatever the emission settings.
    void emit(int count);
    void clear();
    // Advances the simulation by `dt` seconds (the frame update does this with the frame time).
    void simulate(float dt);

    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // A particle's position in world space.
    Vec3 worldPosition(const Particle& p) const;
    // Colour and size now, after the fade and growth over the particle's life.
    Color currentColor(const Particle& p) const;
    float currentSize(const Particle& p) const;

private:
    bool spawn();

    std::vector<Particle> particles_;
    double pending_ = 0;  // fractional particles owed by the emission rate
    std::minstd_rand rng_{12345};  // fixed seed: headless runs repeat exactly
};

}  // namespace mt
