#include "presentation/MapVariant.h"

#include <string>

#include "platform/engine/Engine.h"
#include "presentation/MapAtmosphere.h"

void MapVariant::follow() {
    // Before any map's look is on, the first map's dressing shows.
    const int map = MapAtmosphere::shownMap() >= 0 ? MapAtmosphere::shownMap() : 0;
    if (map == shown_ || !dress) return;
    shown_ = map;
    if (engine::GameObject* old = current_.get()) engine().destroy(*old);
    // The dressing's own behaviours wait until it is built and wired, as in a template.
    engine::Engine::Construction building(engine());
    engine::GameObject& holder =
        engine().createObject("Dressing" + std::to_string(map), &transform());
    dress(holder, map);
    current_ = engine::ObjectRef(holder);
}
