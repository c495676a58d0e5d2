#include "scenes/GameScenes.h"

#include <string_view>
#include <vector>

#include "audio/SongLibrary.h"
#include "audio/SongManager.h"
#include "menu/SongHolder.h"
#include "menu/SongPicker.h"
#include "menu/UIManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "presentation/MenuClosePresenter.h"
#include "run/GameManager.h"
#include "scenes/AdsObjects.h"
#include "scenes/DailyRewardObjects.h"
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
    canvas.sortOrder = -1;  // the menu's backdrop lies under the menu's own controls
    engine::GameObject& canvasObj = canvas.gameObject();

    engine::UiRect& menu = uiObject(e, "MainMenu", &canvasObj);
    menu.stretch();
    auto& menuBackdrop = menu.gameObject().addComponent<engine::Image>();
    menuBackdrop.color = engine::Vec4(0.05f, 0.03f, 0.12f, 0.55f);
    auto& menuAnim = menu.gameObject().addComponent<engine::Animator>();
    menuAnim.declareTrigger("Close");
    auto& menuClose = menu.gameObject().addComponent<game::MenuClosePresenter>();
    menuClose.anim = engine::Ref<engine::Animator>(menuAnim);
    menuClose.rect = engine::Ref<engine::UiRect>(menu);
    menuClose.background = engine::Ref<engine::Image>(menuBackdrop);

    engine::UiRect& title = uiObject(e, "GameTitle", &menu.gameObject());
    title.anchorMin = title.anchorMax = title.pivot = Vec2(0.5f, 1.0f);
    // Below the banner's place at the middle of the top edge, between the settings corners.
    title.anchoredPosition = Vec2(0.0f, -86.0f);
    title.size = Vec2(320.0f, 76.0f);
    auto& titleText = title.gameObject().addComponent<engine::Text>();
    titleText.text = "VELMORA";
    titleText.fontSize = 58;
    titleText.color = engine::Vec4(1.0f, 0.84f, 0.2f, 1.0f);

    engine::UiRect& best = uiObject(e, "BestScoreText", &menu.gameObject());
    best.anchorMin = best.anchorMax = best.pivot = Vec2(0.5f, 1.0f);
    best.anchoredPosition = Vec2(0.0f, -120.0f);
    best.size = Vec2(400.0f, 64.0f);
    auto& bestText = best.gameObject().addComponent<engine::Text>();
    bestText.fontSize = 48;
    // The same record shows, with its caption, among the menu's three records ("Best points");
    // shown here too it would be a second, unlabelled copy over the song's name.
    best.gameObject().setActive(false);

    engine::UiRect& hud = uiObject(e, "HUDPanel", &canvasObj);
    hud.stretch();
    hud.gameObject().setActive(false);  // shown when a run is set up
    // The run's counters live in the HUD panel, so they show only while both the menu has set a
    // run up (the counters' group) and the run goes on (the panel): not over the revive offer or
    // the result.
    if (game::GameManager* gm = e.findFirst<game::GameManager>())
        if (engine::GameObject* counters = gm->PlayereScoreUI.get())
            counters->transform().setParent(&hud.gameObject().transform(), false);

    engine::UiRect& gameUI = uiObject(e, "GameUI", &canvasObj);
    gameUI.stretch();
    gameUI.gameObject().setActive(false);  // shown when the menu closes

    auto& ui = e.createObject("UIManager").addComponent<game::UIManager>();
    ui.HUDPanel = engine::ObjectRef(hud.gameObject());
    ui.menuAnim = engine::Ref<engine::Animator>(menuAnim);
    ui.gameUI = engine::ObjectRef(gameUI.gameObject());
    ui.bestScoreText = engine::Ref<engine::Text>(bestText);
}

// The picker's stored choice, else the run's song when the library has it, else its first; the demo
// beat without any. The menu plays a calmer one in the background, when there is one.
constexpr std::string_view kMenuSong = "Neon Steps";
constexpr std::string_view kMenuMusic = "Amber Drift";

game::SongRef songNamed(engine::Engine& e, std::string_view name) {
    for (const game::SongRef& s : game::SongLibrary::loadAll("Songs", e.log()))
        if (s && s->name == name) return s;
    return nullptr;
}

game::SongRef menuSong(engine::Engine& e) {
    const std::vector<game::SongRef>& songs = game::SongLibrary::loadAll("Songs", e.log());
    // The picker's last choice, so the next run (and the next start) plays it.
    if (game::SongRef s = game::SongPicker::storedChoice(e.store(), songs, e.log())) return s;
    if (game::SongRef s = songNamed(e, kMenuSong)) return s;
    return songs.empty() ? demoSong() : songs.front();
}

void buildGameScene(engine::Engine& e, const GameSceneSettings& settings) {
    // The game scene holds its own coordinator, as the start scene does: the one kept from an
    // earlier scene stays, and this copy moves its banner to the bottom (off a game over's top
    // place) and removes itself. Started straight in this scene, the copy is the coordinator.
    buildAdsObjects(e);
    TrackDemoSettings track;
    track.testBuild = settings.testBuild;
    // The mode outlives scene loads: the track is laid out for the mode already chosen.
    track.gameMode = game::GameManager::gameMode;
    track.song = menuSong(e);
    track.menuMusic = songNamed(e, kMenuMusic);
    buildTrackDemoScene(e, track);
    buildGameInterface(e);
    // The daily-reward calendar is a panel of this scene, made with its first load and kept from
    // then on; it opens over the menu only when a day can be claimed (the run manager above
    // tells it whether this is a test build).
    buildDailyRewardObjects(e);

    // Hands the menu its song as the scene comes up.
    auto& songs = e.createObject("SongManager").addComponent<game::SongManager>();
    if (game::SongHolder* holder = e.findFirst<game::SongHolder>()) {
        songs.songHolderObject = engine::ObjectRef(holder->gameObject());
        songs.song = holder->song;
    }
}

}  // namespace

void registerGameScenes(engine::Engine& e, const GameSceneSettings& settings) {
    e.scenes().registerScene(kStartSceneIndex, "Start", buildStartScene);
    e.scenes().registerScene(kGameSceneIndex, "Game",
                             [settings](engine::Engine& en) { buildGameScene(en, settings); });
}

}  // namespace scenes
