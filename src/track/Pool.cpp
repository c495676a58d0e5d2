/*
 * Keeps ready-made objects in a queue: creation fills it, GetItem takes one out and activates it,
 * and ReturnItem puts one back.
 */
#include "track/Pool.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"

namespace game {

void Pool::onCreate() {
    AddToPool(startAmount);
}

void Pool::AddToPool(int amount) {
    if (itemTemplate.empty()) {
        engine().log().error("[Pool] " + gameObject().name() + " has no item templates");
        return;
    }
    for (int i = 0; i < amount; ++i) {
        const int pick = engine().random().range(0, static_cast<int>(itemTemplate.size()));
        engine::GameObject& item = engine().instantiate(*itemTemplate[pick], &transform());
        item.setActive(false);
        poolQueue.push(engine::ObjectRef(item));
    }
}

engine::GameObject* Pool::GetItem() {
    // Items removed from outside (they never should be) are skipped rather than handed out.
    for (;;) {
        if (poolQueue.empty()) AddToPool(1);
        // Still empty after a refill means there are no templates, so callers must be ready for
        // null.
        if (poolQueue.empty()) return nullptr;
        engine::GameObject* item = poolQueue.pop().get();
        if (!item) continue;
        item->setActive(true);
        return item;
    }
}

void Pool::ReturnItem(engine::GameObject& item) {
    if (!itemTemplate.empty()) {
        const int pick = engine().random().range(0, static_cast<int>(itemTemplate.size()));
        // The name is drawn afresh and need not be that of the template the item was made from.
        item.setName(itemTemplate[pick]->name());
    }
    // Platform::Hit sets this trigger; left pending, it could fire on the item's next use.
    if (auto* anim = item.getComponentInChildren<engine::Animator>(true))
        anim->resetTrigger("Perfect");
    poolQueue.push(engine::ObjectRef(item));
}

}  // namespace game
