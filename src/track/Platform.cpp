/*
 * Fires a landing's animation triggers and plays one of two sounds, skipping whichever of
 * animator, sound manager or sound is absent.
 */
#include "track/Platform.h"

#include "audio/SoundManager.h"

namespace game {

void Platform::Hit(bool perfect) {
    if (anim) anim->setTrigger("Hit");
    SoundManager* sound = SoundManager::Instance();
    if (perfect) {
        if (anim) anim->setTrigger("Perfect");
        if (sound && sound->normaljump) sound->normaljump->play();
    } else if (sound && sound->jumpPerfect) {
        sound->jumpPerfect->play();
    }
}

}  // namespace game
