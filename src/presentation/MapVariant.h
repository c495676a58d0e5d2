#pragma once
// Dresses its object for the map whose look is on (MapAtmosphere): it builds that map's
// decorations under it, and builds them again for another map when the map changes (in the
// menu). Ground pieces carry one, so the strip is dressed for the map, and a piece laid during
// a run builds one map's dressing, not every map's.

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"

class MapVariant : public engine::Behaviour {
  public:
    // Builds the dressing of map `map` under `holder`.
    using Dress = void (*)(engine::GameObject& holder, int map);
    Dress dress = nullptr;

    // The map dressed for; -2 before the first dressing.
    int shown() const { return shown_; }
    engine::GameObject* dressing() const { return current_.get(); }

    void onCreate() override { follow(); }
    void update() override { follow(); }

  private:
    void follow();
    engine::ObjectRef current_;
    int shown_ = -2;
};
