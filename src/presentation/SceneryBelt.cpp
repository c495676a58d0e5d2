#include "presentation/SceneryBelt.h"

#include "platform/engine/Engine.h"
#include "presentation/MapAtmosphere.h"

namespace game {

void SceneryBelt::onStart() {
    // Lay every set out from just behind the belt's own place.
    const float start = transform().position().z - behind + 0.5f * spacing;
    for (std::vector<engine::ObjectRef>& set : sets)
        for (std::size_t i = 0; i < set.size(); ++i)
            if (engine::GameObject* slot = set[i].get()) {
                engine::Vec3 at = slot->transform().position();
                at.z = start + spacing * static_cast<float>(i);
                slot->transform().setPosition(at);
            }
    update();
}

void SceneryBelt::update() {
    // Before any map's look is on, the first map's dressing shows.
    const int map = MapAtmosphere::shownMap() >= 0 ? MapAtmosphere::shownMap() : 0;
    if (map != shown_) show(map);
    if (shown_ < 0 || static_cast<std::size_t>(shown_) >= sets.size()) return;
    std::vector<engine::ObjectRef>& set = sets[static_cast<std::size_t>(shown_)];
    const float limit = transform().position().z - behind;
    const float length = spacing * static_cast<float>(set.size());
    for (engine::ObjectRef& ref : set)
        if (engine::GameObject* slot = ref.get()) {
            engine::Vec3 at = slot->transform().position();
            if (at.z >= limit) continue;
            while (at.z < limit)
                at.z += length;
            slot->transform().setPosition(at);
        }
}

void SceneryBelt::show(int map) {
    shown_ = map;
    for (std::size_t m = 0; m < sets.size(); ++m)
        for (engine::ObjectRef& ref : sets[m])
            if (engine::GameObject* slot = ref.get()) slot->setActive(static_cast<int>(m) == map);
}

}  // namespace game
