/*
 * Records the poses of the bike and rider during this attempt and replays an earlier recording on
 * copies of their meshes. Both halves rest on the part list gathered once in start: each sample
 * holds one pose per part in that order, and a loaded ride is matched to the scene by part path.
 * The recording runs in a routine at the end of each frame, the replay in lateUpdate, and both
 * read the same race time. keepRide only leaves a request, which the routine answers by taking a
 * last sample, writing the file and ending the recording.
 */
#include "game/ride_ghost.h"

#include <algorithm>
#include <cmath>

#include "common/pref_keys.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/data_file.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_manager.h"
#include "game/bike_link.h"

namespace {

using mt::Transform;

// These prefixes keep bike and rider paths apart and are stored in the ride as part of each path,
// so changing one makes loadGhost turn down the rides already kept.
constexpr std::string_view kBike = "bike:";
constexpr std::string_view kRider = "rider:";
// The ghost stays at the finish this long after its ride ended, then leaves the road.
constexpr float kLinger = 1.0f;

mt::MeshRenderer* rendererOf(const Transform& t) {
    auto* r = t.gameObject().getComponent<mt::MeshRenderer>();
    return r && r->enabled() ? r : nullptr;
}

// A part is an object with a mesh, or one that carries parts: what the ghost needs to draw.
bool carriesMesh(const Transform& t, const Transform* exclude) {
    // An inactive object hides its whole subtree, while an active one without a mesh still counts
    // if something below it has one, because its movement carries that mesh.
    if (&t == exclude || !t.gameObject().activeInHierarchy()) return false;
    if (rendererOf(t)) return true;
    for (const Transform* c : t.children())
        if (carriesMesh(*c, exclude)) return true;
    return false;
}

// Walks depth first and appends to `parts` and `live` together, so the same index means the same
// object in both. A part is added before its children, so `parent` is always a smaller index than
// the part's own; buildGhost relies on that. The root's path is the bare prefix: below "bike:" a
// child A gives "bike:A" and its child B "bike:A/B".
void collect(Transform& t, std::string prefix, std::string_view path, int parent, const Transform* exclude,
             const Transform* wheels[2], std::vector<game::RidePart>& parts, std::vector<mt::Ref<Transform>>& live) {
    if (!carriesMesh(t, exclude)) return;
    const int index = static_cast<int>(parts.size());
    parts.push_back({prefix + std::string(path), parent, &t == wheels[0] || &t == wheels[1]});
    live.emplace_back(&t);
    for (Transform* c : t.children()) {
        const std::string childPath = path.empty() ? c->gameObject().name() : std::string(path) + "/" + c->gameObject().name();
        collect(*c, prefix, childPath, index, exclude, wheels, parts, live);
    }
}

// The pose of `t` relative to `parent` (null: the world).
game::RidePose relativePose(const Transform& t, const Transform* parent) {
    if (!parent) return {t.position(), t.rotation()};
    // The stored local pose serves while the part still hangs on its recorded parent. One moved
    // elsewhere since start is converted through world space, so its sample still refers to the
    // parent named in the ride.
    if (t.parent() == parent) return {t.localPosition(), t.localRotation()};
    const mt::Quat inv = glm::inverse(parent->rotation());
    return {inv * (t.position() - parent->position()), glm::normalize(inv * t.rotation())};
}

}  // namespace

// With a preference file named "prefs", the ride of a level goes to "prefs-rides/<level>.ride" in
// the same folder. Callers take an empty path to mean that nothing is loaded or kept.
std::filesystem::path RideGhost::rideFile(std::string_view level) {
    if (mt::prefkey::levelNumber(level) < 1) return {};
    const mt::PrefsStore* store = mt::Prefs::store();
    if (!store || !store->persistent() || store->file().empty()) return {};
    const std::filesystem::path& prefs = store->file();
    return prefs.parent_path() / (prefs.filename().string() + "-rides") / (std::string(level) + ".ride");
}

