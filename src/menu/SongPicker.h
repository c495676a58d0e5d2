#pragma once
// The menu's song picker: arrows beside the song's name step through every song the game has —
// the bundled records, then the songs a player brought — in the library's order, wrapping round
// at either end. Each pick becomes the run's song (SongHolder::SetSong, which lights its own
// stored stars), shows its tempo and length, and is stored under "song", so the next start of
// the menu begins on it.

#include <string>
#include <vector>

#include "audio/Song.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Ui.h"

namespace engine {
class Log;
class Store;
}  // namespace engine

namespace game {

class SongHolder;

class SongPicker : public engine::Behaviour {
  public:
    engine::Ref<SongHolder> holder;
    std::vector<SongRef> songs;  // the picker's order
    engine::Ref<engine::Text> tempoText;
    engine::Ref<engine::Text> lengthText;

    void onStart() override;
    // Follows a song the holder was given from elsewhere (a script, a restart).
    void update() override;

    void NextSong();
    void PreviousSong();
    // The place of the song shown in `songs`, -1 when the holder's song is not among them.
    int current() const { return index_; }

    // The song the store's "song" names, when `songs` has it; otherwise null (and, for a name no
    // longer found — its file was removed — one message saying the menu starts on its default).
    static SongRef storedChoice(engine::Store& store, const std::vector<SongRef>& songs,
                                engine::Log& log);
    // "123.7 BPM" for a song with an exact beat, "120 BPM" for a bundled record.
    static std::string tempoLabel(const Song& song);
    // "3:05": minutes and whole seconds.
    static std::string lengthLabel(const Song& song);

  private:
    void step(int by);
    void showDetails();

    int index_ = -1;
    const Song* shown_ = nullptr;
};

}  // namespace game
