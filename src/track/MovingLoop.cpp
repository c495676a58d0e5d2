/*
 * Swings its object along x on a cosine of the engine clock, drawing the phase and direction anew
 * at each enable.
 */
#include "track/MovingLoop.h"

#include <cmath>

#include "platform/engine/Engine.h"

namespace game {

void MovingLoop::onEnable() {
    engine::Random& rng = engine().random();
    offset = rng.range(0.0f, 1.0f) / speed;
    speed = speed * (rng.range(0.0f, 1.0f) > 0.5f ? 1.0f : -1.0f);
}

void MovingLoop::update() {
    const float t = engine().clock().time();
    // The cosine, -1 to 1, is mapped to 0 to 1, so with range 3 x runs between -3 and 3.
    xPos = engine::lerp(-range, range, (std::cos((t + offset) * speed) + 1.0f) * 0.5f);
    const engine::Vec3 p = transform().position();
    newPos = engine::Vec3(xPos, p.y, p.z);
    transform().setPosition(newPos);
    transform().setEulerAngles(engine::Vec3(0.0f, 180.0f, 0.0f));
}

}  // namespace game
