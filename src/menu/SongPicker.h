#pragma once
// The menu's song picker: arrows beside the song's name step through every song the game has —
// the bundled records, then the songs a player brought — in the library's order, wrapping round
// at either end. Each pick becomes the run's song (SongHolder::SetSong, which lights its own
// stored stars), shows its tempo and length, and is stored under "song", so the next start of
// the menu begins on it. An imported song's tempo can be halved or doubled when its octave was in
// doubt, and tapped along when no steady beat was found; either is kept in the music cache.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/Song.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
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
    // Shown for an imported song whose octave the analysis doubted, while the result stays
    // within the tempos the game lays tracks at (60 to 200 BPM).
    engine::ObjectRef halveButton;
    engine::ObjectRef doubleButton;
    // Shown for a song with no steady beat: the first press plays the song, each press after it
    // is a tap on the beat; `tapText` says how it goes, and `useTapButton` gives the song the
    // tapped tempo once enough taps agree.
    engine::ObjectRef tapButton;
    engine::Ref<engine::Text> tapText;
    engine::ObjectRef useTapButton;
    engine::Ref<engine::Text> useTapText;
    // While songs are imported off the game thread: a bar filling with the files done, and what
    // it is doing. The songs join the list when the import is done.
    engine::ObjectRef importBar;
    engine::Ref<engine::Image> importFill;
    engine::Ref<engine::Text> importText;

    // Takes the library's "Songs" as the list (and the holder's song first when the library does
    // not have it); again whenever the library's songs change.
    void useLibrary();

    void onStart() override;
    // Follows a song the holder was given from elsewhere (a script, a restart).
    void update() override;

    void NextSong();
    void PreviousSong();
    // Picks the song of exactly that name as the arrows would; false when the list has none.
    bool pickNamed(const std::string& name);
    void HalveTempo();
    void DoubleTempo();
    void TapTempo();
    void UseTappedTempo();

    // The beat the taps follow: a straight line through the tap times (seconds into the song)
    // against their beat numbers, each tap counted on the nearest beat, so a skipped beat does
    // not halve the tempo. Null when fewer than kMinTaps taps, a beat outside 60 to 200 BPM, or
    // taps too scattered to be one beat.
    struct Tapped {
        double period = 0.0;
        double firstBeat = 0.0;  // the earliest beat at or after the song's start
    };
    static constexpr int kMinTaps = 8;
    static std::optional<Tapped> fitTaps(const std::vector<double>& taps);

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
    void choose(std::size_t index);
    void showDetails();
    void changeOctave(double factor);
    void startTapping(Song& song);
    void stopTapping();

    void followImport();

    std::uint32_t changesSeen_ = 0;
    bool picked_ = false;  // a pick in this scene: a late import must not undo it
    std::size_t importDoneShown_ = static_cast<std::size_t>(-1);
    bool tapping_ = false;
    bool tapLoading_ = false;  // the first tap waits for the song's decode (window only)
    std::vector<double> taps_;

    int index_ = -1;
    const Song* shown_ = nullptr;
};

}  // namespace game
