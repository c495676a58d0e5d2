#pragma once
// A pool of track objects made from a list of templates. Items are made when the pool is created
// (and one at a time if it ever runs dry) and then only handed out and taken back.

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RingQueue.h"
#include "platform/engine/Template.h"

namespace game {

class Pool : public engine::Behaviour {
  public:
    int startAmount = 1;
    std::vector<engine::TemplateRef> itemTemplate;
    engine::RingQueue<engine::ObjectRef> poolQueue;

    void onCreate() override;

    // The oldest waiting item, activated; a new one is made if none waits.
    engine::GameObject* GetItem();
    // Put an item back: it gets a template's name again and its "Perfect" trigger is reset. It is
    // not deactivated; it stays where it is until it is handed out again.
    void ReturnItem(engine::GameObject& item);
    void AddToPool(int amount);
};

}  // namespace game
