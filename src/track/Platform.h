#pragma once
// A platform's reaction to a landing: its hit animation and the landing sound.

#include "platform/engine/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Handle.h"

namespace game {

class Platform : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;

    void Hit(bool perfect);
};

}  // namespace game
