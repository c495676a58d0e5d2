#pragma once
// The track of a run: platforms one beat apart along +z, laid when the run starts and then one
// per landing, recycled through a pool of still and a pool of moving platforms. It also places
// the pickups, the hurdles and the "Start" platform that begins every pass of the song.

#include <cstdint>
#include <vector>

#include "audio/Song.h"
#include "menu/Singleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Template.h"

namespace game {

class Player;
class Pool;

class LevelGenerator : public Singleton<LevelGenerator> {
  public:
    SongRef currentSong;
    int platformsPassed = 0;
    int platformsDrawn = 7;
    float levelWidth = 10.0f;
    float movingPlatformChance = 0.2f;
    engine::Ref<Player> player;
    engine::Ref<Pool> platformPool;
    engine::Ref<Pool> movingPlatformPool;
    std::vector<engine::TemplateRef> InitTemplates;
    std::vector<engine::TemplateRef> hurdles;
    bool checkPU = false;
    bool checkMode2 = false;
    int platformCount = 0;
    bool nextPlatformIsStart = false;
    float lastPlatformZ = 0.0f;
    float posX = 0.0f;
    std::vector<engine::ObjectRef> platformList;

    // Beats in one pass of the current song; 0 without a playable song.
    int beatPerSong() const;
    // The z spacing of platforms: the distance covered in one beat at the player's base speed.
    float distanceBetweenPlatforms() const;

    void StartWithSong();
    engine::Transform* GetNextPlatform();
    engine::Transform* GetSpecificPlatform(int id);
    void NormalMode();
    void ImpossibleMode();
    void SpawnHurdles();
    void Reposition(engine::GameObject& platform, int id);
    void SpawnStar_PowerUp(engine::Transform& plat);

  private:
    void IncreaseDificulty();
};

}  // namespace game
