#include "scenes/RunObjects.h"

#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Ui.h"
#include "run/GameManager.h"
#include "scenes/Layers.h"
#include "scenes/TrackTemplates.h"
#include "track/GroundScript.h"
#include "track/HitDetection.h"

#include "scenes/UiParts.h"

namespace scenes {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

engine::Ref<engine::Text> text(engine::Engine& e, const std::string& name, GameObject& parent,
                               Vec2 at, const std::string& value, int fontSize = 40) {
    return uiText(e, name, parent, at, Vec2(420.0f, 60.0f), value, fontSize);
}

// A button that calls one operation of the scene's GameManager.
void bindTo(GameObject& buttonObject, const engine::Ref<GameManager>& gm,
            void (GameManager::*operation)()) {
    buttonObject.getComponent<engine::Button>()->clicked.bind([gm, operation] {
        if (GameManager* g = gm.get()) (g->*operation)();
    });
}

// What the revive panel's "No" trigger looks like: the result takes the offer's place.
class RevivePanelPresenter : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;
    engine::ObjectRef offer;
    engine::ObjectRef result;

    void update() override {
        engine::Animator* a = anim.get();
        if (!a || !a->enabled || !a->consumeTrigger("No")) return;
        if (GameObject* o = offer.get()) o->setActive(false);
        if (GameObject* r = result.get()) r->setActive(true);
    }
};

}  // namespace

