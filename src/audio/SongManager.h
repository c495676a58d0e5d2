#pragma once
// Hands the main menu its song when the menu scene comes up, and loads the song records.

#include <vector>

#include "audio/Song.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"

namespace game {

class SongManager : public engine::Behaviour {
  public:
    engine::ObjectRef songHolderObject;  // carries the menu's SongHolder
    std::vector<SongRef> songs;          // every record of the resource folder "Songs"
    SongRef song;                        // the song the menu starts runs with

    // Loads the records, switches the menu on, gives it `song`, and schedules childEnable.
    void onCreate() override;
    // Switches on the first child of songHolderObject.
    void childEnable();
};

}  // namespace game
