#include "player/CameraFollow.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Smoothing.h"

namespace game {

void CameraFollow::lateUpdate() {
    engine::Transform* followed = target.get();
    if (!followed) {
        // Said once, not every frame: the camera simply holds still until it has a target.
        if (!warnedNoTarget_)
            engine().log().error("[CameraFollow] no target to follow; the camera stays put.");
        warnedNoTarget_ = true;
        return;
    }
    warnedNoTarget_ = false;

    engine::Transform& self = transform();
    const engine::Vec3 focus = followed->position();
    const engine::Vec3 goal = focus + offset;
    self.setPosition(engine::smoothDamp(self.position(), goal, velocity, smoothDamp,
                                        engine().clock().deltaTime));
    self.lookAt(focus, engine::Vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace game