void RideGhost::start() {
    level_ = mt::Scenes::active().name;
    startTime_ = mt::Time::time();
    timer_ = world().findObjectOfType<Timer>();

    std::vector<game::RidePart> parts;
    // Without usable parts neither the recording nor the ghost starts. This must come before
    // loadGhost, which checks the loaded ride against recording_.parts and copies from live_.
    if (!findParts(parts, live_)) return;
    recording_.level = level_;
    recording_.parts = std::move(parts);
    // Room for the whole clock, so that recording never has to find memory mid-ride.
    const float limit = timer_ && timer_->gameTime > 0 ? timer_->gameTime : 120.0f;
    // With a clock of 120 s and a step of 0.04 s this is 3000 samples plus 16 spare, unless
    // kMaxSamples is lower; the poses need that many times the number of parts.
    const std::size_t room =
        std::min<std::size_t>(game::BestRide::kMaxSamples, static_cast<std::size_t>(limit / sampleInterval) + 16);
    recording_.times.reserve(room);
    recording_.poses.reserve(room * recording_.parts.size());
    if (const std::filesystem::path file = rideFile(level_); !file.empty()) {
        keptFile_ = mt::AtomicFile(file);
        keptBytes_.reserve(recording_.encodedBound(room));
    }
    recordingOn_ = true;
    nextSample_ = 0;

    if (mt::Prefs::getInt(mt::prefkey::ghostRide, 1) != 0) loadGhost();
    startRoutine(everyFrameEnd());
}

// Timer's `t` is the moment its clock started, not the time elapsed, so it is subtracted. Without
// a timer the start of this component stands in for it.
float RideGhost::raceTime() const { return mt::Time::time() - (timer_ ? timer_->t : startTime_); }

// A false return can leave the lists partly or wholly filled, so callers must not use them then.
// The limits checked at the end are those of BestRide.
bool RideGhost::findParts(std::vector<game::RidePart>& parts, std::vector<mt::Ref<Transform>>& live) const {
    mt::Component* bike = bikelink::instanceOf(world(), "BikeControl");
    if (!bike) return false;
    mt::Component* rider = bikelink::instanceOf(world(), "BikeAnimation");
    mt::GameObject* riderRoot = rider ? bikelink::referencedObject(*rider, "player") : nullptr;
    // The rider is left out of the bike's walk and collected by itself, otherwise a rider sitting
    // below the bike would be listed twice, under both prefixes.
    const Transform* exclude = riderRoot ? &riderRoot->transform() : nullptr;
    const Transform* wheels[2] = {nullptr, nullptr};
    if (mt::GameObject* w = bikelink::referencedObject(*bike, "bikeWheels.wheels.wheelFront")) wheels[0] = &w->transform();
    if (mt::GameObject* w = bikelink::referencedObject(*bike, "bikeWheels.wheels.wheelBack")) wheels[1] = &w->transform();
    parts.clear();
    live.clear();
    collect(bike->transform(), std::string(kBike), "", -1, exclude, wheels, parts, live);
    if (riderRoot) collect(riderRoot->transform(), std::string(kRider), "", -1, nullptr, wheels, parts, live);
    if (parts.empty() || parts.size() > game::BestRide::kMaxParts) return false;
    for (const game::RidePart& p : parts)
        if (p.path.size() > game::BestRide::kMaxPathBytes) return false;
    return true;
}

mt::Routine RideGhost::everyFrameEnd() {
    for (;;) {
        // After the frame is drawn: every part stands where the player saw it.
        co_await mt::endOfFrame();
        if (!recordingOn_) continue;
        const float t = raceTime();
        // A pending keepRide forces a sample even before the next one is due, so that the ride
        // reaches to the finish. The sample has to come before writeRide, and the recording ends
        // afterwards, so one attempt writes at most one ride.
        if (t >= nextSample_ || keep_) sample(t);
        if (keep_) {
            writeRide();
            keep_ = false;
            recordingOn_ = false;
        }
    }
}

