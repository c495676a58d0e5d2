#pragma once
// Music and sound effects of the game scene. So far: the run's music, played from a beat, and
// the landing and jump sounds.

#include "menu/Singleton.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Handle.h"

class SoundManager : public Singleton<SoundManager> {
  public:
    engine::Ref<engine::AudioSource> track;
    engine::Ref<engine::AudioSource> jumpSound;
    engine::Ref<engine::AudioSource> normaljump;
    engine::Ref<engine::AudioSource> jumpPerfect;

    // Play the run's song from the start of beat `beat` (beat 1 is the start of the clip).
    void PlayMusicFromBeat(int beat);
};
