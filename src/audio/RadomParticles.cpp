/*
 * Picks one entry of a list at random as its object is created and activates it.
 */
#include "audio/RadomParticles.h"

#include <string>

#include "platform/engine/Engine.h"

namespace game {

void RadomParticles::onCreate() {
    if (gos.empty()) {
        engine().log().warning("[RadomParticles] \"" + gameObject().name() +
                               "\" has no decorations to choose from");
        return;
    }
    // An empty list returns before this draw and so leaves the engine's random sequence as it was;
    // a missing decoration has already used one.
    const int index = engine().random().range(0, static_cast<int>(gos.size()));
    engine::GameObject* chosen = gos[static_cast<std::size_t>(index)].get();
    if (!chosen) {
        engine().log().warning("[RadomParticles] decoration " + std::to_string(index) + " of \"" +
                               gameObject().name() +
                               "\" is missing or removed: no decoration is switched on");
        return;
    }
    chosen->setActive(true);
}

}  // namespace game
