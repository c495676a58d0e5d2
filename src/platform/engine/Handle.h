#pragma once
// Handles to scene objects and their parts. A handle names an object by its engine's registry,
// slot and generation; once the object (or its engine) is gone the generation moves on and every
// handle to it reads as absent. Zero is never a valid generation, so a default handle is null.

#include <cstdint>
#include <vector>

#include "platform/engine/Assert.h"

namespace engine {

class GameObject;

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    // The registry (one per engine) that gave the id: its place in the process's list of
    // registries and that place's generation, so an id never reads in another engine, nor in a
    // later engine that took its engine's place.
    std::uint32_t registry = 0;
    std::uint32_t registryGeneration = 0;

    bool isNull() const { return generation == 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// The table of one engine's live objects. Objects are only touched from the main thread, so it
// needs no lock; nor does the process's list of registries, made and read there too.
class ObjectRegistry {
  public:
    ObjectRegistry();
    // Every id it gave then reads as absent.
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    ObjectId add(GameObject* object);
    void remove(ObjectId id);
    // Null for a removed object and for an id another registry gave.
    GameObject* find(ObjectId id) const {
        if (id.registry != number_ || id.registryGeneration != numberGeneration_) return nullptr;
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    bool alive(ObjectId id) const { return find(id) != nullptr; }
    std::size_t liveCount() const { return live_; }

    // The registry that gave an id, while it lives.
    static const ObjectRegistry* of(ObjectId id) {
        const std::vector<Entry>& all = registries();
        if (id.registry >= all.size()) return nullptr;
        const Entry& entry = all[id.registry];
        return entry.generation == id.registryGeneration ? entry.registry : nullptr;
    }

  private:
    struct Slot {
        GameObject* object = nullptr;
        std::uint32_t generation = 1;
    };
    struct Entry {
        ObjectRegistry* registry = nullptr;
        std::uint32_t generation = 1;
    };
    // Made once and never freed, so an engine kept in a static can still leave it at exit.
    static std::vector<Entry>& registries() {
        static auto* all = new std::vector<Entry>();
        return *all;
    }

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    std::uint32_t number_ = 0;
    std::uint32_t numberGeneration_ = 0;
};

// A reference to an object, or to a component or the transform of an object, that reads as null
// once the object has been removed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target);  // defined in GameObject.h, where the owner of T is known
    Ref(T& target) : Ref(&target) {}

    T* get() const {
        if (!ptr_) return nullptr;
        const ObjectRegistry* registry = ObjectRegistry::of(id_);
        return registry && registry->alive(id_) ? ptr_ : nullptr;
    }
    // Only on a reference known to be live: test it (or get()) first where it may not be.
    T* operator->() const {
        T* target = get();
        VELMORA_ASSERT(target, "Ref: -> on a null or removed object");
        return target;
    }
    T& operator*() const {
        T* target = get();
        VELMORA_ASSERT(target, "Ref: * on a null or removed object");
        return *target;
    }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    ObjectId id_{};
    T* ptr_ = nullptr;
};

}  // namespace engine
