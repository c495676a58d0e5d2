#pragma once
// The roadside dressing as an endless belt: each map has its own set of slots, made once with
// the scene; the set of the map whose look is on shows, and a slot that falls behind the belt's
// object (which rides with the player) moves to the front of the set. Nothing is made or removed
// while a run is played, so the dressing costs no allocation however long the run.

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"

namespace game {

class SceneryBelt : public engine::Behaviour {
  public:
    // By map index: the slots of that map, laid `spacing` apart from the belt's start.
    std::vector<std::vector<engine::ObjectRef>> sets;
    float spacing = 12.0f;
    float behind = 30.0f;  // how far a slot may fall behind before it moves to the front

    // The map whose set shows; -2 before the first frame.
    int shownMap() const { return shown_; }

    void onStart() override;
    void update() override;

  private:
    void show(int map);
    int shown_ = -2;
};

}  // namespace game