void buildRunObjects(engine::Engine& e, GameManager& gm, GameObject& jumping, GameObject& ground) {
    const engine::Ref<GameManager> manager(gm);
    gm.PowerUpTimeArray = {5.0f, 6.0f, 7.0f, 8.0f, 10.0f};  // seconds, by character
    gm.destroyEffect = burstTemplate("DestroyEffect");

    // HUD: the counter of the mode, its record, the run's stars and the mode icons.
    GameObject& hud = e.createObject("RunHUD");
    hud.addComponent<engine::UiRect>().stretch();
    gm.PlayereScoreUI = engine::ObjectRef(hud);
    gm.scoreText = text(e, "ScoreText", hud, Vec2(0.0f, 400.0f), "0", 72);
    auto& scoreAnim = gm.scoreText->gameObject().addComponent<engine::Animator>();
    scoreAnim.declareTrigger("Up");
    gm.scoreAnim = engine::Ref<engine::Animator>(scoreAnim);
    gm.BestScoreValue = text(e, "BestScoreValue", hud, Vec2(0.0f, 340.0f), "0", 32);
    gm.Showtext = text(e, "RunStars", hud, Vec2(200.0f, 400.0f), "0", 40);
    gm.DistanceIcon = engine::ObjectRef(
        uiChild(e, "DistanceIcon", hud, Vec2(-200.0f, 400.0f), Vec2(48, 48), false));
    gm.TimeIcon =
        engine::ObjectRef(uiChild(e, "TimeIcon", hud, Vec2(-200.0f, 400.0f), Vec2(48, 48), false));
    gm.ScoreIcon =
        engine::ObjectRef(uiChild(e, "ScoreIcon", hud, Vec2(-200.0f, 400.0f), Vec2(48, 48), false));
    GameObject& progress =
        uiChild(e, "LevelProgress", hud, Vec2(0.0f, 300.0f), Vec2(300.0f, 16.0f));
    gm.levelProgress = engine::Ref<engine::Image>(progress.addComponent<engine::Image>());
    gm.PlayTouchPanel =
        engine::ObjectRef(uiChild(e, "PlayTouchPanel", hud, Vec2(0, 0), Vec2(540, 960), false));
    GameObject& bar =
        uiChild(e, "PUProgressBar", hud, Vec2(0.0f, 260.0f), Vec2(300.0f, 16.0f), false);
    bar.addComponent<engine::Animator>().declareInteger("PUvalue");
    gm.PUProgressBar = engine::ObjectRef(bar);

    // The revive and game-over panel: child 0 is the offer, child 3 the result.
    GameObject& panel = e.createObject("RevivePanel");
    panel.addComponent<engine::UiRect>().stretch();
    auto& reviveAnim = panel.addComponent<engine::Animator>();
    reviveAnim.declareTrigger("No");
    gm.revivePanel = engine::ObjectRef(panel);
    gm.reviveAnim = engine::Ref<engine::Animator>(reviveAnim);
    GameObject& offer = uiChild(e, "ReviveOffer", panel, Vec2(0.0f, 0.0f), Vec2(480.0f, 400.0f));
    GameObject& videoRevive =
        uiChild(e, "VideoReviveButton", offer, Vec2(0.0f, 60.0f), Vec2(360.0f, 90.0f));
    videoRevive.addComponent<engine::Button>();
    bindTo(videoRevive, manager, &GameManager::Revive);
    GameObject& reviveStar =
        uiChild(e, "ReviveStarButton", offer, Vec2(0.0f, -60.0f), Vec2(360.0f, 90.0f));
    reviveStar.addComponent<engine::Button>();
    bindTo(reviveStar, manager, &GameManager::ReviveWithStar);
    gm.reviveStar = engine::ObjectRef(reviveStar);
    GameObject& noThanks =
        uiChild(e, "NoThanksButton", offer, Vec2(0.0f, -170.0f), Vec2(240.0f, 70.0f));
    noThanks.addComponent<engine::Button>();
    bindTo(noThanks, manager, &GameManager::NoThanks);
    uiChild(e, "ReviveTitle", panel, Vec2(0.0f, 300.0f), Vec2(400.0f, 80.0f));
    uiChild(e, "ReviveTimer", panel, Vec2(0.0f, 220.0f), Vec2(200.0f, 60.0f));
    GameObject& result =
        uiChild(e, "GameOverResult", panel, Vec2(0.0f, 0.0f), Vec2(480.0f, 600.0f), false);
    gm.yourscoreText = text(e, "YourScoreLabel", result, Vec2(0.0f, 200.0f), "Score");
    gm.levelScore = text(e, "LevelScore", result, Vec2(0.0f, 140.0f), "0", 64);
    gm.bestscoreText = text(e, "BestScoreLabel", result, Vec2(0.0f, 60.0f), "Best Score");
    gm.starText = text(e, "RunStarsResult", result, Vec2(-100.0f, -20.0f), "0");
    gm.totalStarText = text(e, "TotalStars", result, Vec2(100.0f, -20.0f), "0");
    GameObject& menuButton =
        uiChild(e, "MenuButton", result, Vec2(-120.0f, -200.0f), Vec2(200.0f, 80.0f));
    menuButton.addComponent<engine::Button>();
    bindTo(menuButton, manager, &GameManager::Menu);
    GameObject& restartButton =
        uiChild(e, "RestartButton", result, Vec2(120.0f, -200.0f), Vec2(200.0f, 80.0f));
    restartButton.addComponent<engine::Button>();
    bindTo(restartButton, manager, &GameManager::Restart);
    // The game-over marker: counts a game over when the result first shows (unless declined).
    GameObject& marker = e.createObject("FailMarker", &result.transform());
    marker.addComponent<GroundScript>().isFAIL = true;
    auto& presenter = panel.addComponent<RevivePanelPresenter>();
    presenter.anim = gm.reviveAnim;
    presenter.offer = engine::ObjectRef(offer);
    presenter.result = engine::ObjectRef(result);
    panel.setActive(false);

    // Resumes the run after a revive, and goes away while it runs.
    GameObject& playButton =
        uiChild(e, "PlayButton", hud, Vec2(0.0f, -300.0f), Vec2(240.0f, 90.0f), false);
    playButton.addComponent<engine::Button>().clicked.bind(
        [button = engine::ObjectRef(playButton)] {
            if (GameObject* b = button.get()) b->setActive(false);
        });
    bindTo(playButton, manager, &GameManager::StartGame);
    gm.playButton = engine::ObjectRef(playButton);
    GameObject& rate = e.createObject("RateUsPanel");
    rate.addComponent<engine::UiRect>().stretch();
    GameObject& rateButton = uiChild(e, "RateButton", rate, Vec2(0.0f, 0.0f), Vec2(300.0f, 90.0f));
    rateButton.addComponent<engine::Button>();
    bindTo(rateButton, manager, &GameManager::RateUS);
    GameObject& laterButton =
        uiChild(e, "RateLaterButton", rate, Vec2(0.0f, -120.0f), Vec2(300.0f, 90.0f));
    laterButton.addComponent<engine::Button>();
    bindTo(laterButton, manager, &GameManager::ShowGameOver);
    rate.setActive(false);
    gm.RateUSPanel = engine::ObjectRef(rate);

    // First-run tutorial, the start barrier, and the menu's character camera (under its holder).
    GameObject& tutorial = e.createObject("FirstRunTutorial");
    tutorial.setActive(false);
    gm.Tutorial = engine::ObjectRef(tutorial);
    gm.startBarrier = engine::ObjectRef(e.createObject("StartBarrier"));
    GameObject& cameraHolder = e.createObject("MenuCameraHolder");
    gm.PlayerCamera = engine::ObjectRef(e.createObject("PlayerCamera", &cameraHolder.transform()));
    GameObject& menuPlayers = e.createObject("MainMenuPlayers");
    gm.MainMenuPlayers = engine::ObjectRef(menuPlayers);
    for (int mode = 0; mode < 4; ++mode) {
        GameObject& t = e.createObject("ModeTutorial" + std::to_string(mode));
        t.setActive(false);
        gm.ModeTutorials.emplace_back(t);
    }

    // Three maps, each with its scenery and its per-map objects.
    for (int map = 0; map < 3; ++map) {
        GameObject& scenery = e.createObject("MapScenery" + std::to_string(map));
        scenery.setActive(false);
        gm.maps.emplace_back(scenery);
        GameObject& current = e.createObject("MapObjects" + std::to_string(map));
        current.setActive(false);
        gm.currentMap.emplace_back(current);
    }

    // Power-up visuals on the character, and the collider that smashes platforms under the car.
    for (std::size_t i = 0; i < gm.PlayerMesh.size(); ++i) {
        GameObject* mesh = gm.PlayerMesh[i].get();
        engine::Transform* at = mesh ? &mesh->transform() : &jumping.transform();
        GameObject& jet = e.createObject("Jetpack" + std::to_string(i), at);
        jet.setActive(false);
        gm.Jetpack.emplace_back(jet);
        GameObject& boost = e.createObject("JumpBoost" + std::to_string(i), at);
        boost.setActive(false);
        gm.JumpingPU.emplace_back(boost);
    }
    GameObject& car = e.createObject("PlayerCar", &jumping.transform());
    car.setActive(false);
    gm.PlayerCarPU = engine::ObjectRef(car);
    // It trails the car: a zone at the character would knock away the platform ahead before the
    // landing check finds it, and every car ride would end in a miss. 3 behind with radius 1, it
    // reaches a platform (up to 1.84 from its centre, turned any way) only once it is left behind.
    GameObject& smasher = e.createObject("PowerUpCollider", &jumping.transform());
    smasher.setLayer(layers::Player);
    smasher.transform().setLocalPosition(Vec3(0.0f, 0.0f, -3.0f));
    auto& smashZone = smasher.addComponent<engine::SphereCollider>();
    smashZone.radius = 1.0f;
    smashZone.isTrigger = true;
    smasher.addComponent<HitDetection>();
    smasher.setActive(false);
    gm.PowerUpCollider = engine::ObjectRef(smasher);

    // The ground ends a run that falls onto it.
    ground.addComponent<GroundScript>();
}

}  // namespace scenes
