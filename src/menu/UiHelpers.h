#pragma once
// The small steps the game's controllers take on what a scene gives them, each tolerant of a
// reference the scene left empty or an object since removed: show or hide an object (or the
// object of a component, or one entry of a list), set a text, reach a child by its place, and
// reach the ads coordinator when one is running.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Ui.h"

namespace game {

class _ads_manager;

inline void setActive(engine::GameObject* object, bool on) {
    if (object) object->setActive(on);
}

inline void show(const engine::ObjectRef& object, bool on) {
    setActive(object.get(), on);
}

template <class C>
void show(const engine::Ref<C>& component, bool on) {
    if (C* c = component.get()) c->gameObject().setActive(on);
}

// An index outside the list changes nothing.
inline void show(const std::vector<engine::ObjectRef>& list, int index, bool on) {
    if (index >= 0 && static_cast<std::size_t>(index) < list.size())
        show(list[static_cast<std::size_t>(index)], on);
}

inline void setText(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* t = text.get()) t->text = std::move(value);
}

// The child at `index` of `parent`'s transform; null when there is no parent or no such child.
inline engine::GameObject* childOf(const engine::ObjectRef& parent, int index) {
    engine::GameObject* p = parent.get();
    if (!p || index < 0) return nullptr;
    engine::Transform* c = p->transform().child(static_cast<std::size_t>(index));
    return c ? &c->gameObject() : nullptr;
}

// The ads coordinator kept across scene loads; null before the start scene made it.
_ads_manager* ads();

}  // namespace game
