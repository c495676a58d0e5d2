/*
 * Schedules a single delayed call that switches off its own object.
 */
#include "menu/LoadingAd.h"

#include "platform/engine/GameObject.h"

namespace game {

void LoadingAd::onStart() {
    invoke(&LoadingAd::End, 4.8f);
}

void LoadingAd::End() {
    gameObject().setActive(false);
}

}  // namespace game
