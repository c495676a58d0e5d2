#pragma once
// Recolours a shared material with a colour drawn from a list, whenever the scene calls it (for
// instance on each beat). Every object that uses the material changes colour together.

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"

namespace game {

class ChangeMaterialColor : public engine::Behaviour {
  public:
    engine::MaterialRef targetMaterial;
    std::vector<engine::Vec4> colors;

    // Bound in the scene: sets the material to one of `colors`, chosen uniformly at random.
    void ChangeColor();

  private:
    bool faultReported_ = false;  // said once: the scene may call this on every beat
};

}  // namespace game
