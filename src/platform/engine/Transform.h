#pragma once
// Placement of an object in its parent's space, and the object tree itself.

#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class GameObject;

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Local placement, relative to the parent (or the world for a root).
    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) { localPosition_ = p; }
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) { localRotation_ = q; }
    void setLocalEulerAngles(const Vec3& degrees);
    Vec3 localEulerAngles() const;
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) { localScale_ = s; }

    // World placement, derived through the parents.
    Vec3 position() const;
    void setPosition(const Vec3& world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    void setEulerAngles(const Vec3& degrees) { setRotation(fromEulerDegrees(degrees)); }
    Vec3 eulerAngles() const { return toEulerDegrees(rotation()); }
    Vec3 lossyScale() const;
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    void setForward(const Vec3& direction) { setRotation(lookRotation(direction)); }
    void lookAt(const Vec3& worldPoint, const Vec3& worldUp = Vec3(0, 1, 0));

    Mat4 localToWorld() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;

    // The tree. Re-parenting keeps the world placement unless told otherwise.
    Transform* parent() const { return parent_; }
    void setParent(Transform* parent, bool keepWorldPlacement = true);
    std::size_t childCount() const { return children_.size(); }
    Transform* child(std::size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    Transform* find(std::string_view childName) const;
    Transform* root();
    bool isChildOf(const Transform& ancestor) const;

  private:
    friend class Engine;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
};

}  // namespace engine
