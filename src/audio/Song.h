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

    float length() const { return song ? song->length() : 0.0f; }
    // Whole beats in one pass of the clip (truncated).
    std::int32_t beatCount() const;
    // Start time in seconds of beat number `beat`, beat 0 being the start of the clip.
    float TimeFromBeat(int beat) const;
    // A song can be played when it lasts at least one beat; otherwise `why` says what is wrong.
    bool isPlayable(std::string* why = nullptr) const;

    // Writes `stars` under the record's name followed by "Stars". The record is data, not a
    // scene object, so the caller hands it the engine's store. Nothing reads the key back.
    void SaveData(engine::Store& store) const;
};

using SongRef = std::shared_ptr<Song>;

}  // namespace game
