#pragma once
// A song record: its clip, its tempo and the most stars collected in one run with it. Records
// are shared (SongRef): every holder sees the same `stars`.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/AudioClip.h"

namespace engine {
class Store;
}

namespace game {

class Song {
  public:
    std::string name;
    engine::AudioClipRef song;
    std::int32_t BPM = 0;
    std::int32_t stars = 1;  // a new record starts at 1
    // A song a player brought keeps the beat its analysis found: the exact period and the time
    // of its first beat, in seconds (an integer BPM would drift 0.43 s over three minutes at
    // 123.7). Zero for the bundled records, whose beats follow `BPM` from the clip's start.
    double beatPeriod = 0.0;
    double firstBeat = 0.0;

    bool exactBeat() const { return beatPeriod > 0.0; }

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
};

using SongRef = std::shared_ptr<Song>;

}  // namespace game
