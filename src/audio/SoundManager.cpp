#include "audio/SoundManager.h"

#include <algorithm>

#include "calibration/Calibration.h"
#include "menu/StoredProgress.h"
#include "platform/engine/Engine.h"
#include "track/LevelGenerator.h"

namespace game {

namespace {
constexpr const char* kMusicVolume = "Music Volume";
// Seconds from leaving the menu to taking the run's song where frames wait for its decode: the
// same frame whatever the worker's speed.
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
        menuMusic->release();
        if (MMtrack) {
            MMtrack->clip = menuMusic->song;  // the header: the source lets go of the samples
            MMtrack->stop();                  // and the render side hears of it now
        }
        // Headless the menu's samples are gone before the worker starts on the run's song; with
        // a device its thread lets go within a block or two, while the worker is still at the
        // song's first seconds.
        engine().mixer().settleReleases();
    }
    if (runSong) runSong->decodeSoon();
    if (Song::framesWaitForDecodes()) invoke(&SoundManager::decodeRunSong, kRunSongDelay);
}

bool SoundManager::RunSongReady() const {
    if (Song::framesWaitForDecodes()) return true;
    const LevelGenerator* level = LevelGenerator::Instance();
    return !level || !level->currentSong || level->currentSong->decodeReady();
}

void SoundManager::update() {
    if (menuMusic && menuMusic->decoding() && menuMusic->decodeReady()) {
        // The menu's music decoded on its worker: it takes the silent header's place.
        const bool wasPlaying = MMtrack && MMtrack->isPlaying();
        const engine::AudioClipRef header = menuMusic->song;
        menuMusic->prepare(engine().log());
        // Only while the source still plays the header (not a song being tapped along).
        if (MMtrack && MMtrack->clip == header && header != menuMusic->song) {
            MMtrack->stop();
            MMtrack->clip = menuMusic->song;
            if (wasPlaying) MMtrack->play();
        }
    }
    LevelGenerator* level = LevelGenerator::Instance();
    if (!level || !level->currentSong || !level->currentSong->decoding()) return;
    if (level->currentSong->decodeReady()) decodeRunSong();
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
