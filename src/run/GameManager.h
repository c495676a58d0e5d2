#pragma once
// The rules of one run: menu, playing or lost; the game mode and its counters; the speed steps;
// the time-trial countdown; the HUD values; failure, revives and the game over; map and character
// activation with the first-run tutorial; and the power-ups. One per game scene. The statics carry
// what must outlive a scene load (the mode, the counted game overs, what the next video pays, a
// restart in progress).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "menu/Singleton.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Template.h"
#include "platform/engine/Ui.h"
#include "run/GameMode.h"

namespace game {

class Player;

enum class GameState : std::int32_t { Menu = 0, Lost = 1, Gameplay = 2 };

class GameManager : public Singleton<GameManager> {
  public:
    bool isTestApp = false;
    bool DeletePlayerPref = false;
    std::int32_t score = 0;
    float time = 0.0f;
    std::int32_t distance = 0;
    std::int32_t bestScore = 0;
    float bestTime = 0.0f;
    std::int32_t bestDistance = 0;
    std::int32_t star = 0;
    bool canRevive = true;
    bool canreviveStar = true;
    std::int32_t gameSpeed = 1;
    float PowerUpTime = 0.0f;
    std::vector<float> PowerUpTimeArray;
    std::vector<engine::ObjectRef> maps;
    std::vector<engine::ObjectRef> currentMap;
    std::vector<engine::ObjectRef> PlayerMesh;
    bool ShowAD = true;
    engine::Ref<engine::Text> starText;
    engine::Ref<engine::Text> totalStarText;
    engine::Ref<engine::Text> Showtext;
    engine::Ref<engine::Text> yourscoreText;
    engine::Ref<engine::Text> bestscoreText;
    engine::Ref<engine::Text> BestScoreValue;
    engine::ObjectRef PlayereScoreUI;
    engine::ObjectRef Tutorial;
    engine::ObjectRef startBarrier;
    engine::ObjectRef PlayerCarPU;
    engine::ObjectRef PowerUpCollider;
    engine::ObjectRef PUProgressBar;
    engine::ObjectRef ScoreIcon;
    engine::ObjectRef TimeIcon;
    engine::ObjectRef DistanceIcon;
    engine::ObjectRef PlayTouchPanel;
    engine::ObjectRef PlayerCamera;
    engine::ObjectRef reviveStar;
    engine::ObjectRef RateUSPanel;
    engine::ObjectRef MainMenuPlayers;
    std::vector<engine::ObjectRef> Jetpack;
    std::vector<engine::ObjectRef> JumpingPU;
    std::vector<engine::ObjectRef> ModeTutorials;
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
    engine::Ref<engine::Image> levelProgress;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Animator> scoreAnim;
    engine::Ref<engine::Animator> reviveAnim;
    engine::ObjectRef revivePanel;
    engine::ObjectRef playButton;
    engine::Ref<engine::Text> levelScore;
    engine::TemplateRef destroyEffect;
    // The game's store page, opened when the player agrees to rate it.
    std::string storePageUrl = "https://velmora.example/store";

    static inline std::int32_t failCount = 0;
    static inline std::int32_t watchVid = 0;
    static inline bool isRestart = false;
    static inline std::int32_t gameMode = 0;  // a GameMode number, any number kept

    // 1.0 at step 1, then 0.2 more per step up to 1.8 at step 5.
    float GameSpeed() const;
    GameState CurrentGameState() const { return gameState; }
    static GameMode currentMode() { return modeFromNumber(gameMode); }

    void onCreate() override;
    void onStart() override;
    void update() override;

    // Run state and scoring.
    void AddScore(bool perfect);
    void IncreaseGameSpeed();
    void StartGame();
    void StartJumping();
    void SelectMode(int selectedMode);
    void closeTutorial();
    void Menu();
    void Restart();

    // Map and character.
    void ActivateMap(int selectMap);

    // Failure, revive and game over.
    void PlayerFailed();
    void ShowLevelProgress();
    void ShowGameOverPanel();
    void Revive();
    void ReviveWithStar();
    void ReviveSucceed();
    void NoThanks();
    void ShowRateUSPanel();
    void RateUS();
    void ShowGameOver();
    engine::TemplateRef GetDestroyEffect() const { return destroyEffect; }

    // Power-ups.
    void StartFlyPowerUp(bool isFlyPU, bool isjumpPU, bool IsCar);
    void EndFlyPowerUp();
    void EndPU();
    void UpdatePowerUpProgress(float value);

    // The stored character and map, checked against this scene's arrays: an index from another
    // build (or edited by hand) falls back to 0 with a warning instead of reading past the end.
    int selectedCharacter() const;
    int storedMap() const;
    engine::Animator* characterAnimator() const;
    // The run is over: no revive was left (the result shows a second later) or the offer was
    // declined. Later failure reports (the ground contact after the fall) are the same failure.
    bool gameOverPending() const { return gameOverPending_; }

  private:
    engine::Routine WaitAndFail(float waitTime);
    int checkedIndex(std::string_view key, std::size_t count, const char* what) const;

    bool gameOverPending_ = false;
};

}  // namespace game
