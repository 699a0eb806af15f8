// What lies around a course: the forbidden lake under it, the banks beyond and the props on them.
// Internal to the track builder.
#pragma once

#include <string>

#include "game/level_track.h"
#include "game/level_track_parts.h"

namespace track {

// The prop kinds there are builders for.
bool knownProp(const std::string& kind);

struct Scenery {
    const LevelTrack& course;
    const Parts& parts;
    mt::Transform& root;

    void build() const;

private:
    void water(float zEnd) const;
    void banks(float zEnd) const;
    void scatter(mt::Transform& parent, float zEnd) const;
};

// One prop on `parent`, at the prop's position in the parent's space.
void buildProp(const Parts& parts, mt::Transform& parent, const TrackProp& prop);

}  // namespace track
