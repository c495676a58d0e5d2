#include "audio/ChangeMaterialColor.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace game {

void ChangeMaterialColor::ChangeColor() {
    // Without a material or a colour there is nothing to set: leave the material as it is and
    // draw nothing, so the run's other draws stay as they would be.
    if (!targetMaterial || colors.empty()) {
        if (!faultReported_) {
            faultReported_ = true;
            engine().log().warning(
                "[ChangeMaterialColor] \"" + gameObject().name() + "\" has " +
                (targetMaterial ? std::string("no colors") : std::string("no target material")) +
                ": nothing is recoloured");
        }
        return;
    }
    const int index = engine().random().range(0, static_cast<int>(colors.size()));
    targetMaterial->color = colors[static_cast<std::size_t>(index)];
}

}  // namespace game
