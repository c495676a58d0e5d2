#include "track/HurdleScript.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

namespace game {

namespace {
// The camera looks ahead along +z; a hurdle this far behind it is never seen again, and kept it
// would stay for the rest of the run, one more every hundred landings.
constexpr float kRemoveBehindCamera = 30.0f;
}  // namespace

void HurdleScript::update() {
    const engine::Vec3 p = transform().position();
    transform().setPosition(engine::Vec3(0.0f, p.y, p.z));
    if (const engine::Camera* camera = engine().mainCamera())
        if (p.z < camera->transform().position().z - kRemoveBehindCamera)
            engine().destroy(gameObject());
}

}  // namespace game
