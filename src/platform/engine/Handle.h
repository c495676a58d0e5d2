#pragma once
// Handles to scene objects and their parts. A handle names an object by slot and generation; once
// the object is removed its slot's generation moves on and every handle to it reads as absent.
// Zero is never a valid generation, so a default handle is null.

#include <cstdint>
#include <vector>

namespace engine {

class GameObject;

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool isNull() const { return generation == 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// The table of live objects of every scene in the process. Objects are only touched from the main
// thread, so it needs no lock.
class ObjectRegistry {
public:
    static ObjectRegistry& instance();

    ObjectId add(GameObject* object);
    void remove(ObjectId id);
    GameObject* find(ObjectId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    bool alive(ObjectId id) const { return find(id) != nullptr; }
    std::size_t liveCount() const { return live_; }

private:
    struct Slot {
        GameObject* object = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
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

    T* get() const { return ptr_ && ObjectRegistry::instance().alive(id_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    ObjectId id_{};
    T* ptr_ = nullptr;
};

}  // namespace engine
