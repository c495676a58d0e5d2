#pragma once
// The rules of one run. This holds what the track and the player need of it so far: the game
// mode, the speed steps, the power-up flags, the time-trial switches, the per-mode counters, the
// character objects and the tutorial markers. The rest of the run rules (HUD, failure, revives,
// records, power-ups) build on these fields.

#include <cstdint>
#include <vector>

#include "menu/Singleton.h"
#include "platform/engine/GameObject.h"

class Player;

enum class GameState : std::int32_t { Menu = 0, Lost = 1, Gameplay = 2 };

class GameManager : public Singleton<GameManager> {
  public:
    std::int32_t score = 0;
    float time = 0.0f;
    std::int32_t distance = 0;
    std::int32_t star = 0;
    std::int32_t gameSpeed = 1;
    std::vector<engine::ObjectRef> PlayerMesh;
    std::vector<engine::ObjectRef> tutEffect;
    bool isFlying = false;
    bool isJumpingPU = false;
    bool isCarPU = false;
    bool startTime = false;
    bool timeTrialMode = false;
    bool isTutorialOn = true;
    float Timer = 10.0f;
    GameState gameState = GameState::Menu;
    engine::Ref<Player> player;

    static inline std::int32_t gameMode = 0;

    // 1.0 at step 1, then 0.2 more per step up to 1.8 at step 5.
    float GameSpeed() const;
    GameState CurrentGameState() const { return gameState; }

    void onCreate() override;
    void AddScore(bool perfect);
    void IncreaseGameSpeed();
    void StartJumping();
    void PlayerFailed();
};
