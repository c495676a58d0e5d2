#pragma once
// A scene object: name, tag, layer, activation, a transform and components.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Assert.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"

namespace engine {

class Engine;
class Template;

class GameObject {
  public:
    GameObject(Engine& engine, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return *engine_; }
    ObjectId id() const { return id_; }

    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_.assign(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string_view tag) { tag_.assign(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // 0 to 31. Out of range is a programmer error; where contracts are off it wraps into range.
    void setLayer(int layer) {
        VELMORA_ASSERT(layer >= 0 && layer <= 31, "GameObject::setLayer: a layer is 0 to 31");
        layer_ = layer & 31;
    }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Add a component. Inside a construction (a template or scene being built) its creation hook
    // waits until the whole tree is built; otherwise it runs before this returns.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }

    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // This object first, then its children depth first; inactive objects are skipped unless asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (std::size_t i = 0; i < transform_.childCount(); ++i)
            if (T* t = transform_.child(i)->gameObject().getComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool keptAcrossLoads() const { return keepAcrossLoads_; }
    bool pendingRemoval() const { return pendingRemoval_; }

  private:
    friend class Engine;
    friend class Transform;
    void attach(std::unique_ptr<Component> component);
    void hierarchyChanged();  // parent or own activation changed

    Engine* engine_;
    ObjectId id_{};
    std::uint64_t creationOrder_ = 0;
    std::size_t listIndex_ = 0;         // its place in the engine's object list
    const Template* madeBy_ = nullptr;  // the template a root was copied from
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool keepAcrossLoads_ = false;
    bool pendingRemoval_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

using ObjectRef = Ref<GameObject>;
using TransformRef = Ref<Transform>;

namespace detail {
inline GameObject& ownerOf(GameObject& o) {
    return o;
}
inline GameObject& ownerOf(Transform& t) {
    return t.gameObject();
}
inline GameObject& ownerOf(Component& c) {
    return c.gameObject();
}
}  // namespace detail

template <class T>
Ref<T>::Ref(T* target) : ptr_(target) {
    if (target) id_ = detail::ownerOf(const_cast<std::remove_const_t<T>&>(*target)).id();
}

}  // namespace engine
