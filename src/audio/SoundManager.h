#pragma once
// The game scene's sound: every audio source, the mixer level that mutes the music, the run's
// song played in step with the track, and the four-count clicks.

#include <cstdint>

#include "audio/Song.h"
#include "menu/Singleton.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/AudioMixer.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Handle.h"

namespace game {

class SoundManager : public Singleton<SoundManager> {
  public:
    engine::Ref<engine::AudioSource> SFX;          // one-shot clicks of BitSound
    engine::Ref<engine::AudioSource> track;        // the run's song
    engine::Ref<engine::AudioSource> MMtrack;      // the main-menu music
    engine::Ref<engine::AudioSource> starCollect;  // a star picked up
    engine::Ref<engine::AudioSource> puCollect;    // a power-up picked up
    engine::Ref<engine::AudioSource> jumpSound;    // a landing with the jump power-up on
    engine::Ref<engine::AudioSource> normaljump;   // a perfect landing
    engine::Ref<engine::AudioSource> fallSound;    // the run is lost
    engine::Ref<engine::AudioSource> jetpack;      // the flight power-up starts
    engine::Ref<engine::AudioSource> jumpPerfect;  // a landing that is not perfect
    // The engine's mixer, holding the exposed level "Music Volume" (decibels).
    engine::AudioMixer* mainMixer = nullptr;
    engine::AudioClipRef blip;  // first click of a four-count
    engine::AudioClipRef blop;  // the other three
    std::int32_t bitCount = 0;  // position in the four-count, 0 to 3
    SongRef menuMusic;          // the record MMtrack plays, when it plays one

    // Applies the stored sound setting, then starts the menu music.
    void onStart() override;

    // "Music Volume" to 0 dB when on, to -80 dB (silence) when off.
    void Sounds(bool on);
    // Play the run's song from the start of beat `beat` (beat 1 is the start of the clip),
    // shifted ahead by the stored audio offset ("audioOffsetMs", positive: the player hears late).
    void PlayMusicFromBeat(int beat);
    // Play the run's song from the start of its clip.
    void PlayMusic();
    // The menu is left for a run: the menu music's samples are given back and the run's song
    // starts decoding on a worker (Song::decodeSoon), so the two are never held at once and no
    // frame decodes it. Where frames may wait (headless), the song is taken a moment later, on a
    // fixed frame; in the window, on the first frame the worker is done.
    void MusicForTheRun();
    // Whether the run can start now with its song decoded: always where frames may wait for a
    // decode; in the window, once the run's song has no decode still under way. The touch that
    // starts a run waits for it (StartTouchArea).
    bool RunSongReady() const;
    // Puts a finished background decode on its source (the window): the menu's music, begun as
    // the scene loaded, and the run's song.
    void update() override;
    // Pause the run's song where it is; the next PlayMusicFromBeat sets where it goes on.
    void StopTrack();
    // One click of a four-count: blip, blop, blop, blop, then blip again.
    void BitSound();

  private:
    void decodeRunSong();
};

}  // namespace game
