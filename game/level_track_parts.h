// The small kit the course is built from: named objects with a flat-shaded shape, and the solid or
// trigger boxes under them. Internal to the track builder.
#pragma once

#include <string>

#include "engine/math/math.h"

namespace mt {
class GameObject;
class Transform;
}  // namespace mt

namespace track {

// The game's palette of surfaces by tag; unknown tags are concrete grey.
mt::Color surfaceColor(const std::string& tag);
// The same colour darker (below 1) or lighter.
mt::Color shade(const mt::Color& c, float f);

class Parts {
public:
    explicit Parts(float friction) : friction_(friction) {}

    // A child object at a local pose.
    mt::GameObject& object(mt::Transform& parent, const std::string& name, const mt::Vec3& position,
                           const mt::Quat& rotation = mt::identityQuat(), const std::string& tag = "Untagged") const;

    // Something to see, on `o` itself.
    void box(mt::GameObject& o, const mt::Vec3& size, const mt::Color& color) const;
    void cylinder(mt::GameObject& o, float radius, float height, const mt::Color& color, int segments = 10) const;
    void sphere(mt::GameObject& o, float radius, const mt::Color& color, int segments = 8) const;
    void wedge(mt::GameObject& o, const mt::Vec3& size, const mt::Color& color) const;

    // Something to touch: a solid box with the course's surface friction, or a trigger.
    void solidBox(mt::GameObject& o, const mt::Vec3& size, const mt::Vec3& center = mt::Vec3(0)) const;
    void triggerBox(mt::GameObject& o, const mt::Vec3& size, const mt::Vec3& center = mt::Vec3(0)) const;
    void solidLog(mt::GameObject& o, float radius, float length) const;
    void solidSphere(mt::GameObject& o, float radius) const;

    // A box seen and touched, `size` centred on the object: a slab of ground, a step, a crate.
    mt::GameObject& slab(mt::Transform& parent, const std::string& name, const mt::Vec3& center, const mt::Vec3& size,
                         const std::string& tag, const mt::Color& color) const;

private:
    float friction_;
};

}  // namespace track
