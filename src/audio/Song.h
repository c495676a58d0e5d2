#pragma once
// A song record: its clip, its tempo and the most stars collected in one run with it. Records
// are shared (SongRef): every holder sees the same `stars`.
//
// A record read from a folder starts with a header-only clip (its length, no samples): a song is
// decoded when it is about to play (prepare()), so the ones that never play take no memory.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/AudioClip.h"
#include "platform/engine/AudioDecodeJob.h"

namespace engine {
class Log;
class Store;
}  // namespace engine

namespace game {

class Song {
  public:
    std::string name;
    engine::AudioClipRef song;
    std::int32_t BPM = 0;
    std::int32_t stars = 1;  // a new record starts at 1
    // The file `song` is decoded from; empty when the clip is all there is (made in memory).
    std::filesystem::path audioFile;

    // Decodes the song's audio file when only its header has been read, replacing `song` with
    // the decoded clip. A file that cannot be decoded is reported once; the song keeps its
    // header-only clip, so it plays in silence with its length and beats unchanged. True when
    // `song` has samples to play.
    bool prepare(engine::Log& log);
    // Gives the decoded samples back (the header-only clip again) once no source plays them:
    // a song that cannot play soon takes no memory. The next prepare() decodes it afresh. A
    // decode under way is stopped.
    void release();

    // Starts decoding the song's file on a thread of its own (engine::AudioDecodeJob), when only
    // its header has been read and no decode is under way: the song that will play next is
    // decoded while frames go on. prepare() then takes the worker's clip, waiting for it if it
    // must; poll() takes it only once it is there. The game thread never decodes it itself.
    void decodeSoon();
    // Takes the background decode's clip once it is done, without waiting (a failure reported as
    // prepare() reports it). True when `song` has samples to play.
    bool poll(engine::Log& log);
    // Whether prepare() would return without waiting for the worker.
    bool decodeReady() const { return !decoding_ || decoding_->finished(); }
    bool decoding() const { return decoding_ != nullptr; }

    // Whether frames may wait for a song's background decode (the headless runner and tests,
    // where the frames must come out the same whatever the worker's speed) or never do (the
    // window, where the run's start waits for the song instead: SoundManager::RunSongReady).
    static void setFramesWaitForDecodes(bool on);
    static bool framesWaitForDecodes();
    // A song a player brought keeps the beat its analysis found: the exact period and the time
    // of its first beat, in seconds (an integer BPM would drift 0.43 s over three minutes at
    // 123.7). Zero for the bundled records, whose beats follow `BPM` from the clip's start.
    double beatPeriod = 0.0;
    double firstBeat = 0.0;

    bool exactBeat() const { return beatPeriod > 0.0; }

    // A song a player brought: its content key in the import's cache (empty for the bundled
    // records), whether its analysis doubted the tempo's octave (the menu offers halve and
    // double), and whether it found no steady beat at all: such a song has no tempo, and cannot
    // be played, until the player taps one along.
    std::string importKey;
    bool octaveDoubt = false;
    bool noSteadyBeat = false;

    float length() const { return song ? song->length() : 0.0f; }
    // Whole beats in one pass of the clip (truncated), from the first beat on.
    std::int32_t beatCount() const;
    // Start time in seconds of beat number `beat`, beat 0 being the start of the clip (the first
    // beat, for a song with an exact beat).
    float TimeFromBeat(int beat) const;
    // The length of one beat in seconds: the exact period, else 60 / BPM.
    float beatSeconds() const;
    // A song can be played when it lasts at least one beat; otherwise `why` says what is wrong.
    bool isPlayable(std::string* why = nullptr) const;

    // Writes `stars` under the record's name followed by "Stars". The record is data, not a
    // scene object, so the caller hands it the engine's store. Nothing reads the key back.
    void SaveData(engine::Store& store) const;

  private:
    // Puts a decode's result in place of the header-only clip, or reports why there is none.
    bool install(engine::AudioDecodeJob::Result result, engine::Log& log);

    engine::AudioClipRef header_;  // the header-only clip, while `song` is the decoded one
    bool decodeFailed_ = false;
    // A decode on its worker; shared so that records stay copyable (a copy sees the same one).
    std::shared_ptr<engine::AudioDecodeJob> decoding_;
};

using SongRef = std::shared_ptr<Song>;

}  // namespace game
