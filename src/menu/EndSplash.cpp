/*
 * Schedules a single delayed call on start, which loads scene 1.
 */
#include "menu/EndSplash.h"

#include "platform/engine/Engine.h"

namespace game {

void EndSplash::onStart() {
    invoke(&EndSplash::ChangeScene, 9.0f);
}

void EndSplash::ChangeScene() {
    engine().scenes().loadScene(1);
}

}  // namespace game