void RideGhost::sample(float t) {
    // Sample times must rise strictly. While game time stands still, `t` repeats and the frame
    // adds nothing.
    if (!recording_.times.empty() && !(t > recording_.times.back())) return;
    if (recording_.times.size() >= game::BestRide::kMaxSamples) {
        recordingOn_ = false;  // a ride longer than any clock allows is not kept
        return;
    }
    // All parts are checked before anything is stored: stopping halfway would leave a time without
    // its full set of poses, and `poses` must hold exactly one per part for each time.
    for (const mt::Ref<Transform>& t : live_)
        if (!t) {
            recordingOn_ = false;  // the bike or the rider is gone
            return;
        }
    recording_.times.push_back(t);
    for (std::size_t p = 0; p < live_.size(); ++p) {
        const int parent = recording_.parts[p].parent;
        recording_.poses.push_back(relativePose(*live_[p], parent < 0 ? nullptr : live_[parent].get()));
    }
    // Counted from the sample just taken, not from a fixed grid, so a long frame is not followed
    // by a burst of samples to catch up.
    nextSample_ = t + sampleInterval;
}

// Only notes the request, since the frame's final poses are not settled yet. It is ignored once
// the recording has stopped; of two calls in one frame the later time counts.
void RideGhost::keepRide(float raceTime) {
    if (!recordingOn_) return;
    keep_ = true;
    keptTime_ = raceTime;
}

void RideGhost::writeRide() {
    if (keptFile_.empty() || recording_.times.empty()) return;
    recording_.raceTime = keptTime_;
    recording_.encode(keptBytes_);
    std::string error;
    // A failed write is only logged, and the game goes on without the ride being kept.
    if (!keptFile_.write(keptBytes_, &error)) mt::Log::line("best ride of " + level_ + " not kept: " + error);
}

// An empty `why` means success throughout, including for decode, which reports its failure through
// it. A missing file is the normal first attempt and is not logged.
void RideGhost::loadGhost() {
    const std::filesystem::path file = rideFile(level_);
    if (file.empty()) return;
    std::vector<std::uint8_t> bytes;
    std::string why;
    switch (mt::readFileBounded(file, game::BestRide::kMaxFileBytes, bytes)) {
        case mt::ReadStatus::missing: return;  // never completed, or not since rides were kept
        case mt::ReadStatus::tooLarge: why = "too large"; break;
        case mt::ReadStatus::failed: why = "unreadable"; break;
        case mt::ReadStatus::ok: ghost_.decode(bytes, level_, &why); break;
    }
    // The ride must fit the bike and rider of this build: every part is found again.
    if (why.empty())
        for (const game::RidePart& p : ghost_.parts) {
            // The test runs one way only: the scene may have parts the ride lacks, and these
            // simply get no copy.
            const bool known = std::any_of(recording_.parts.begin(), recording_.parts.end(),
                                           [&](const game::RidePart& q) { return q.path == p.path; });
            if (!known) {
                why = "made for another bike";
                break;
            }
        }
    if (!why.empty()) {
        mt::Log::line("best ride of " + level_ + " ignored: " + why);
        // A ride turned down is emptied and no root is created, so showing() stays false and
        // lateUpdate does nothing.
        ghost_ = game::BestRide{};
        return;
    }
    buildGhost();
    // Poses the copies at once instead of leaving them as created until the next lateUpdate.
    poseGhost(raceTime());
}

