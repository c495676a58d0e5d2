#pragma once
// Shows, of its decorations, the one that belongs to the map whose look is on (MapAtmosphere),
// and follows a change of map. Ground pieces carry one, so the strip is dressed for the map.

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"

class MapVariant : public engine::Behaviour {
  public:
    std::vector<engine::ObjectRef> variants;  // by map index

    int shown() const { return shown_; }

    void onCreate() override { follow(); }
    void update() override { follow(); }

  private:
    void follow();
    int shown_ = -2;
};
