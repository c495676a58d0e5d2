/*
 * Keeps each object's local placement and derives its world matrix, inverse, rotation and scale
 * from the parents on demand. A getter rebuilds only the part whose stale bit is set, asking the
 * parent for the same part first, while setters change local values and mark the whole subtree
 * stale. World setters convert into the parent's space, so they store local values too.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace engine {

void Transform::setLocalEulerAngles(const Vec3& degrees) {
    localRotation_ = fromEulerDegrees(degrees);
    placementChanged();
}

// Only the quaternion is kept, so the angles may differ from those set while describing the same
// rotation.
Vec3 Transform::localEulerAngles() const {
    return toEulerDegrees(localRotation_);
}

void Transform::placementChanged() {
    if (stale_ == kAll) return;
    stale_ = kAll;
    for (Transform* c : children_)
        c->placementChanged();
}

const Mat4& Transform::world() const {
    if (stale_ & kMatrix) {
        Mat4 m = glm::mat4_cast(localRotation_);
        // Scaling the rotation's columns applies scale first, then rotation, then translation.
        // With no rotation, scale 2 and position (5, 0, 0), the local point (1, 0, 0) lands at (7,
        // 0, 0).
        m[0] *= localScale_.x;
        m[1] *= localScale_.y;
        m[2] *= localScale_.z;
        m[3] = Vec4(localPosition_, 1.0f);
        world_ = parent_ ? parent_->world() * m : m;
        stale_ &= static_cast<std::uint8_t>(~kMatrix);
    }
    return world_;
}

const Mat4& Transform::worldInverse() const {
    if (stale_ & kInverse) {
        worldInverse_ = glm::inverse(world());
        stale_ &= static_cast<std::uint8_t>(~kInverse);
    }
    return worldInverse_;
}

Mat4 Transform::localToWorld() const {
    return world();
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    // Needs the parent's matrix only, so this transform's own stays stale if it was.
    return Vec3(parent_->world() * Vec4(localPosition_, 1.0f));
}

void Transform::setPosition(const Vec3& worldPoint) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(worldPoint) : worldPoint;
    placementChanged();
}

// A root's own placement is its world one, yet reading it still clears its mark, so that a
// change to it reaches the children that read it through theirs.
Quat Transform::rotation() const {
    if (stale_ & kRotation) {
        worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
        stale_ &= static_cast<std::uint8_t>(~kRotation);
    }
    return worldRotation_;
}

void Transform::setRotation(const Quat& worldRotation) {
    // Undoes the parent's rotation: under a parent turned 90 degrees about Y, asking for that same
    // world rotation stores the identity.
    localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * worldRotation : worldRotation;
    placementChanged();
}

Vec3 Transform::lossyScale() const {
    if (stale_ & kScale) {
        // Multiplied axis by axis without regard to rotation: a parent's (2, 1, 1) and a local (3,
        // 1, 1) give (6, 1, 1).
        worldScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
        stale_ &= static_cast<std::uint8_t>(~kScale);
    }
    return worldScale_;
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    const Vec3 dir = worldPoint - position();
    // A target at this very position gives no direction, so the rotation is left alone.
    if (length(dir) > 0.0f) setRotation(lookRotation(dir, worldUp));
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(world() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& worldPoint) const {
    return Vec3(worldInverse() * Vec4(worldPoint, 1.0f));
}

void Transform::setParent(Transform* parent, bool keepWorldPlacement) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->isChildOf(*this)) return;  // would make a cycle
    // Both must be read while the old parent is still in place; afterwards they would be worked
    // out through the new one. Scale is not saved: the local scale stays, and the world scale
    // follows the new parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    placementChanged();
    if (parent_) {
        // Room for a few from the first: a platform that later carries a pickup, or a recycled
        // shell that served a smaller object, then seldom has to grow during play.
        if (parent_->children_.capacity() == 0) parent_->children_.reserve(4);
        parent_->children_.push_back(this);
    }
    if (keepWorldPlacement) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
    // Comes last, when the parent, the child lists and the placement are all settled.
    owner_->engine().physics().invalidateAttachments();
    owner_->hierarchyChanged();
}

// Looks at direct children only, and the first match in list order wins.
Transform* Transform::find(std::string_view childName) const {
    for (Transform* c : children_)
        if (c->gameObject().name() == childName) return c;
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

// The walk starts at this transform itself, so it counts as its own child; the cycle check in
// setParent() builds on this walk.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

}  // namespace engine
