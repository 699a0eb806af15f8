// The bike's part of a run: its state for the run report ("bike") and, every fixed step, for the
// CSV trace that tuning runs write.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/service.h"
#include "engine/math/math.h"

namespace mt {

class BikeControl;
class World;

struct WheelState {
    bool grounded = false;
    float forwardSlip = 0;   // m/s, positive while the tyre turns faster than the road
    float sidewaysSlip = 0;  // m/s
    float load = 0;          // N, the suspension's push
};

struct BikeState {
    Vec3 position{0, 0, 0};
    float speed = 0;
    int gear = 0;
    bool neutral = false;
    float motorRPM = 0;
    float powerShift = 0;
    bool grounded = false;
    bool crash = false;
    bool upright = false;  // the body's up axis within 45° of world up
    // What the handling sheet reads, after the columns above.
    float pitch = 0;           // degrees the body's forward axis points above the horizon
    float verticalSpeed = 0;   // m/s, up positive
    bool shifting = false;     // the boost acts
    WheelState front, rear;
};

// The bike of `world`: BikeControl::instance when it lives there, else the first one found.
BikeControl* findBike(const World& world);
BikeState bikeState(const BikeControl& bike);

// {"position": [x, y, z], "speed", "gear", "neutral", "motorRPM", "powerShift", "grounded",
// "crash", "upright"}; null while the world holds no bike.
nlohmann::ordered_json bikeReport(const World& world);

// Writes one CSV row of the bike's state after every physics step (add it after the physics):
// time,x,y,z,speed,gear,neutral,motorRPM,powerShift,grounded,crash,upright,
// pitch,vy,shifting,frontGrounded,frontSlip,frontSideSlip,frontLoad,rearGrounded,rearSlip,
// rearSideSlip,rearLoad
class BikeTrace : public Service {
public:
    explicit BikeTrace(const std::filesystem::path& file);
    ~BikeTrace() override;
    BikeTrace(const BikeTrace&) = delete;
    BikeTrace& operator=(const BikeTrace&) = delete;

    // False, with the reason, when the file could not be opened for writing.
    bool ok() const { return out_ != nullptr; }
    const std::string& error() const { return error_; }
    // Writes out what is buffered and closes the file; false, with the reason, when any write
    // of the run or the close failed (a full disk).
    bool finish(std::string& error);

    void fixedStep(World& world, float dt) override;

private:
    std::FILE* out_ = nullptr;
    std::string error_;
};

}  // namespace mt
