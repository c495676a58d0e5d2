#include "audio/SoundManager.h"

#include "platform/engine/Engine.h"
#include "track/LevelGenerator.h"

void SoundManager::PlayMusicFromBeat(int beat) {
    LevelGenerator* level = LevelGenerator::Instance();
    if (!track || !level || !level->currentSong) return;
    track->clip = level->currentSong->song;
    track->setTime(level->currentSong->TimeFromBeat(beat - 1));
    track->play();
}
