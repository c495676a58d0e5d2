/*
 * Fills the song list and hands the chosen song to the holder object as this component is created,
 * then switches on that object's first child 0.15 seconds later. A missing object or component is
 * logged and the scene carries on.
 */
#include "audio/SongManager.h"

#include "audio/SongLibrary.h"
#include "menu/SongHolder.h"
#include "platform/engine/Engine.h"

namespace game {

void SongManager::onCreate() {
    // This copies the list but shares its records, so songs an import adds later do not appear
    // here.
    songs = SongLibrary::loadAll("Songs", engine().log());
    if (engine::GameObject* holderObject = songHolderObject.get()) {
        holderObject->setActive(true);
        if (SongHolder* holder = holderObject->getComponent<SongHolder>()) {
            holder->song = song;
        } else {
            engine().log().error("[SongManager] \"" + holderObject->name() +
                                 "\" has no SongHolder: the menu gets no song");
        }
    } else {
        engine().log().error("[SongManager] No songHolderObject is set: the menu gets no song");
    }
    invoke(&SongManager::childEnable, 0.15f);
}

void SongManager::childEnable() {
    engine::GameObject* holderObject = songHolderObject.get();
    engine::Transform* first = holderObject ? holderObject->transform().child(0) : nullptr;
    if (!first) {
        engine().log().error("[SongManager] songHolderObject has no child to switch on");
        return;
    }
    first->gameObject().setActive(true);
}

}  // namespace game
