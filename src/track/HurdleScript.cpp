#include "track/HurdleScript.h"

#include "platform/engine/Engine.h"

namespace game {

void HurdleScript::update() {
    const engine::Vec3 p = transform().position();
    transform().setPosition(engine::Vec3(0.0f, p.y, p.z));
}

}  // namespace game
