#include "presentation/MapVariant.h"

#include "presentation/MapAtmosphere.h"

void MapVariant::follow() {
    const int map = MapAtmosphere::shownMap();
    if (map == shown_) return;
    shown_ = map;
    // Before any map's look is on, the first map's dressing shows.
    const int pick = map >= 0 && static_cast<std::size_t>(map) < variants.size() ? map : 0;
    for (std::size_t i = 0; i < variants.size(); ++i)
        if (engine::GameObject* v = variants[i].get()) v->setActive(static_cast<int>(i) == pick);
}
