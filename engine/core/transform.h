// Position, rotation and scale in a hierarchy of parents and children.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace mt {

class Transform : public Component {
public:
    Transform();

    Transform* parent() const { return parent_; }
    // Keeps the world pose by default; with worldPositionStays false the local pose is kept.
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const { return children_[i]; }
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    Transform* root();
    // A direct child by name, or a path of names separated by '/'.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform* t) const;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    // Both at once, the rotation taken as it is (of unit length already: it is not normalised
    // again), for code that works out a pose and writes it once.
    void setLocalPose(const Vec3& p, const Quat& unitRotation);
    Vec3 localEulerAngles() const { return mt::eulerAngles(localRotation_); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(euler(e)); }

    Vec3 position() const { return pose().position; }
    Quat rotation() const { return pose().rotation; }
    Vec3 lossyScale() const { return pose().scale; }
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return mt::eulerAngles(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(euler(e)); }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    const Mat4& localToWorld() const { return pose().toWorld; }
    const Mat4& worldToLocal() const;
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const;  // rotation only
    Vec3 inverseTransformDirection(const Vec3& d) const;
    Vec3 transformVector(const Vec3& v) const;  // rotation and scale

    void translate(const Vec3& d, bool worldSpace = false);
    void rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void lookAt(const Vec3& point, const Vec3& worldUp = Vec3(0, 1, 0));

    // Changes whenever this transform or one of its ancestors has moved since it was last read;
    // lets caches notice.
    unsigned version() const {
        pose();
        return version_;
    }

private:
    friend class GameObject;
    friend class World;
    // The pose in the world, kept until this transform or an ancestor moves. A dirty transform's
    // descendants are all dirty too, so marking stops at the first one already marked.
    struct WorldPose {
        Mat4 toWorld{1.0f};
        Quat rotation{1, 0, 0, 0};
        Vec3 position{0, 0, 0};
        Vec3 scale{1, 1, 1};
    };
    const WorldPose& pose() const {
        if (dirty_) refresh();
        return world_;
    }
    void refresh() const;
    void touch();

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable WorldPose world_;
    mutable Mat4 toLocal_{1.0f};
    mutable unsigned version_ = 0;
    mutable bool dirty_ = true;
    mutable bool inverseDirty_ = true;
};

}  // namespace mt
