#include "run/GameManager.h"

#include <string>

#include "audio/SoundManager.h"
#include "menu/NumberText.h"
#include "menu/StoredProgress.h"
#include "menu/UIManager.h"
#include "menu/UiHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/services/Analytics.h"
#include "platform/services/UrlOpener.h"
#include "player/Player.h"
#include "run/TutorialSlowMotion.h"
#include "services/_ads_manager.h"
#include "track/LevelGenerator.h"

namespace game {

namespace sp = StoredProgress;

namespace {

constexpr std::int32_t kStarRevivePrice = 3;
constexpr std::int32_t kTestBuildStars = 5000;  // a test build's balance on its first run

}  // namespace

float GameManager::GameSpeed() const {
    return 1.0f + static_cast<float>(gameSpeed - 1) * 0.2f;
}

int GameManager::checkedIndex(std::string_view key, std::size_t count, const char* what) const {
    const int stored = engine().store().getInt(key, 0);
    if (stored >= 0 && static_cast<std::size_t>(stored) < count) return stored;
    if (count == 0) return 0;
    engine().log().warning("[GameManager] stored \"" + std::string(key) + "\" is " +
                           std::to_string(stored) + " but the scene has " + std::to_string(count) +
                           " " + what + "; using 0");
    return 0;
}

int GameManager::selectedCharacter() const {
    return checkedIndex(sp::kPlayer, PlayerMesh.size(), "characters");
}
int GameManager::storedMap() const {
    return checkedIndex(sp::kMap, currentMap.size(), "maps");
}

engine::Animator* GameManager::characterAnimator() const {
    const int i = selectedCharacter();
    if (static_cast<std::size_t>(i) >= PlayerMesh.size()) return nullptr;
    engine::GameObject* mesh = PlayerMesh[static_cast<std::size_t>(i)].get();
    return mesh ? mesh->getComponentInChildren<engine::Animator>(true) : nullptr;
}

// ------------------------------------------------------------------------------ lifecycle

void GameManager::onCreate() {
    Singleton<GameManager>::onCreate();
    player = engine::Ref<Player>(engine().findFirst<Player>());
    engine::Store& store = engine().store();
    bestScore = store.getInt(sp::kBestScore, 0);
    bestTime = store.getFloat(sp::kBestTime, 0.0f);
    bestDistance = store.getInt(sp::kBestDistance, 0);
    isTutorialOn = sp::isSettingOn(store, sp::kTutorial);
}

void GameManager::onStart() {
    engine::Store& store = engine().store();
    if (DeletePlayerPref) store.deleteAll();
    canRevive = true;
    canreviveStar = true;
    const GameMode mode = currentMode();
    if (mode == GameMode::TimeTrial) {
        setText(scoreText, NumberText::twoDecimals(Timer));
        setText(BestScoreValue, NumberText::twoDecimals(store.getFloat(sp::kBestTime, 0.0f)));
        show(TimeIcon, true);
    } else if (mode == GameMode::Distance) {
        setText(scoreText, NumberText::integer(distance));
        setText(BestScoreValue, NumberText::integer(store.getInt(sp::kBestDistance, 0)));
        show(DistanceIcon, true);
    } else {
        setText(scoreText, NumberText::integer(score));
        setText(BestScoreValue, NumberText::integer(store.getInt(sp::kBestScore, 0)));
        show(ScoreIcon, true);
    }
    setText(Showtext, NumberText::integer(star));
    if (engine::Animator* anim = scoreAnim.get())
        if (anim->gameObject().activeInHierarchy() && anim->enabled) anim->setTrigger("Up");
    show(currentMap, storedMap(), true);
    engine().clock().targetFrameRate = 300;
}

void GameManager::update() {
    if (!startTime) return;
    const float dt = engine().clock().deltaTime;
    time += dt;
    Timer -= dt;
    setText(scoreText, NumberText::twoDecimals(Timer));
    if (Timer <= 0.0f) {
        if (Player* p = player.get()) p->StopMoving();
        PlayerFailed();
        Timer = 10.0f;
        // The clock stops with the run, as it does at a fall: left running it would count the
        // time on the revive offer as time survived and hand a revived player a part-spent
        // countdown.
        startTime = false;
    }
}

// ------------------------------------------------------------------------------ run state and
// scoring

void GameManager::AddScore(bool perfect) {
    const GameMode mode = currentMode();
    if (mode == GameMode::Impossible) {
        score += perfect ? 10 : 5;
        setText(scoreText, NumberText::integer(score));
    } else if (countsDistance(mode)) {
        distance += 1;
        setText(scoreText, NumberText::integer(distance));
    } else if (perfect) {
        Timer += 1.0f;  // the text follows at the next frame
    }
    if (engine::Animator* anim = scoreAnim.get()) {
        anim->setTrigger("Up");
        // Only the look: the HUD says "Perfect!" (a scene without the cue ignores it).
        if (perfect && anim->hasParameter("Perfect")) anim->setTrigger("Perfect");
    }
    setText(Showtext, NumberText::integer(star));
}

void GameManager::IncreaseGameSpeed() {
    if (gameSpeed < 5) ++gameSpeed;
}

void GameManager::StartGame() {
    if (gameState == GameState::Menu || gameState == GameState::Lost) {
        if (gameState == GameState::Menu) star = 0;
        gameState = GameState::Gameplay;
        Player* p = player.get();
        if (p) p->StartMoving();
        if (SoundManager* sound = SoundManager::Instance())
            if (p) sound->PlayMusicFromBeat(p->platformHitCount);
    }
    if (UIManager* ui = UIManager::Instance()) ui->ShowHUD(true);
}

void GameManager::StartJumping() {
    if (engine::Animator* anim = characterAnimator()) anim->setBool("start", true);
}

void GameManager::SelectMode(int selectedMode) {
    gameMode = selectedMode;
    // Exactly when the time trial is chosen: picking it and then another mode in the same menu
    // visit must not leave a countdown running in a distance run.
    const GameMode mode = modeFromNumber(selectedMode);
    timeTrialMode = mode == GameMode::TimeTrial;
    LevelGenerator* level = LevelGenerator::Instance();
    if (mode == GameMode::Distance) {
        show(DistanceIcon, true);
        show(TimeIcon, false);
        show(ScoreIcon, false);
        setText(scoreText, NumberText::integer(distance));
        if (level) level->NormalMode();
    } else if (mode == GameMode::TimeTrial) {
        show(TimeIcon, true);
        show(DistanceIcon, false);
        show(ScoreIcon, false);
        Timer = 10.0f;
        setText(scoreText, NumberText::twoDecimals(Timer));
        if (level) level->NormalMode();
    } else {
        if (level) level->ImpossibleMode();
        show(ScoreIcon, true);
        show(DistanceIcon, false);
        show(TimeIcon, false);
        setText(scoreText, NumberText::integer(score));
    }
}

void GameManager::closeTutorial() {
    show(Tutorial, false);
    if (SoundManager* sound = SoundManager::Instance())
        if (sound->MMtrack) sound->MMtrack->stop();
}

void GameManager::Menu() {
    engine().scenes().loadScene(1);
}

void GameManager::Restart() {
    isRestart = true;
    engine().scenes().loadScene(1);
}

// ------------------------------------------------------------------------------ map and character

void GameManager::ActivateMap(int selectMap) {
    for (int i = 0; i < 3; ++i)
        show(currentMap, i, false);
    show(maps, selectMap, true);
    show(currentMap, selectMap, true);
    const int character = selectedCharacter();
    // Only the selected character rides: one browsed or chosen earlier in this menu visit would
    // otherwise stay visible beside it.
    for (std::size_t i = 0; i < PlayerMesh.size(); ++i)
        if (static_cast<int>(i) != character) show(PlayerMesh[i], false);
    show(PlayerMesh, character, true);
    if (currentMode() == GameMode::Impossible) {
        PowerUpTime = 4.0f;
    } else if (static_cast<std::size_t>(character) < PowerUpTimeArray.size()) {
        PowerUpTime = PowerUpTimeArray[static_cast<std::size_t>(character)];
    }
    if (UIManager* ui = UIManager::Instance()) ui->ShowHUD(true);
    if (isTutorialOn) {
        // One card, the mode's own: a set-up made again after the mode changed would otherwise
        // leave the earlier mode's card up beside it.
        for (int i = 0; i < static_cast<int>(ModeTutorials.size()); ++i)
            if (i != gameMode) show(ModeTutorials, i, false);
        show(ModeTutorials, gameMode, true);
    }
    engine::Store& store = engine().store();
    if (!sp::isFlagSet(store, sp::kFirstTime)) {
        show(Tutorial, true);
        sp::setFlag(store, sp::kFirstTime);
        engine().clock().timeScale = kTutorialTimeScale;
        show(tutEffect, 0, true);
        show(startBarrier, false);
        if (isTestApp) sp::setStars(store, kTestBuildStars);
    }
    if (engine::GameObject* cam = PlayerCamera.get())
        if (engine::Transform* parent = cam->transform().parent())
            parent->gameObject().setActive(false);
    services::Analytics& events = services::analytics();
    events.CustomEvent("map_selected", {{"_index", selectMap}});
    events.CustomEvent("mode_selected", {{"_index", gameMode}});
    events.CustomEvent("character_selected", {{"_index", character}});
}

// ------------------------------------------------------------------------------ failure and revive

void GameManager::PlayerFailed() {
    engine::GameObject* panel = revivePanel.get();
    if (panel && panel->activeSelf()) return;
    // Once the run is over, a later report is the same failure, not a new one: the ground contact
    // that follows a fall comes within the second before the result shows, or after a decline
    // while the rate-us prompt has hidden the revive panel.
    if (gameOverPending_) return;

    gameState = GameState::Lost;
    SoundManager* sound = SoundManager::Instance();
    if (sound) sound->StopTrack();

    if (canRevive) {
        show(revivePanel, true);
        show(reviveStar, false);
    } else if (canreviveStar || inTutorialSlowMotion(engine().clock())) {
        show(revivePanel, true);
        show(reviveStar, true);
    } else {
        gameOverPending_ = true;
        startRoutine(WaitAndFail(1.0f));
        if (panel)
            if (auto* anim = panel->getComponent<engine::Animator>()) anim->enabled = false;
        if (engine::GameObject* c = childOf(revivePanel, 3)) c->setActive(true);
        if (engine::GameObject* c = childOf(revivePanel, 0)) c->setActive(false);
    }
    if (UIManager* ui = UIManager::Instance()) ui->ShowHUD(false);

    LevelGenerator* level = LevelGenerator::Instance();
    if (level && level->currentSong && level->currentSong->stars < star) {
        level->currentSong->stars = star;
        level->currentSong->SaveData(engine().store());
    }

    engine::Store& store = engine().store();
    const GameMode mode = currentMode();
    if (mode == GameMode::Impossible) {
        if (score > bestScore) store.setInt(sp::kBestScore, score);
        setText(BestScoreValue, NumberText::integer(store.getInt(sp::kBestScore, 0)));
    } else if (mode == GameMode::TimeTrial) {
        if (time > bestTime) store.setFloat(sp::kBestTime, time);
        setText(BestScoreValue, NumberText::twoDecimals(store.getFloat(sp::kBestTime, 0.0f)));
        setText(bestscoreText, "Best Time");
    } else {
        if (distance > bestDistance) store.setInt(sp::kBestDistance, distance);
        setText(BestScoreValue, NumberText::integer(store.getInt(sp::kBestDistance, 0)));
        setText(bestscoreText, "Best Distance");
    }
    if (sound && sound->fallSound) sound->fallSound->play();
    ShowLevelProgress();
    store.flush();
    if (_ads_manager* a = ads()) {
        a->_show_admob_Banner_new(AdPosition::Top, AdSize::Banner, false);
        a->reportScore();
    }
}

void GameManager::ShowLevelProgress() {
    const GameMode mode = currentMode();
    if (countsDistance(mode)) {
        setText(yourscoreText, "Distance Covered");
        setText(levelScore, NumberText::integer(distance));
    } else if (mode == GameMode::TimeTrial) {
        setText(yourscoreText, "Time Survived");
        setText(levelScore, NumberText::twoDecimals(time) + " sec");
    } else {
        setText(levelScore, NumberText::integer(score));
    }
    setText(starText, NumberText::integer(star));
    setText(totalStarText, NumberText::integer(sp::stars(engine().store())));
}

engine::Routine GameManager::WaitAndFail(float waitTime) {
    co_await engine::WaitSeconds{waitTime};
    show(revivePanel, true);
    if (reviveAnim) ShowGameOverPanel();
}

void GameManager::ShowGameOverPanel() {
    if (engine::Animator* anim = reviveAnim.get()) anim->setTrigger("No");
    engine::Store& store = engine().store();
    services::analytics().CustomEvent("level_complete",
                                      {{"level_index", store.getInt(sp::kTotalGames, 0)}});
    services::analytics().CustomEvent("totalstars_collected", {{"_index", sp::stars(store)}});
}

void GameManager::Revive() {
    watchVid = 0;
    if (_ads_manager* a = ads()) a->_show_rewarded_video_admob();
}

void GameManager::ReviveWithStar() {
    if (!sp::spendStars(engine().store(), kStarRevivePrice)) return;
    star = star > 2 ? star - 3 : 0;
    ReviveSucceed();
}

void GameManager::ReviveSucceed() {
    if (!canRevive) canreviveStar = false;
    if (!inTutorialSlowMotion(engine().clock())) canRevive = false;
    if (Player* p = player.get()) p->Revive();
    show(revivePanel, false);
    show(playButton, true);
    const int character = selectedCharacter();
    show(PlayerMesh, character, true);
    if (static_cast<std::size_t>(character) < PlayerMesh.size())
        if (engine::GameObject* mesh = PlayerMesh[static_cast<std::size_t>(character)].get()) {
            if (auto* anim = mesh->getComponentInChildren<engine::Animator>(true)) {
                anim->setBool("revive", true);
                anim->setBool("fly", false);
                anim->setBool("jump", false);
                anim->setBool("car", false);
            }
            if (engine::Transform* parent = mesh->transform().parent())
                if (auto* body = parent->gameObject().getComponent<engine::RigidBody>())
                    body->constraints = engine::kFreezePositionX | engine::kFreezePositionZ |
                                        engine::kFreezeRotationY | engine::kFreezeRotationZ;
        }
    if (UIManager* ui = UIManager::Instance()) ui->ShowHUD(true);
    setText(Showtext, NumberText::integer(star));
    if (_ads_manager* a = ads()) a->hideBanner(false);
}

void GameManager::NoThanks() {
    gameOverPending_ = true;
    ShowAD = false;
    ++failCount;
    engine().log().info("FAIL COUNT + " + std::to_string(failCount));
    if (failCount % 2 == 0 && failCount != 0 && !sp::isFlagSet(engine().store(), sp::kRate)) {
        ShowRateUSPanel();
    } else if (reviveAnim) {
        ShowGameOverPanel();
    }
    if (_ads_manager* a = ads()) {
        a->Comp_ad();
        engine().log().info("showIntestitialADGM");
    }
}

void GameManager::ShowRateUSPanel() {
    show(revivePanel, false);
    if (engine::GameObject* c = childOf(revivePanel, 3)) c->setActive(false);
    show(RateUSPanel, true);
    engine().log().info("Showing RateUS");
}

void GameManager::RateUS() {
    sp::setFlag(engine().store(), sp::kRate);
    show(RateUSPanel, false);
    show(revivePanel, true);
    // The prompt hid the result; bring it back as the decline does, whatever the animator does.
    if (engine::GameObject* c = childOf(revivePanel, 3)) c->setActive(true);
    if (reviveAnim) ShowGameOverPanel();
    services::urlOpener().open(storePageUrl);
}

void GameManager::ShowGameOver() {
    show(RateUSPanel, false);
    show(revivePanel, true);
    if (engine::GameObject* c = childOf(revivePanel, 3)) c->setActive(true);
    if (reviveAnim) ShowGameOverPanel();
}

// ------------------------------------------------------------------------------ power-ups

void GameManager::StartFlyPowerUp(bool isFlyPU, bool isjumpPU, bool IsCar) {
    isJumpingPU = isjumpPU;
    isFlying = isFlyPU;
    isCarPU = IsCar;
    show(PowerUpCollider, true);
    show(PUProgressBar, true);
    const int character = selectedCharacter();
    if (engine::GameObject* bar = PUProgressBar.get())
        if (auto* anim = bar->getComponent<engine::Animator>())
            anim->setInteger("PUvalue", currentMode() == GameMode::Impossible ? 1 : character);
    engine::Animator* anim = characterAnimator();
    if (isFlyPU) {
        if (anim) anim->setBool("fly", true);
        show(Jetpack, character, true);
        if (SoundManager* sound = SoundManager::Instance())
            if (sound->jetpack) sound->jetpack->play();
    } else if (isJumpingPU) {
        if (anim) anim->setBool("jump", true);
        show(JumpingPU, character, true);
    } else if (isCarPU) {
        if (anim) anim->setBool("car", true);
        show(PlayerCarPU, true);
    }
}

void GameManager::EndFlyPowerUp() {
    show(PUProgressBar, false);
    isCarPU = false;
    isFlying = false;
    isJumpingPU = false;
    invoke(&GameManager::EndPU, 1.0f);
    const int character = selectedCharacter();
    engine::Animator* anim = characterAnimator();
    if (anim) anim->setBool("fly", false);
    show(Jetpack, character, false);
    if (anim) {
        anim->setBool("jump", false);
        anim->setBool("car", false);
    }
    show(PlayerCarPU, false);
    show(JumpingPU, character, false);
}

void GameManager::EndPU() {
    show(PowerUpCollider, false);
}

void GameManager::UpdatePowerUpProgress(float /*value*/) {
    // The bar is emptied whatever the value: lerp(1, 0, 5) with the factor clamped is 0.
    if (engine::Image* bar = levelProgress.get())
        bar->setFillAmount(engine::lerp(1.0f, 0.0f, 5.0f));
}

}  // namespace game
