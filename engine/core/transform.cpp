/*
 * Keeps the local position, rotation and scale as the source and derives the world pose and the
 * inverse matrix from them on demand. A setter stores local values and calls touch(), which marks
 * the transform and its descendants dirty; the next read goes through pose() and refresh(), which
 * bring dirty ancestors up to date first. World-space setters convert through the parent into
 * local values, so no second copy has to be kept in step.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace mt {

Transform::Transform() {}

void Transform::touch() {
    // Stopping here works because a child cannot become clean while its parent is dirty: refresh()
    // reads the parent's pose first.
    if (dirty_) return;
    dirty_ = true;
    inverseDirty_ = true;
    for (Transform* c : children_) c->touch();
}

void Transform::refresh() const {
    // Translation, rotation and scale in one: the rotation's columns scaled, the position last.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    const Mat4 local(Vec4(r[0] * localScale_.x, 0.0f), Vec4(r[1] * localScale_.y, 0.0f),
                     Vec4(r[2] * localScale_.z, 0.0f), Vec4(localPosition_, 1.0f));
    if (parent_) {
        const WorldPose& p = parent_->pose();
        world_.toWorld = p.toWorld * local;
        world_.rotation = p.rotation * localRotation_;
        world_.position = Vec3(world_.toWorld[3]);
        // Scales multiply axis by axis without regard to rotation, so under a rotated, unevenly
        // scaled parent this is an approximation, while toWorld holds the exact shape.
        world_.scale = p.scale * localScale_;
    } else {
        world_.toWorld = local;
        world_.rotation = localRotation_;
        world_.position = localPosition_;
        world_.scale = localScale_;
    }
    ++version_;
    dirty_ = false;
}

const Mat4& Transform::worldToLocal() const {
    // Clears dirty_ here and in the ancestors before the inverse is cached. If dirty_ stayed set,
    // a later touch() would return early without setting inverseDirty_, and the old inverse would
    // be served.
    pose();
    if (inverseDirty_) {
        // The inverse of each level in turn, so that a zero scale maps to zero instead of infinity.
        auto inv = [](float s) { return s != 0 ? 1.0f / s : 0.0f; };
        const Mat4 local = glm::scale(Mat4(1.0f), Vec3(inv(localScale_.x), inv(localScale_.y), inv(localScale_.z))) *
                           glm::mat4_cast(glm::inverse(localRotation_)) * glm::translate(Mat4(1.0f), -localPosition_);
        toLocal_ = parent_ ? local * parent_->worldToLocal() : local;
        inverseDirty_ = false;
    }
    return toLocal_;
}

void Transform::setParent(Transform* p, bool worldPositionStays) {
    // A descendant as parent would close a loop, and the walks up the parents would not end.
    if (p == parent_ || p == this || (p && p->isChildOf(this))) return;
    // Read while the old parent is still in place; a dirty pose read later would be worked out
    // under the new one.
    Vec3 pos = position();
    Quat rot = rotation();
    Vec3 scale = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    detail::hierarchyEdited();
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (worldPositionStays) {
        setPositionAndRotation(pos, rot);
        // World scale 6 under a parent of scale 2 becomes local scale 3. A zero parent axis cannot
        // be divided by, so the world value is kept as the local one.
        Vec3 ps = p ? p->lossyScale() : Vec3(1);
        localScale_ = Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                           ps.z != 0 ? scale.z / ps.z : scale.z);
    }
    touch();
    CurrentWorld cw(gameObject().world());
    gameObject().refreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Takes the first matching child at each level and does not go back to try a sibling of the same
// name. With "a/b" the first pass finds child a and removes "a/", the second finds b below it. An
// empty path gives null, not this transform.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name() == part && !c->gameObject().destroyed()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

bool Transform::isChildOf(const Transform* t) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == t) return true;
    return false;
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    touch();
}
void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    touch();
}
void Transform::setLocalPose(const Vec3& p, const Quat& q) {
    localPosition_ = p;
    localRotation_ = q;
    touch();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    touch();
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    touch();
}

void Transform::setRotation(const Quat& q) {
    // World rotation is parent times local, so the local one is the parent's inverse times q.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    touch();
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    if (parent_) {
        localPosition_ = parent_->inverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    touch();
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(pose().toWorld * Vec4(p, 1.0f)); }

Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }

Vec3 Transform::transformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

Vec3 Transform::transformVector(const Vec3& v) const { return Vec3(pose().toWorld * Vec4(v, 0.0f)); }

void Transform::translate(const Vec3& d, bool worldSpace) {
    // A local offset is turned but not scaled, so d keeps its length in world units either way.
    setPosition(position() + (worldSpace ? d : transformDirection(d)));
}

void Transform::rotate(const Vec3& e, bool worldSpace) {
    Quat q = euler(e);
    if (worldSpace)
        setRotation(q * rotation());
    else
        setLocalRotation(localRotation_ * q);
}

void Transform::lookAt(const Vec3& point, const Vec3& worldUp) {
    Vec3 d = point - position();
    // A point this close gives no usable direction, so the rotation is left alone.
    if (glm::length(d) > 1e-6f) setRotation(lookRotation(d, worldUp));
}

}  // namespace mt
