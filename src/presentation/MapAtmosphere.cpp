/*
 * Writes one map's colours straight into the main camera and the shared materials, so the map
 * enabled last decides the look.
 */
#include "presentation/MapAtmosphere.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

namespace game {

void MapAtmosphere::onEnable() {
    if (engine::Camera* cam = engine().mainCamera()) {
        cam->clearColor = clearColor;
        cam->fogColor = fogColor;
        cam->fogDensity = fogDensity;
    }
    for (const Tint& t : tints)
        if (t.material) t.material->color = t.color;
    if (ChangeMaterialColor* c = beatColors.get()) {
        c->colors = beatPalette;
        // Starts on the palette's first colour; an empty palette leaves the material as it was.
        if (c->targetMaterial && !beatPalette.empty()) c->targetMaterial->color = beatPalette[0];
    }
    shown_ = mapIndex;
}

}  // namespace game