// Needs a ride that passed loadGhost's check: the search for the source part has no end test and
// relies on every path being present. Parents must also come before their children in the list,
// because each copy is created below an already existing ghostParts_ entry.
void RideGhost::buildGhost() {
    mt::GameObject* root = world().createObject("BestRideGhost");
    ghostRoot_ = root;
    ghostParts_.clear();
    for (std::size_t p = 0; p < ghost_.parts.size(); ++p) {
        const game::RidePart& part = ghost_.parts[p];
        // The part of the scene it copies.
        std::size_t source = 0;
        while (recording_.parts[source].path != part.path) ++source;
        const Transform& from = *live_[source];
        Transform* parent = part.parent < 0 ? &root->transform() : ghostParts_[part.parent].get();
        mt::GameObject* g = world().createObject(from.gameObject().name(), parent);
        g->setLayer(from.gameObject().layer());
        // A top part loses the scene parents that scaled it, so it takes their combined scale; the
        // others inherit from their copied parent and need only their own.
        g->transform().setLocalScale(part.parent < 0 ? from.lossyScale() : from.localScale());
        if (const mt::MeshRenderer* mesh = rendererOf(from)) {
            auto* r = g->addComponent<mt::MeshRenderer>();
            r->shape = mesh->shape;
            r->model = mesh->model;
            r->material = mesh->activeMaterial();
            mt::Material& m = r->material;
            m.color.a *= tint.a;
            m.tint = {tint.r, tint.g, tint.b, 0.8f};
            m.transparent = true;
            m.singleLayer = true;
            r->castShadows = false;
        }
        ghostParts_.emplace_back(&g->transform());
    }
    spin_.assign(ghost_.parts.size(), 0.0f);
    lastPlace_.assign(ghost_.parts.size(), mt::Vec3(0));
    posed_ = false;
    // A missing or tiny radius leaves the default in place, which keeps the division in poseGhost
    // away from zero.
    if (mt::Component* bike = bikelink::instanceOf(world(), "BikeControl"))
        if (auto r = bikelink::floatField(*bike, "bikeWheels.setting.Radius"); r && *r > 0.01f) wheelRadius_ = *r;
}

void RideGhost::lateUpdate() {
    if (ghostRoot_) poseGhost(raceTime());
}

void RideGhost::poseGhost(float t) {
    // A ride whose last sample is at 21 s is shown until 22 s and hidden after that.
    const bool over = t > ghost_.times.back() + kLinger;
    if (ghostRoot_->activeSelf() == over) ghostRoot_->setActive(!over);
    if (over) return;
    const game::BestRide::Cursor at = ghost_.locate(t);
    for (std::size_t p = 0; p < ghostParts_.size(); ++p) {
        Transform* g = ghostParts_[p].get();
        // A part marked still is placed on the first pass only; after that it just follows its
        // parent.
        if (!g || (posed_ && ghost_.parts[p].still)) continue;
        const game::RidePose pose = ghost_.at(at, p);
        g->setLocalPosition(pose.position);
        g->setLocalRotation(pose.rotation);
    }
    // A wheel turns by the road it covers along the bike, as a rolling wheel does.
    const Transform* bike = ghostParts_.empty() ? nullptr : ghostParts_[0].get();
    // Runs as a second pass because a wheel's world position is right only once all its parents
    // have been posed.
    for (std::size_t p = 0; p < ghostParts_.size(); ++p) {
        if (!ghost_.parts[p].spins || !ghostParts_[p]) continue;
        Transform& g = *ghostParts_[p];
        const mt::Vec3 place = g.position();
        // Only travel along the bike's forward axis counts, so a sideways shift turns nothing and
        // rolling back turns the wheel back. With a radius of 0.3, moving 0.3 forward adds one
        // radian, about 57.3 degrees. The first pass has no earlier place to measure from and only
        // stores one.
        if (posed_ && bike) spin_[p] += glm::dot(place - lastPlace_[p], bike->forward()) / wheelRadius_ * mt::kRad2Deg;
        spin_[p] = mt::repeat(spin_[p], 360);
        lastPlace_[p] = place;
        g.setLocalRotation(g.localRotation() * mt::euler(spin_[p], 0, 0));
    }
    posed_ = true;
}
