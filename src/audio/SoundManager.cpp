#include "audio/SoundManager.h"

#include <algorithm>

#include "calibration/Calibration.h"
#include "menu/StoredProgress.h"
#include "platform/engine/Engine.h"
#include "track/LevelGenerator.h"

namespace game {

namespace {
constexpr const char* kMusicVolume = "Music Volume";
// Seconds from leaving the menu to decoding the run's song: longer than any audio block.
constexpr float kRunSongDelay = 0.1f;
}  // namespace

void SoundManager::onStart() {
    Sounds(StoredProgress::isSettingOn(engine().store(), StoredProgress::kSound));
    if (MMtrack) MMtrack->play();
}

void SoundManager::Sounds(bool on) {
    if (!mainMixer) {
        engine().log().error("[SoundManager] No mixer is set: the sound setting is not applied");
        return;
    }
    if (!mainMixer->setFloat(kMusicVolume, on ? 0.0f : engine::AudioMixer::kSilenceDb))
        engine().log().error(
            "[SoundManager] The mixer exposes no \"Music Volume\": the sound setting is not "
            "applied");
}

void SoundManager::PlayMusicFromBeat(int beat) {
    LevelGenerator* level = LevelGenerator::Instance();
    if (!track || !level || !level->currentSong) return;
    level->currentSong->prepare(engine().log());  // already done as the scene loaded, normally
    track->clip = level->currentSong->song;
    // A player who hears late (a positive calibrated offset) hears each beat that much after it
    // leaves: the song starts that much ahead so the beat reaches them as the hop lands. A
    // negative offset at the clip's very start cannot begin before it and starts at 0.
    const float ahead =
        static_cast<float>(calibration::storedOffsetMs(engine().store(), &engine().log())) /
        1000.0f;
    track->setTime(std::max(0.0f, level->currentSong->TimeFromBeat(beat - 1) + ahead));
    track->play();
}

void SoundManager::PlayMusic() {
    LevelGenerator* level = LevelGenerator::Instance();
    if (!track || !level || !level->currentSong) return;
    level->currentSong->prepare(engine().log());  // already done as the scene loaded, normally
    track->clip = level->currentSong->song;
    track->setTime(0.0f);
    track->play();
}

void SoundManager::MusicForTheRun() {
    LevelGenerator* level = LevelGenerator::Instance();
    const SongRef runSong = level ? level->currentSong : nullptr;
    if (menuMusic && menuMusic != runSong) {
        if (MMtrack) {
            MMtrack->stop();
            MMtrack->clip = nullptr;  // the source lets go first, then the record
        }
        menuMusic->release();
        if (MMtrack) MMtrack->clip = menuMusic->song;
    }
    // The audio thread lets go of the menu music's samples within a block or two: the run's song
    // is decoded after that, so the two are never held at once. (A hop before then decodes it
    // at once, PlayMusicFromBeat.)
    invoke(&SoundManager::decodeRunSong, kRunSongDelay);
}

void SoundManager::decodeRunSong() {
    LevelGenerator* level = LevelGenerator::Instance();
    if (!level || !level->currentSong) return;
    level->currentSong->prepare(engine().log());
    if (track && !track->isPlaying()) track->clip = level->currentSong->song;
}

void SoundManager::StopTrack() {
    if (track) track->pause();
}

void SoundManager::BitSound() {
    if (SFX) SFX->playOneShot(bitCount == 0 ? blip : blop);
    bitCount += 1;
    if (bitCount > 3) bitCount = 0;
}

}  // namespace game
