/*
 * Loads a switch's state from the store and shows it; a press flips it, saves it and passes it to
 * the sound or game manager.
 */
#include "audio/Setting.h"

#include "audio/SoundManager.h"
#include "menu/StoredProgress.h"
#include "platform/engine/Engine.h"
#include "run/GameManager.h"

namespace game {

void Setting::onCreate() {
    isOn = StoredProgress::isSettingOn(engine().store(), settingName);
    show();
}

void Setting::ChangeSetting() {
    isOn = !isOn;
    show();
    // Stored whether or not a manager exists to apply it, so the choice is not lost.
    engine().store().setInt(settingName, isOn ? 1 : 0);
    if (settingName == StoredProgress::kSound) {
        if (SoundManager* sound = SoundManager::Instance()) sound->Sounds(isOn);
    } else if (GameManager* gm = GameManager::Instance()) {
        gm->isTutorialOn = isOn;
    }
}

void Setting::show() {
    // Exactly one picture shows, whatever the scene left active.
    if (engine::GameObject* picture = on.get()) picture->setActive(isOn);
    if (engine::GameObject* picture = off.get()) picture->setActive(!isOn);
}

}  // namespace game
