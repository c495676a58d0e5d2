/*
 * Rebuilds colliders as world-space spheres and boxes and tests them against rays, probe spheres
 * and each other. Queries scan the registered colliders and read their transforms afresh, so they
 * see an object's new placement as soon as it moves. A step moves the bodies first, then gathers
 * overlapping trigger pairs, and calls handlers only when gathering is done. The sorted pair keys
 * kept from the step before tell a new contact from a lasting one, and a version counter tells
 * colliders when their cached body is stale.
 */
#include "platform/engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/internal/EngineInternals.h"

namespace engine {
namespace {

struct WorldSphere {
    Vec3 c;
    float r;
};
struct WorldBox {
    Vec3 c;
    Quat rot;
    Vec3 half;
};

float maxAbs(const Vec3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 at scale (1,
// -3, 2) becomes 1.5.
WorldSphere sphereOf(const SphereCollider& s) {
    const Transform& t = s.transform();
    return {t.transformPoint(s.center), s.radius * maxAbs(t.lossyScale())};
}

WorldBox boxOf(const BoxCollider& b) {
    const Transform& t = b.transform();
    const Vec3 scale = t.lossyScale();
    // Mirrored objects have negative scale, and a negative half extent would turn the clamp and
    // slab tests inside out, hence fabs: size 2 at scale -3 gives half 3.
    return {t.transformPoint(b.center), t.rotation(),
            Vec3(std::fabs(b.size.x * scale.x), std::fabs(b.size.y * scale.y),
                 std::fabs(b.size.z * scale.z)) *
                0.5f};
}

// Compares squared lengths to spare a square root; spheres that just touch count as overlapping.
bool sphereSphere(const WorldSphere& a, const WorldSphere& b) {
    const Vec3 d = a.c - b.c;
    const float r = a.r + b.r;
    return glm::dot(d, d) <= r * r;
}

bool sphereBox(const WorldSphere& s, const WorldBox& b) {
    // In the box's own frame the nearest point of the box is a plain clamp. A centre inside the
    // box clamps to itself, so the distance is 0 and it overlaps.
    const Vec3 local = glm::inverse(b.rot) * (s.c - b.c);
    const Vec3 closest = glm::clamp(local, -b.half, b.half);
    const Vec3 d = local - closest;
    return glm::dot(d, d) <= s.r * s.r;
}

bool boxBox(const WorldBox& a, const WorldBox& b) {
    // Separating-axis test over the 15 candidate axes.
    const Vec3 A[3] = {a.rot * Vec3(1, 0, 0), a.rot * Vec3(0, 1, 0), a.rot * Vec3(0, 0, 1)};
    const Vec3 B[3] = {b.rot * Vec3(1, 0, 0), b.rot * Vec3(0, 1, 0), b.rot * Vec3(0, 0, 1)};
    const Vec3 t = b.c - a.c;
    auto separated = [&](const Vec3& axis) {
        // Axes from cross products are not unit length, but both sides of the final comparison
        // grow with that length, so nothing needs normalizing.
        const float len2 = glm::dot(axis, axis);
        if (len2 < 1e-10f) return false;  // parallel edges give no axis
        float ra = 0.0f;
        float rb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            ra += a.half[i] * std::fabs(glm::dot(A[i], axis));
            rb += b.half[i] * std::fabs(glm::dot(B[i], axis));
        }
        return std::fabs(glm::dot(t, axis)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(A[i]) || separated(B[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(glm::cross(A[i], B[j]))) return false;
    return true;
}

// Distance along the ray to the first hit, or a negative number for none.
float raySphere(const Ray& ray, const WorldSphere& s, Vec3* normal) {
    // Solves t*t + 2*b*t + c = 0, which holds only for a unit-length direction. From 5 away, aimed
    // at the centre of a sphere of radius 1: b = -5, c = 24, disc = 1, so t = 4.
    const Vec3 m = ray.origin - s.c;
    const float b = glm::dot(m, ray.direction);
    const float c = glm::dot(m, m) - s.r * s.r;
    // Origin outside and heading away: both roots lie behind the ray.
    if (c > 0.0f && b > 0.0f) return -1.0f;
    const float disc = b * b - c;
    if (disc < 0.0f) return -1.0f;
    // An origin inside the sphere has its near root behind it, so the hit is clamped to distance
    // 0.
    const float t = std::max(0.0f, -b - std::sqrt(disc));
    *normal = glm::normalize(ray.at(t) - s.c);
    return t;
}

// Slab test: the ray is inside the box where its intervals between the three pairs of faces
// overlap. Turning the ray into the box's frame keeps lengths, so the result is still a world
// distance.
float rayBox(const Ray& ray, const WorldBox& b, Vec3* normal) {
    const Quat inv = glm::inverse(b.rot);
    const Vec3 o = inv * (ray.origin - b.c);
    const Vec3 d = inv * ray.direction;
    float tMin = 0.0f;
    float tMax = std::numeric_limits<float>::max();
    int axis = -1;
    float sign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing would blow up, and the ray either stays between
        // them throughout or misses.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -b.half[i] || o[i] > b.half[i]) return -1.0f;
            continue;
        }
        float t1 = (-b.half[i] - o[i]) / d[i];
        float t2 = (b.half[i] - o[i]) / d[i];
        // The face entered is the low one, with normal -1, unless the ray runs towards negative,
        // where the swap makes it the high one.
        float s = -1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.0f;
        }
        if (t1 > tMin) {
            tMin = t1;
            axis = i;
            sign = s;
        }
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return -1.0f;
    }
    // With the origin already inside, no face was entered: the distance is 0 and the normal stays
    // zero.
    Vec3 n(0, 0, 0);
    if (axis >= 0) n[axis] = sign;
    *normal = b.rot * n;
    return tMin;
}

const SphereCollider* asSphere(const Collider& c) {
    return c.shape() == Collider::Shape::Sphere ? static_cast<const SphereCollider*>(&c) : nullptr;
}
const BoxCollider* asBox(const Collider& c) {
    return c.shape() == Collider::Shape::Box ? static_cast<const BoxCollider*>(&c) : nullptr;
}

// A collider's shape in the world, worked out once and tested against many.
struct WorldShape {
    // At most one pointer is set, and it tells which of s and b holds real values.
    const SphereCollider* sphere = nullptr;
    const BoxCollider* box = nullptr;
    WorldSphere s{};
    WorldBox b{};
};

WorldShape shapeOf(const Collider& c) {
    WorldShape w;
    w.sphere = asSphere(c);
    w.box = asBox(c);
    if (w.sphere) w.s = sphereOf(*w.sphere);
    if (w.box) w.b = boxOf(*w.box);
    return w;
}

bool overlap(const WorldShape& a, const WorldShape& b) {
    if (a.sphere && b.sphere) return sphereSphere(a.s, b.s);
    if (a.sphere && b.box) return sphereBox(a.s, b.b);
    if (a.box && b.sphere) return sphereBox(b.s, a.b);
    if (a.box && b.box) return boxBox(a.b, b.b);
    return false;
}

bool inMask(const Collider& c, LayerMask mask) {
    return (layerBit(c.gameObject().layer()) & mask) != 0;
}

}  // namespace

RigidBody* Collider::attachedRigidBody() const {
    // The version starts at 1 and the cached one at 0, so the first call looks the body up.
    // Finding none is cached too.
    const std::uint64_t version = engine().physics().structureVersion();
    if (attachedVersion_ == version) return attachedBody_;
    attachedBody_ = nullptr;
    for (Transform* t = &transform(); t && !attachedBody_; t = t->parent())
        attachedBody_ = t->gameObject().getComponent<RigidBody>();
    attachedVersion_ = version;
    return attachedBody_;
}

bool Collider::participates() const {
    return enabled && gameObject().activeInHierarchy();
}

void Collider::attached() {
    engine().physics().addCollider(this);
}
void Collider::detached() {
    engine().physics().removeCollider(this);
}
void RigidBody::attached() {
    engine().physics().addBody(this);
}
void RigidBody::detached() {
    engine().physics().removeBody(this);
}

void Physics::addCollider(Collider* c) {
    c->serial_ = nextSerial_++;
    colliders_.push_back(c);
}

void Physics::removeCollider(Collider* c) {
    std::erase(colliders_, c);
}
void Physics::removeBody(RigidBody* b) {
    std::erase(bodies_, b);
    // Colliders may still cache a pointer to this body, so they must look again before using it.
    invalidateAttachments();
}

Physics::Physics() {
    // Working sizes for a busy track; the scratch lists only grow past them in unusual scenes.
    colliders_.reserve(256);
    bodies_.reserve(16);
    moving_.reserve(16);
    contacts_.reserve(256);
    current_.reserve(256);
    began_.reserve(64);
}

bool Physics::overlaps(const Collider& a, const Collider& b) {
    return overlap(shapeOf(a), shapeOf(b));
}

bool Physics::raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit* hit) const {
    float best = maxDistance;
    bool found = false;
    RaycastHit result;
    for (Collider* c : colliders_) {
        if (!c->participates() || !inMask(*c, mask)) continue;
        Vec3 normal(0.0f);
        float t = -1.0f;
        if (const auto* s = asSphere(*c)) {
            t = raySphere(ray, sphereOf(*s), &normal);
        } else if (const auto* b = asBox(*c)) {
            t = rayBox(ray, boxOf(*b), &normal);
        }
        // best shrinks with each hit, so farther colliders drop out; at equal distance the later
        // one wins. The caller's hit is left untouched on a miss.
        if (t >= 0.0f && t <= best) {
            best = t;
            found = true;
            result = RaycastHit{ray.at(t), normal, t, c};
        }
    }
    if (found && hit) *hit = result;
    return found;
}

bool Physics::checkSphere(const Vec3& center, float radius, LayerMask mask) const {
    // One slot is enough: the search stops as soon as it is full.
    Collider* one = nullptr;
    return overlapSphere(center, radius, mask, std::span<Collider*>(&one, 1)) > 0;
}

std::size_t Physics::overlapSphere(const Vec3& center, float radius, LayerMask mask,
                                   std::span<Collider*> out) const {
    const WorldSphere probe{center, radius};
    std::size_t n = 0;
    for (Collider* c : colliders_) {
        if (n == out.size()) break;
        if (!c->participates() || !inMask(*c, mask)) continue;
        bool hit = false;
        if (const auto* s = asSphere(*c)) {
            hit = sphereSphere(probe, sphereOf(*s));
        } else if (const auto* b = asBox(*c)) {
            hit = sphereBox(probe, boxOf(*b));
        }
        if (hit) out[n++] = c;
    }
    return n;
}

void Physics::step(float dt, Engine& engine) {
    for (RigidBody* rb : bodies_) {
        if (rb->isKinematic || !rb->gameObject().activeInHierarchy()) continue;
        // Velocity changes before position, so a body at rest with dt 0.02 reaches -0.1962 and
        // falls 0.003924 in its first step.
        if (rb->useGravity) rb->velocity += gravity * dt;
        for (int i = 0; i < 3; ++i) {
            // Shifting the X flag by i gives the Y and Z flags, so their bit order matters.
            // Zeroing the velocity itself keeps gravity from building up on a frozen axis.
            if (rb->constraints & (kFreezePositionX << i)) rb->velocity[i] = 0.0f;
            if (rb->constraints & (kFreezeRotationX << i)) rb->angularVelocity[i] = 0.0f;
        }
        Transform& t = rb->transform();
        t.setPosition(t.position() + rb->velocity * dt);
        const float w = length(rb->angularVelocity);
        if (w > 0.0f) t.setRotation(glm::angleAxis(w * dt, rb->angularVelocity / w) * t.rotation());
    }

    // Trigger pairs: at least one side moves with a body and at least one side is a trigger.
    moving_.clear();
    // Kinematic bodies count here too: step does not move them, but their colliders still make
    // contacts.
    for (Collider* c : colliders_)
        if (c->participates() && c->attachedRigidBody()) moving_.push_back(c);
    current_.clear();
    began_.clear();
    for (Collider* m : moving_) {
        const RigidBody* mb = m->attachedRigidBody();
        // Nothing moves while the pairs are tested: the moving side's shape is the same for all.
        const WorldShape ms = shapeOf(*m);
        for (Collider* c : colliders_) {
            if (c == m || !c->participates() || !(m->isTrigger || c->isTrigger)) continue;
            const RigidBody* cb = c->attachedRigidBody();
            // Parts of one body never trigger each other.
            if (cb == mb) continue;
            if (cb && c->serial() < m->serial()) continue;  // both move: the pair is seen once
            if (!overlap(ms, shapeOf(*c))) continue;
            const std::uint32_t lo = std::min(m->serial(), c->serial());
            const std::uint32_t hi = std::max(m->serial(), c->serial());
            // Smaller serial in the high half, so a pair has one key whichever side is met first:
            // 3 and 7 give 12884901895.
            const std::uint64_t key = (static_cast<std::uint64_t>(lo) << 32u) | hi;
            current_.push_back(key);
            if (!std::binary_search(contacts_.begin(), contacts_.end(), key))
                began_.emplace_back(m, c);
        }
    }
    // The next step's binary search needs sorted keys. The swap comes before any handler runs and
    // hands the old buffer back for reuse.
    std::sort(current_.begin(), current_.end());
    contacts_.swap(current_);

    for (auto& [a, b] : began_) {
        // A handler can disable either collider, so both are checked before each call.
        if (!a->participates() || !b->participates()) continue;
        EngineInternals::dispatchTriggerEnter(engine, *a, *b);
        if (!a->participates() || !b->participates()) continue;
        EngineInternals::dispatchTriggerEnter(engine, *b, *a);
    }
}

}  // namespace engine
