#pragma once
// A song record: its clip, its tempo and the most stars collected in one run with it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/AudioClip.h"

class Song {
  public:
    std::string name;
    engine::AudioClipRef song;
    std::int32_t BPM = 0;
    std::int32_t stars = 0;

    float length() const { return song ? song->length() : 0.0f; }
    // Whole beats in one pass of the clip (truncated).
    std::int32_t beatCount() const;
    // Start time in seconds of beat number `beat`, beat 0 being the start of the clip.
    float TimeFromBeat(int beat) const;
    // A song can be played when it lasts at least one beat; otherwise `why` says what is wrong.
    bool isPlayable(std::string* why = nullptr) const;
};

using SongRef = std::shared_ptr<Song>;
