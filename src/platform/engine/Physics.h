#pragma once
// Our small physics: box and sphere colliders, rigid bodies that move under velocity and gravity,
// ray and sphere queries against layer masks, and trigger contacts. There is no collision
// response: nothing in the game needs bodies to push each other.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class RigidBody;
class Engine;

using LayerMask = std::uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline LayerMask layerBit(int layer) {
    return 1u << static_cast<unsigned>(layer & 31);
}

class Collider : public Component {
  public:
    enum class Shape : std::uint8_t { Box, Sphere };

    bool isTrigger = false;
    bool enabled = true;
    Vec3 center{0, 0, 0};

    Shape shape() const { return shape_; }
    // The body that moves this collider: on its own object or the nearest parent. Cached until
    // bodies come or go or the tree changes.
    RigidBody* attachedRigidBody() const;
    bool participates() const;  // enabled and on an active object
    std::uint32_t serial() const { return serial_; }

  protected:
    explicit Collider(Shape shape) : shape_(shape) {}
    void attached() override;
    void detached() override;

  private:
    friend class Physics;
    Shape shape_;
    std::uint32_t serial_ = 0;
    mutable RigidBody* attachedBody_ = nullptr;
    mutable std::uint64_t attachedVersion_ = 0;
};

class BoxCollider : public Collider {
  public:
    BoxCollider() : Collider(Shape::Box) {}
    Vec3 size{1, 1, 1};
};

class SphereCollider : public Collider {
  public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius = 0.5f;
};

enum Constraint : std::uint8_t {
    kFreezeNone = 0,
    kFreezePositionX = 1 << 0,
    kFreezePositionY = 1 << 1,
    kFreezePositionZ = 1 << 2,
    kFreezeRotationX = 1 << 3,
    kFreezeRotationY = 1 << 4,
    kFreezeRotationZ = 1 << 5,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
};

class RigidBody : public Component {
  public:
    bool isKinematic = false;
    bool useGravity = true;
    Vec3 velocity{0, 0, 0};
    Vec3 angularVelocity{0, 0, 0};  // radians per second, world axes
    std::uint8_t constraints = kFreezeNone;

  protected:
    void attached() override;
    void detached() override;
};

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0.0f;
    Collider* collider = nullptr;
};

class Physics {
  public:
    Physics();
    Vec3 gravity{0.0f, -9.81f, 0.0f};

    // Nearest hit within maxDistance against colliders on the mask's layers (triggers included).
    bool raycast(const Ray& ray, float maxDistance, LayerMask mask,
                 RaycastHit* hit = nullptr) const;
    // Does a sphere overlap any collider on the mask's layers?
    bool checkSphere(const Vec3& center, float radius, LayerMask mask) const;
    // The colliders a sphere overlaps, up to out.size(); returns how many were written.
    std::size_t overlapSphere(const Vec3& center, float radius, LayerMask mask,
                              std::span<Collider*> out) const;
    // Do two colliders overlap, in their current world placement?
    static bool overlaps(const Collider& a, const Collider& b);

    // Frame step 4: move bodies, then report trigger pairs that began to overlap.
    void step(float deltaTime, Engine& engine);

    // Bodies or the object tree changed: cached body attachments must be looked up again.
    void invalidateAttachments() { ++structureVersion_; }
    std::uint64_t structureVersion() const { return structureVersion_; }

    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t contactCount() const { return contacts_.size(); }

  private:
    friend class Collider;
    friend class RigidBody;
    void addCollider(Collider* c);
    void removeCollider(Collider* c);
    void addBody(RigidBody* b) {
        bodies_.push_back(b);
        invalidateAttachments();
    }
    void removeBody(RigidBody* b);

    std::vector<Collider*> colliders_;
    std::vector<RigidBody*> bodies_;
    std::vector<Collider*> moving_;                       // scratch: colliders attached to a body
    std::vector<std::uint64_t> contacts_;                 // pairs overlapping last step, sorted
    std::vector<std::uint64_t> current_;                  // scratch for this step
    std::vector<std::pair<Collider*, Collider*>> began_;  // scratch
    std::uint32_t nextSerial_ = 1;
    std::uint64_t structureVersion_ = 1;
};

}  // namespace engine
