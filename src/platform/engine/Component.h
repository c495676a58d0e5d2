#pragma once
// The base of everything attached to an object: colliders, bodies, animators, cameras, behaviours.

namespace engine {

class Engine;
class GameObject;
class Transform;

class Component {
  public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;

  protected:
    Component() = default;
    // Called by the engine right after the component joins its object, and right before the
    // object is freed. Engine-side parts (colliders, cameras) register and unregister here.
    virtual void attached() {}
    virtual void detached() {}

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
};

}  // namespace engine
