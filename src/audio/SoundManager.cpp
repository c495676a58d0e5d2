#include "audio/SoundManager.h"

#include "platform/engine/Engine.h"
#include "track/LevelGenerator.h"

namespace {
constexpr const char* kMusicVolume = "Music Volume";
}

void SoundManager::onStart() {
    Sounds(engine().store().getInt("Sound", 1) == 1);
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
    track->clip = level->currentSong->song;
    track->setTime(level->currentSong->TimeFromBeat(beat - 1));
    track->play();
}

void SoundManager::PlayMusic() {
    LevelGenerator* level = LevelGenerator::Instance();
    if (!track || !level || !level->currentSong) return;
    track->clip = level->currentSong->song;
    track->setTime(0.0f);
    track->play();
}

void SoundManager::StopTrack() {
    if (track) track->pause();
}

void SoundManager::BitSound() {
    if (SFX) SFX->playOneShot(bitCount == 0 ? blip : blop);
    bitCount += 1;
    if (bitCount > 3) bitCount = 0;
}
