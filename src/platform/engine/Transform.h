#pragma once
// Placement of an object in its parent's space, and the object tree itself.

#include <cstdint>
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
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        placementChanged();
    }
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) {
        localRotation_ = q;
        placementChanged();
    }
    void setLocalEulerAngles(const Vec3& degrees);
    Vec3 localEulerAngles() const;
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        placementChanged();
    }

    // World placement, derived through the parents.
    Vec3 position() const;
    void setPosition(const Vec3& worldPoint);
    Quat rotation() const;
    void setRotation(const Quat& worldRotation);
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
    Vec3 inverseTransformPoint(const Vec3& worldPoint) const;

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

    // The world placement is worked out on first use after a change and kept: most objects
    // stand still most frames while physics and the game read them many times a frame. Each
    // is made exactly as a walk through the parents would make it, so results do not change.
    enum Stale : std::uint8_t {
        kMatrix = 1u,
        kInverse = 2u,
        kRotation = 4u,
        kScale = 8u,
        kAll = 15u,
    };
    // Marks this transform's world placement and its descendants' as to be made again. A
    // transform wholly stale has wholly stale descendants (making any part of a child's makes
    // the parents' first), so the walk stops there.
    void placementChanged();
    const Mat4& world() const;
    const Mat4& worldInverse() const;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable std::uint8_t stale_ = kAll;
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1, 1, 1};
    mutable Mat4 world_{1.0f};
    mutable Mat4 worldInverse_{1.0f};
};

}  // namespace engine
