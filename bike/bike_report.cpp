/*
 * Takes a snapshot of the bike's state and gives it out in two forms: a JSON object on request and
 * a CSV row for each fixed step. Both find the bike through findBike and read it through
 * bikeState, so they agree on every value they share. A trace is opened by its constructor, fed by
 * fixedStep and closed by finish, which reports whether the writing succeeded.
 */
#include "bike/bike_report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "bike/bike_control.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace mt {

// The static instance may belong to another world or be destroyed already, so it is used only
// after both checks; otherwise the given world is searched. The result can be null.
BikeControl* findBike(const World& world) {
    if (BikeControl* b = BikeControl::instance.get(); b && &b->world() == &world && !b->destroyed()) return b;
    return world.findObjectOfType<BikeControl>();
}

BikeState bikeState(const BikeControl& bike) {
    const Transform& t = bike.transform();
    BikeState s;
    s.position = t.position();
    s.speed = bike.speed;
    s.gear = bike.currentGear;
    s.neutral = bike.NeutralGear;
    s.motorRPM = bike.motorRPM;
    s.powerShift = bike.powerShift;
    s.grounded = bike.grounded;
    s.crash = bike.crash;
    // Upright means the bike's up axis is less than 45 degrees from vertical: a 40 degree tilt
    // gives 0.77, above the limit of 0.71, and 50 degrees gives 0.64, below it.
    s.upright = glm::dot(t.up(), Vec3(0, 1, 0)) > std::cos(45 * kDeg2Rad);
    // Rounding can push the component slightly past 1, where asin would return NaN, hence the
    // clamp. A value of 0.5 gives 30 degrees, nose up.
    s.pitch = std::asin(std::clamp(t.forward().y, -1.0f, 1.0f)) * kRad2Deg;
    if (const Rigidbody* body = bike.myRigidbody.get()) s.verticalSpeed = body->velocity().y;
    s.shifting = bike.shifting;
    WheelState* out[2] = {&s.front, &s.rear};
    for (std::size_t i = 0; i < bike.wheels.size() && i < 2; ++i) {
        const WheelCollider* c = bike.wheels[i].collider.get();
        WheelHit hit;
        // A wheel off the ground keeps the default WheelState. A bike that failed its set-up has
        // no wheels, so both stay at their defaults.
        if (!c || !c->getGroundHit(hit)) continue;
        out[i]->grounded = true;
        out[i]->forwardSlip = hit.forwardSlip;
        out[i]->sidewaysSlip = hit.sidewaysSlip;
        out[i]->load = hit.force;
    }
    return s;
}

nlohmann::ordered_json bikeReport(const World& world) {
    const BikeControl* bike = findBike(world);
    // Yields a JSON null, not an empty object.
    if (!bike) return nullptr;
    const BikeState s = bikeState(*bike);
    return {{"position", {s.position.x, s.position.y, s.position.z}},
            {"speed", s.speed},
            {"gear", s.gear},
            {"neutral", s.neutral},
            {"motorRPM", s.motorRPM},
            {"powerShift", s.powerShift},
            {"grounded", s.grounded},
            {"crash", s.crash},
            {"upright", s.upright}};
}

BikeTrace::BikeTrace(const std::filesystem::path& file) {
    // Cleared first so that an old error isn't reported if fopen fails without setting errno.
    errno = 0;
    out_ = std::fopen(file.c_str(), "w");
    if (!out_) {
        error_ = errno ? std::strerror(errno) : "cannot be opened";
        return;
    }
    std::fputs(
        "time,x,y,z,speed,gear,neutral,motorRPM,powerShift,grounded,crash,upright,pitch,vy,shifting,frontGrounded,"
        "frontSlip,frontSideSlip,frontLoad,rearGrounded,rearSlip,rearSideSlip,rearLoad\n",
        out_);
}

BikeTrace::~BikeTrace() {
    if (out_) std::fclose(out_);
}

// Call it once: afterwards out_ is null, so the destructor won't close the file again and a
// further call returns false.
bool BikeTrace::finish(std::string& error) {
    if (!out_) {
        error = error_;
        return false;
    }
    errno = 0;
    // ferror also catches a row that failed earlier, since fixedStep ignores the result of
    // fprintf.
    bool ok = std::fflush(out_) == 0 && !std::ferror(out_);
    const int flushErrno = errno;
    // fclose stands first in the condition so that the file is closed even after a failed flush.
    ok = std::fclose(out_) == 0 && ok;
    out_ = nullptr;
    if (!ok) error = flushErrno ? std::strerror(flushErrno) : (errno ? std::strerror(errno) : "write failed");
    return ok;
}

void BikeTrace::fixedStep(World& world, float) {
    if (!out_) return;
    const BikeControl* bike = findBike(world);
    if (!bike) return;
    const BikeState s = bikeState(*bike);
    // The 23 values must keep the order of the constructor's header line; flags are written as 0
    // or 1. Steps without a bike leave no row.
    std::fprintf(out_, "%.2f,%.4f,%.4f,%.4f,%.3f,%d,%d,%.1f,%.2f,%d,%d,%d,%.2f,%.3f,%d,%d,%.3f,%.3f,%.0f,%d,%.3f,%.3f,%.0f\n",
                 world.time().fixedTime, s.position.x, s.position.y, s.position.z, s.speed, s.gear, s.neutral,
                 s.motorRPM, s.powerShift, s.grounded, s.crash, s.upright, s.pitch, s.verticalSpeed, s.shifting,
                 s.front.grounded, s.front.forwardSlip, s.front.sidewaysSlip, s.front.load, s.rear.grounded,
                 s.rear.forwardSlip, s.rear.sidewaysSlip, s.rear.load);
}

}  // namespace mt
