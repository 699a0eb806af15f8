// Skid marks: dark strips on the ground behind sliding tyres.
//
// One Skidmarks per level keeps the last `maxMarks` mark sections in a ring and, in the late
// update of any frame after a section was added, rebuilds one mesh of quads from them in world
// coordinates (so its object sits at the origin). A WheelSkidmarks on every physics wheel adds a
// section each physics step while its tyre slides sideways harder than `startSlipValue`; the
// bike switches a wheel's emitter off while that wheel is in the air.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace mt {

class GameObject;
class Mesh;
class WheelCollider;
struct WheelHit;

class Skidmarks : public Component {
public:
    struct markSection {
        Vec3 pos{0, 0, 0};
        Vec3 normal{0, 0, 0};
        Vec4 tangent{0, 0, 0, 0};
        Vec3 posl{0, 0, 0};
        Vec3 posr{0, 0, 0};
        float intensity = 0;
        int lastIndex = 0;
    };

    int maxMarks = 1024;
    float markWidth = 0.275f;
    float groundOffset = 0.02f;
    int numMarks = 0;
    std::vector<markSection> skidmarks;
    bool updated = false;
    bool skidmake = false;

    // Adds one section and returns its mark number, or −1 when nothing was added (a negative
    // intensity). `lastIndex` is the mark number of the strip's previous section, −1 to begin one.
    int AddSkidMark(const Vec3& pos, const Vec3& normal, float intensity, int lastIndex);

    std::optional<ConfigError> validate() const override;
    void awake() override;
    void start() override;
    void lateUpdate() override;

    // The mesh the marks are drawn with (the mesh holder's own).
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    // Rebuilds the mesh from the ring now, whatever `updated` says.
    void rebuildMesh();

private:
    void attachEmitters();

    std::shared_ptr<Mesh> mesh_;
    // Kept between rebuilds so that a frame with new marks reuses their storage.
    std::vector<Vec3> vertices_, normals_;
    std::vector<Vec4> tangents_;
    std::vector<Color> colors_;
    std::vector<Vec2> uvs_;
    std::vector<int> triangles_;
};

class WheelSkidmarks : public Component {
public:
    Ref<GameObject> skidCaller;
    float startSlipValue = 0.4f;
    Ref<Skidmarks> skidmarks;
    int lastSkidmark = -1;
    Ref<WheelCollider> wheel_col;

    void start() override;
    void fixedUpdate() override;
    // One step's mark from a ground hit and the vehicle's velocity; what fixedUpdate does with
    // the wheel's hit.
    void emit(const WheelHit& hit, const Vec3& velocity, float dt);

private:
    bool found_ = false;
};

// Registers Skidmarks and WheelSkidmarks. Idempotent.
void registerSkidmarkTypes();

}  // namespace mt
