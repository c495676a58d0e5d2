#include "scenes/GameScenes.h"

#include <string_view>

#include "menu/UIManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "run/GameManager.h"
#include "scenes/StartScene.h"
#include "scenes/TrackDemoScene.h"

namespace scenes {
namespace {

using engine::Vec2;

engine::UiRect& uiObject(engine::Engine& e, std::string_view name, engine::GameObject* parent) {
    return e.createObject(name, parent ? &parent->transform() : nullptr)
        .addComponent<engine::UiRect>();
}

// The interface of the game scene: the menu with the best score, the in-run HUD and the run's
// interface, and the manager that switches them.
void buildGameInterface(engine::Engine& e) {
    engine::UiRect& canvas = uiObject(e, "Canvas", nullptr);
    canvas.stretch();
    engine::GameObject& canvasObj = canvas.gameObject();

    engine::UiRect& menu = uiObject(e, "MainMenu", &canvasObj);
    menu.stretch();
    auto& menuAnim = menu.gameObject().addComponent<engine::Animator>();
    menuAnim.declareTrigger("Close");

    engine::UiRect& best = uiObject(e, "BestScoreText", &menu.gameObject());
    best.anchorMin = best.anchorMax = best.pivot = Vec2(0.5f, 1.0f);
    best.anchoredPosition = Vec2(0.0f, -120.0f);
    best.size = Vec2(400.0f, 64.0f);
    auto& bestText = best.gameObject().addComponent<engine::Text>();
    bestText.fontSize = 48;

    engine::UiRect& hud = uiObject(e, "HUDPanel", &canvasObj);
    hud.stretch();
    hud.gameObject().setActive(false);  // shown when a run is set up

    engine::UiRect& gameUI = uiObject(e, "GameUI", &canvasObj);
    gameUI.stretch();
    gameUI.gameObject().setActive(false);  // shown when the menu closes

    auto& ui = e.createObject("UIManager").addComponent<UIManager>();
    ui.HUDPanel = engine::ObjectRef(hud.gameObject());
    ui.menuAnim = engine::Ref<engine::Animator>(menuAnim);
    ui.gameUI = engine::ObjectRef(gameUI.gameObject());
    ui.bestScoreText = engine::Ref<engine::Text>(bestText);
}

void buildGameScene(engine::Engine& e) {
    TrackDemoSettings track;
    // The mode outlives scene loads: the track is laid out for the mode already chosen.
    track.gameMode = GameManager::gameMode;
    buildTrackDemoScene(e, track);
    buildGameInterface(e);
}

}  // namespace

void registerGameScenes(engine::Engine& e) {
    e.scenes().registerScene(kStartSceneIndex, "Start", buildStartScene);
    e.scenes().registerScene(kGameSceneIndex, "Game", buildGameScene);
}

}  // namespace scenes
