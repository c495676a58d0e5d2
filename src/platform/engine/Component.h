#pragma once
// The base of everything attached to an object: colliders, bodies, animators, cameras, behaviours.

#include <cstddef>
#include <new>

namespace engine {

class Engine;
class GameObject;
class Transform;

// Component memory set apart for the copies of one template (Engine::makeSpares): a block taken
// while it is in use comes back to it when its component goes, and its template's next copy
// takes it before anything else can. Without it, what a scene makes after its spares takes the
// blocks they left free, and a later copy asks the heap.
class ComponentReserve;

namespace componentMemory {
// A reserve of one's own, empty; process-wide and never freed, only reused once released.
ComponentReserve* acquire();
// Its free blocks go to the common lists, and so do those of its components still alive when
// they go.
void release(ComponentReserve* reserve);
// Free blocks the reserve holds, of every size.
std::size_t freeBlocks(const ComponentReserve* reserve);

// While one lives (on this thread), components made take the reserve's blocks first (then the
// common lists, then the heap), and their blocks come back to it. Null: the common lists.
class Use {
  public:
    explicit Use(ComponentReserve* reserve);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

  private:
    ComponentReserve* previous_;
};
}  // namespace componentMemory

class Component {
  public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;

    // Components come and go with the objects a run lays and removes; their memory is kept by
    // size and handed to the next component of that size made for the same reserve (above), so
    // steady play asks the heap for none. Each one is still constructed afresh: only the bytes
    // are reused.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    // Over-aligned components are rare; they go to the heap as usual.
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    // (The unsized form: clang declares the sized one only with -fsized-deallocation.)
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }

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
