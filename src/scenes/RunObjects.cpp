#include "scenes/RunObjects.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/engine/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Ui.h"
#include "player/Player.h"
#include "presentation/HintPresenter.h"
#include "presentation/PanelFadePresenter.h"
#include "presentation/PowerUpBarPresenter.h"
#include "presentation/RevivePanelPresenter.h"
#include "presentation/ScorePopPresenter.h"
#include "run/GameManager.h"
#include "scenes/Characters.h"
#include "scenes/Layers.h"
#include "scenes/Looks.h"
#include "scenes/StartTouchArea.h"
#include "scenes/TrackTemplates.h"
#include "track/GroundScript.h"
#include "track/HitDetection.h"
#include "track/LevelGenerator.h"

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

// Captions of numbers: a soft lilac beside the white numbers; gold for stars.
constexpr engine::Vec4 kCaption{0.78f, 0.74f, 0.95f, 1.0f};
constexpr engine::Vec4 kGold{1.0f, 0.84f, 0.2f, 1.0f};

// Drawing order of the run's screens: the first-run cards over the menu (a map picked there
// shows them), the revive and rate-us panels over those.
constexpr int kTouchSurfaceOrder = -2;
constexpr int kCardOrder = 1;
constexpr int kPanelOrder = 2;

engine::Ref<engine::Text> caption(engine::Engine& e, const std::string& name, GameObject& parent,
                                  Vec2 at, Vec2 size, const std::string& value, int fontSize) {
    auto t = uiText(e, name, parent, at, size, value, fontSize);
    t->color = kCaption;
    return t;
}

// The caption of a button, on a child that takes no clicks.
void buttonLabel(engine::Engine& e, GameObject& button, const std::string& caption) {
    const engine::UiRect* r = button.getComponent<engine::UiRect>();
    uiText(e, button.name() + "Label", button, Vec2(0.0f, 0.0f), r ? r->size : Vec2(200.0f, 60.0f),
           caption, 30);
}

// A button that calls one operation of the scene's GameManager.
void bindTo(GameObject& buttonObject, const engine::Ref<game::GameManager>& gm,
            void (game::GameManager::*operation)()) {
    buttonObject.getComponent<engine::Button>()->clicked.bind([gm, operation] {
        if (game::GameManager* g = gm.get()) (g->*operation)();
    });
}

// A mode card explains the mode before the run; the first touch that starts the run clears it.
class ModeCard : public engine::Behaviour {
  public:
    void update() override {
        const game::GameManager* gm = game::GameManager::Instance();
        if (gm && gm->gameState == game::GameState::Gameplay) gameObject().setActive(false);
    }
};

// "Tap to start": it shows while a set-up run waits for its first touch and goes with that touch.
// Words only, so the press goes through to the touch surface that starts the run. Touched while
// the run's song is still decoding (a long one, in the window), it says so until the run starts.
class TapToStartPrompt : public engine::Behaviour {
  public:
    static constexpr const char* kTapWords = "Tap to start";
    static constexpr const char* kLoadingWords = "Loading song";
    engine::Ref<engine::Text> prompt;

    void update() override {
        engine::Text* t = prompt.get();
        if (!t) return;
        const game::GameManager* gm = game::GameManager::Instance();
        const engine::GameObject* touch = gm ? gm->PlayTouchPanel.get() : nullptr;
        const bool waiting =
            gm && gm->gameState == game::GameState::Menu && touch && touch->activeInHierarchy();
        if (t->gameObject().activeSelf() != waiting) t->gameObject().setActive(waiting);
        if (!waiting) return;
        const StartTouchArea* area = touch->getComponent<StartTouchArea>();
        const char* words = area && area->startWaiting() ? kLoadingWords : kTapWords;
        if (t->text != words) t->text = words;
        // A slow breath in interface time, so it keeps its pace in the tutorial's slow motion.
        breath_ += engine().clock().unscaledDeltaTime;
        t->color.w = 0.7f + 0.3f * std::cos(breath_ * 3.0f);
    }

  private:
    float breath_ = 0.0f;
};

// The HUD's bar: how far the run is through the current pass of the song, one beat a landing,
// empty again when the next pass begins on its "Start" platform.
class SongPassBar : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> fill;

    void update() override {
        engine::Image* f = fill.get();
        const game::GameManager* gm = game::GameManager::Instance();
        const game::Player* p = gm ? gm->player.get() : nullptr;
        const game::LevelGenerator* level = game::LevelGenerator::Instance();
        const int beats = level ? level->beatPerSong() : 0;
        if (!f || !p || beats <= 0) return;
        // The run starts on the pass's first platform with the count at 1.
        const float landed = static_cast<float>(p->platformHitCount - 1);
        f->setFillAmount(engine::clamp(landed / static_cast<float>(beats), 0.0f, 1.0f));
    }
};

}  // namespace

void buildRunObjects(engine::Engine& e, game::GameManager& gm, GameObject& jumping,
                     GameObject& ground) {
    const engine::Ref<game::GameManager> manager(gm);
    gm.PowerUpTimeArray.clear();
    for (const CharacterStyle& c : kCharacters)
        gm.PowerUpTimeArray.push_back(c.powerUpTime);
    gm.destroyEffect = burstTemplate("DestroyEffect");

    // HUD: the counter of the mode, its record, the run's stars and the mode icons.
    // Hidden until the menu sets a run up (its play action shows it).
    GameObject& hud = e.createObject("RunHUD");
    hud.addComponent<engine::UiRect>().stretch();
    hud.setActive(false);
    gm.PlayereScoreUI = engine::ObjectRef(hud);
    // Between the mode's badge and the stars.
    gm.scoreText = uiText(e, "ScoreText", hud, Vec2(0.0f, 400.0f), Vec2(240.0f, 80.0f), "0", 72);
    auto& scoreAnim = gm.scoreText->gameObject().addComponent<engine::Animator>();
    scoreAnim.declareTrigger("Up");
    gm.scoreAnim = engine::Ref<engine::Animator>(scoreAnim);
    auto& scorePop = gm.scoreText->gameObject().addComponent<game::ScorePopPresenter>();
    scorePop.anim = gm.scoreAnim;
    scorePop.rect =
        engine::Ref<engine::UiRect>(gm.scoreText->gameObject().getComponent<engine::UiRect>());
    scorePop.text = gm.scoreText;
    // A perfect landing's words, under the counter and clear of the song bar.
    scoreAnim.declareTrigger("Perfect");
    scorePop.perfectText =
        uiText(e, "PerfectText", hud, Vec2(0.0f, 262.0f), Vec2(300.0f, 60.0f), "Perfect!", 44);
    scorePop.perfectText->color = kGold;
    scorePop.perfectText->gameObject().setActive(false);
    // The run's stars, top right: the star glyph, the count, its caption.
    uiShape(e, "RunStarsIcon", hud, Vec2(176.0f, 404.0f), Vec2(30.0f, 30.0f),
            engine::ImageShape::Star, kGold);
    gm.Showtext = uiText(e, "RunStars", hud, Vec2(226.0f, 404.0f), Vec2(70.0f, 50.0f), "0", 38);
    gm.Showtext->color = kGold;
    caption(e, "RunStarsCaption", hud, Vec2(204.0f, 364.0f), Vec2(112.0f, 24.0f), "Stars", 16);
    // The mode's badge, top left, coloured and named: what the counter counts.
    auto icon = [&](const char* name, engine::Vec4 color, const char* words) {
        GameObject& o = uiChild(e, name, hud, Vec2(-196.0f, 400.0f), Vec2(116, 40), false);
        o.addComponent<engine::Image>().color = color;
        uiText(e, std::string(name) + "Label", o, Vec2(0.0f, 0.0f), Vec2(112.0f, 36.0f), words, 18)
            ->color = engine::Vec4(0.06f, 0.04f, 0.14f, 1.0f);
        return engine::ObjectRef(o);
    };
    gm.DistanceIcon = icon("DistanceIcon", engine::Vec4(0.3f, 0.8f, 1.0f, 1.0f), "Distance");
    gm.TimeIcon = icon("TimeIcon", engine::Vec4(1.0f, 0.8f, 0.2f, 1.0f), "Time left");
    gm.ScoreIcon = icon("ScoreIcon", engine::Vec4(1.0f, 0.4f, 0.6f, 1.0f), "Score");
    // The whole song's pass, faint, under the part played so far.
    uiChild(e, "LevelProgressTrack", hud, Vec2(0.0f, 336.0f), Vec2(300.0f, 12.0f))
        .addComponent<engine::Image>()
        .color = engine::Vec4(1.0f, 1.0f, 1.0f, 0.18f);
    GameObject& progress =
        uiChild(e, "LevelProgress", hud, Vec2(0.0f, 336.0f), Vec2(300.0f, 12.0f));
    gm.levelProgress = engine::Ref<engine::Image>(progress.addComponent<engine::Image>());
    gm.levelProgress->fillDirection = engine::FillDirection::LeftToRight;
    gm.levelProgress->setFillAmount(0.0f);
    progress.addComponent<SongPassBar>().fill = gm.levelProgress;
    caption(e, "LevelProgressCaption", hud, Vec2(-192.0f, 336.0f), Vec2(64.0f, 24.0f), "Song", 16);
    // The touch that starts the run stands apart from the counters: it must take the first touch
    // while the HUD panel is still hidden.
    GameObject& touch = e.createObject("PlayTouchPanel");
    auto& touchRect = touch.addComponent<engine::UiRect>();
    touchRect.stretch();
    // Beneath every other layer, the main canvas (-1) included: a control that shows, such as
    // the play button after a revive, lies over the surface and takes its own presses.
    touchRect.sortOrder = kTouchSurfaceOrder;
    touch.setActive(false);
    // Only the first touch starts the run: a press that reaches it after a fall (through the
    // revive panel's gaps) must not resume the run without a revive.
    auto& start = touch.addComponent<StartTouchArea>();
    touch.addComponent<engine::Button>().clicked.bind([area = engine::Ref<StartTouchArea>(start)] {
        if (StartTouchArea* a = area.get()) a->requestStart();
    });
    gm.PlayTouchPanel = engine::ObjectRef(touch);
    GameObject& bar =
        uiChild(e, "PUProgressBar", hud, Vec2(0.0f, 310.0f), Vec2(300.0f, 16.0f), false);
    bar.addComponent<engine::Image>().color = engine::Vec4(0.1f, 0.1f, 0.15f, 0.8f);
    auto& barAnim = bar.addComponent<engine::Animator>();
    barAnim.declareInteger("PUvalue");
    GameObject& barFill = uiChild(e, "PUProgressFill", bar, Vec2(0.0f, 0.0f), Vec2(300.0f, 16.0f));
    auto& fillImage = barFill.addComponent<engine::Image>();
    fillImage.fillDirection = engine::FillDirection::LeftToRight;
    auto& barLook = bar.addComponent<game::PowerUpBarPresenter>();
    barLook.anim = engine::Ref<engine::Animator>(barAnim);
    barLook.fill = engine::Ref<engine::Image>(fillImage);
    for (const CharacterStyle& c : kCharacters)
        barLook.colors.push_back(c.barColor);
    gm.PUProgressBar = engine::ObjectRef(bar);

    // The revive and game-over panel: child 0 is the offer, child 3 the result.
    GameObject& panel = e.createObject("RevivePanel");
    panel.addComponent<engine::UiRect>().stretch();
    panel.addComponent<engine::Image>().color = engine::Vec4(0.02f, 0.01f, 0.06f, 0.7f);
    auto& reviveAnim = panel.addComponent<engine::Animator>();
    reviveAnim.declareTrigger("No");
    gm.revivePanel = engine::ObjectRef(panel);
    game::presentation::fadeInOnOpen(panel);
    gm.reviveAnim = engine::Ref<engine::Animator>(reviveAnim);
    GameObject& offer = uiChild(e, "ReviveOffer", panel, Vec2(0.0f, 0.0f), Vec2(480.0f, 400.0f));
    // The offer's own heading: it goes with the offer when the result takes its place.
    text(e, "ReviveTitle", offer, Vec2(0.0f, 250.0f), "You fell!", 56);
    caption(e, "ReviveTimer", offer, Vec2(0.0f, 180.0f), Vec2(440.0f, 44.0f),
            "Keep your run going?", 30);
    GameObject& videoRevive =
        uiChild(e, "VideoReviveButton", offer, Vec2(0.0f, 60.0f), Vec2(360.0f, 90.0f));
    videoRevive.addComponent<engine::Button>();
    bindTo(videoRevive, manager, &game::GameManager::Revive);
    GameObject& reviveStar =
        uiChild(e, "ReviveStarButton", offer, Vec2(0.0f, -60.0f), Vec2(360.0f, 90.0f));
    reviveStar.addComponent<engine::Button>();
    bindTo(reviveStar, manager, &game::GameManager::ReviveWithStar);
    gm.reviveStar = engine::ObjectRef(reviveStar);
    GameObject& noThanks =
        uiChild(e, "NoThanksButton", offer, Vec2(0.0f, -170.0f), Vec2(240.0f, 70.0f));
    noThanks.addComponent<engine::Button>();
    bindTo(noThanks, manager, &game::GameManager::NoThanks);
    buttonLabel(e, videoRevive, "Revive - watch a video");
    buttonLabel(e, reviveStar, "Revive - 3 stars");
    buttonLabel(e, noThanks, "No thanks");
    // Children 1 and 2: the frame's two glowing rules, above and below whichever part shows.
    const std::pair<const char*, float> edges[] = {{"RevivePanelTopEdge", 330.0f},
                                                   {"RevivePanelBottomEdge", -300.0f}};
    for (const auto& [edge, y] : edges)
        uiChild(e, edge, panel, Vec2(0.0f, y), Vec2(420.0f, 4.0f))
            .addComponent<engine::Image>()
            .color = engine::Vec4(0.95f, 0.30f, 0.85f, 0.8f);
    // Child 3: the result, every number under its caption.
    GameObject& result =
        uiChild(e, "GameOverResult", panel, Vec2(0.0f, 0.0f), Vec2(480.0f, 600.0f), false);
    text(e, "GameOverTitle", result, Vec2(0.0f, 270.0f), "Game over", 52);
    gm.yourscoreText =
        caption(e, "YourScoreLabel", result, Vec2(0.0f, 196.0f), Vec2(420.0f, 40.0f), "Score", 30);
    gm.levelScore = text(e, "LevelScore", result, Vec2(0.0f, 140.0f), "0", 64);
    gm.bestscoreText = caption(e, "BestScoreLabel", result, Vec2(0.0f, 76.0f), Vec2(420.0f, 36.0f),
                               "Best Score", 26);
    gm.BestScoreValue =
        uiText(e, "BestScoreValue", result, Vec2(0.0f, 32.0f), Vec2(420.0f, 48.0f), "0", 38);
    GameObject& starsCard =
        uiChild(e, "ResultStars", result, Vec2(0.0f, -70.0f), Vec2(400.0f, 100.0f));
    starsCard.addComponent<engine::Image>().color = engine::Vec4(0.10f, 0.07f, 0.22f, 0.85f);
    caption(e, "RunStarsResultCaption", starsCard, Vec2(-100.0f, 26.0f), Vec2(190.0f, 30.0f),
            "Stars this run", 20);
    caption(e, "TotalStarsCaption", starsCard, Vec2(100.0f, 26.0f), Vec2(190.0f, 30.0f),
            "Total stars", 20);
    gm.starText =
        uiText(e, "RunStarsResult", starsCard, Vec2(-100.0f, -14.0f), Vec2(190.0f, 50.0f), "0", 38);
    gm.totalStarText =
        uiText(e, "TotalStars", starsCard, Vec2(100.0f, -14.0f), Vec2(190.0f, 50.0f), "0", 38);
    gm.starText->color = kGold;
    gm.totalStarText->color = kGold;
    GameObject& menuButton =
        uiChild(e, "MenuButton", result, Vec2(-120.0f, -200.0f), Vec2(200.0f, 80.0f));
    menuButton.addComponent<engine::Button>();
    bindTo(menuButton, manager, &game::GameManager::Menu);
    GameObject& restartButton =
        uiChild(e, "RestartButton", result, Vec2(120.0f, -200.0f), Vec2(200.0f, 80.0f));
    restartButton.addComponent<engine::Button>();
    bindTo(restartButton, manager, &game::GameManager::Restart);
    // The game-over marker: counts a game over when the result first shows (unless declined).
    GameObject& marker = e.createObject("FailMarker", &result.transform());
    marker.addComponent<game::GroundScript>().isFAIL = true;
    buttonLabel(e, menuButton, "Menu");
    buttonLabel(e, restartButton, "Again");
    auto& presenter = panel.addComponent<game::RevivePanelPresenter>();
    presenter.anim = gm.reviveAnim;
    presenter.offer = engine::ObjectRef(offer);
    presenter.result = engine::ObjectRef(result);
    panel.setActive(false);
    // Over the menu and the first-run cards, which can stay up through a slowed run.
    panel.getComponent<engine::UiRect>()->sortOrder = kPanelOrder;

    // Resumes the run after a revive, and goes away while it runs.
    GameObject& playButton =
        uiChild(e, "PlayButton", hud, Vec2(0.0f, -300.0f), Vec2(240.0f, 90.0f), false);
    playButton.addComponent<engine::Button>().clicked.bind(
        [button = engine::ObjectRef(playButton)] {
            if (GameObject* b = button.get()) b->setActive(false);
        });
    bindTo(playButton, manager, &game::GameManager::StartGame);
    gm.playButton = engine::ObjectRef(playButton);
    GameObject& rate = e.createObject("RateUsPanel");
    rate.addComponent<engine::UiRect>().stretch();
    rate.getComponent<engine::UiRect>()->sortOrder = kPanelOrder;
    rate.addComponent<engine::Image>().color = engine::Vec4(0.02f, 0.01f, 0.06f, 0.88f);
    uiText(e, "RateTitle", rate, Vec2(0.0f, 220.0f), Vec2(500.0f, 60.0f), "Enjoying Velmora?", 44);
    caption(e, "RateText", rate, Vec2(0.0f, 140.0f), Vec2(440.0f, 80.0f),
            "A rating helps other players find the beat.", 28);
    GameObject& rateButton = uiChild(e, "RateButton", rate, Vec2(0.0f, 0.0f), Vec2(300.0f, 90.0f));
    rateButton.addComponent<engine::Button>();
    bindTo(rateButton, manager, &game::GameManager::RateUS);
    buttonLabel(e, rateButton, "Rate us");
    GameObject& laterButton =
        uiChild(e, "RateLaterButton", rate, Vec2(0.0f, -120.0f), Vec2(300.0f, 90.0f));
    laterButton.addComponent<engine::Button>();
    bindTo(laterButton, manager, &game::GameManager::ShowGameOver);
    buttonLabel(e, laterButton, "Later");
    rate.setActive(false);
    game::presentation::fadeInOnOpen(rate);
    gm.RateUSPanel = engine::ObjectRef(rate);

    // The first-run tutorial: a card that explains the touch, and the hints that follow the first
    // landings (shown one at a time by the player while the tutorial's slow motion lasts).
    GameObject& tutorial = e.createObject("FirstRunTutorial");
    tutorial.addComponent<engine::UiRect>().stretch();
    tutorial.getComponent<engine::UiRect>()->sortOrder = kCardOrder;
    game::presentation::fadeInOnOpen(tutorial);
    // Dark enough that the menu under it (a map picked there shows it) does not read through.
    tutorial.addComponent<engine::Image>().color = engine::Vec4(0.02f, 0.01f, 0.06f, 0.82f);
    uiText(e, "FirstRunTitle", tutorial, Vec2(0.0f, 330.0f), Vec2(500.0f, 60.0f),
           "Welcome to Velmora", 42);
    caption(e, "FirstRunText", tutorial, Vec2(0.0f, 262.0f), Vec2(460.0f, 70.0f),
            "Your first run plays in slow motion: take your time.", 26);
    // Low, clear of the resume button a revive brings and above the banner's place.
    GameObject& gotIt =
        uiChild(e, "FirstRunTutorialClose", tutorial, Vec2(0.0f, -376.0f), Vec2(220.0f, 72.0f));
    gotIt.addComponent<engine::Button>();
    bindTo(gotIt, manager, &game::GameManager::closeTutorial);
    buttonLabel(e, gotIt, "Got it");
    tutorial.setActive(false);
    gm.Tutorial = engine::ObjectRef(tutorial);
    GameObject& hints = e.createObject("TutorialHints");
    hints.addComponent<engine::UiRect>().stretch();
    hints.getComponent<engine::UiRect>()->sortOrder = kCardOrder;
    // Entry 0 shows with the tutorial; entries 1 to 5 come with the first five landings, while
    // the slow motion lasts; entry 6 only if a slowed run comes that far.
    static const char* const kHints[] = {
        "Touch anywhere to start: your character hops once on every beat.",
        "Drag your finger left and right to steer onto the next platform.",
        "Land on the glowing centre of a platform for a PERFECT.",
        "Grab the gold gems: stars buy characters, modes and maps.",
        "Jetpack, spring and car power-ups carry you; orange platforms slide.",
        "Miss a platform and you fall: a video or 3 stars revives you.",
        "You have got it! Full speed from here on. Have fun!",
    };
    gm.tutEffect.clear();
    for (int i = 0; i < 7; ++i) {
        engine::Ref<engine::Text> hint =
            uiText(e, "TutorialMarker" + std::to_string(i), hints, Vec2(0.0f, 180.0f),
                   Vec2(500.0f, 90.0f), kHints[i], 30);
        auto& look = hint->gameObject().addComponent<game::HintPresenter>();
        look.text = hint;
        look.showFor = i == 0 ? 0.0f : 3.0f;  // the first stays until the touch that starts
        hint->gameObject().setActive(false);
        gm.tutEffect.emplace_back(hint->gameObject());
    }

    // A gate over the first platform; the first-run tutorial opens it.
    GameObject& barrier = group(e, "StartBarrier", nullptr, Vec3(0.0f, 0.0f, 1.6f));
    for (const float x : {-1.6f, 1.6f})
        part(e, "Post", &barrier.transform(), engine::PrimitiveShape::Cylinder, palette().glow,
             Vec3(x, 1.0f, 0.0f), Vec3(0.2f, 2.0f, 0.2f));
    part(e, "Beam", &barrier.transform(), engine::PrimitiveShape::Box, palette().glow,
         Vec3(0.0f, 2.0f, 0.0f), Vec3(3.4f, 0.2f, 0.2f));
    gm.startBarrier = engine::ObjectRef(barrier);

    // The menu's character camera and models, above the track, out of the run camera's sight;
    // hidden together when a map is activated.
    GameObject& cameraHolder = group(e, "MenuCameraHolder", nullptr, Vec3(0.0f, 60.0f, 0.0f));
    GameObject& menuCamera =
        group(e, "PlayerCamera", &cameraHolder.transform(), Vec3(0.0f, 1.2f, -3.2f));
    menuCamera.transform().setLocalEulerAngles(Vec3(8.0f, 0.0f, 0.0f));
    menuCamera.addComponent<engine::Camera>().fieldOfView = 40.0f;
    gm.PlayerCamera = engine::ObjectRef(menuCamera);
    GameObject& menuPlayers = group(e, "MainMenuPlayers", &cameraHolder.transform());
    menuPlayers.transform().setLocalEulerAngles(Vec3(0.0f, 200.0f, 0.0f));
    gm.MainMenuPlayers = engine::ObjectRef(menuPlayers);

    // One card per mode, shown at the map's activation while the tutorial setting is on.
    static const char* const kModeCards[][2] = {
        {"Distance", "Every platform you land on counts. How far can you go?"},
        {"Time trial", "10 seconds on the clock. Each perfect landing adds one more."},
        {"Impossible", "10 points a perfect, 5 a landing. Platforms move, the speed climbs."},
        {"Sci-fi", "Distance on the impossible track: moving platforms all the way."},
    };
    for (int mode = 0; mode < 4; ++mode) {
        GameObject& t = e.createObject("ModeTutorial" + std::to_string(mode));
        engine::UiRect& card = t.addComponent<engine::UiRect>();
        card.anchoredPosition = Vec2(0.0f, -60.0f);  // under the first hint
        card.size = Vec2(480.0f, 280.0f);
        card.sortOrder = kCardOrder;
        game::presentation::fadeInOnOpen(t);
        t.addComponent<engine::Image>().color = engine::Vec4(0.10f, 0.08f, 0.22f, 0.92f);
        text(e, "ModeCardTitle", t, Vec2(0.0f, 90.0f), kModeCards[mode][0], 44);
        text(e, "ModeCardText", t, Vec2(0.0f, 20.0f), kModeCards[mode][1], 26);
        GameObject& close = uiChild(e, "ModeCardClose" + std::to_string(mode), t,
                                    Vec2(0.0f, -90.0f), Vec2(160.0f, 60.0f));
        close.addComponent<engine::Button>().clicked.bind([card = engine::ObjectRef(t)] {
            if (GameObject* c = card.get()) c->setActive(false);
        });
        buttonLabel(e, close, "OK");
        t.addComponent<ModeCard>();
        t.setActive(false);
        gm.ModeTutorials.emplace_back(t);
    }

    // Over the first-run cards (made after them, in their drawing order), below the mode card
    // and clear of the tutorial's "Got it".
    GameObject& promptHolder = e.createObject("TapToStart");
    promptHolder.addComponent<engine::UiRect>().stretch();
    promptHolder.getComponent<engine::UiRect>()->sortOrder = kCardOrder;
    auto prompt = uiText(e, "TapToStartPrompt", promptHolder, Vec2(0.0f, -280.0f),
                         Vec2(420.0f, 64.0f), TapToStartPrompt::kTapWords, 44);
    prompt->color = kGold;
    prompt->gameObject().setActive(false);
    promptHolder.addComponent<TapToStartPrompt>().prompt = prompt;

    // Power-up gear on each character, the car under the jumping part.
    for (std::size_t i = 0; i < gm.PlayerMesh.size(); ++i) {
        // On the model, so the gear leans and falls with the character's pose.
        GameObject* mesh = gm.PlayerMesh[i].get();
        engine::Transform* model = mesh ? mesh->transform().find("Model") : nullptr;
        engine::Transform& at = model ? *model : mesh ? mesh->transform() : jumping.transform();
        gm.Jetpack.emplace_back(buildJetpack(e, at, static_cast<int>(i)));
        gm.JumpingPU.emplace_back(buildJumpBoost(e, at, static_cast<int>(i)));
    }
    gm.PlayerCarPU = engine::ObjectRef(buildCar(e, jumping.transform()));
    // It trails the car: a zone at the character would knock away the platform ahead before the
    // landing check finds it, and every car ride would end in a miss. 3 behind with radius 1, it
    // reaches a platform (up to 1.84 from its centre, turned any way) only once it is left behind.
    GameObject& smasher = e.createObject("PowerUpCollider", &jumping.transform());
    smasher.setLayer(layers::Player);
    smasher.transform().setLocalPosition(Vec3(0.0f, 0.0f, -3.0f));
    auto& smashZone = smasher.addComponent<engine::SphereCollider>();
    smashZone.radius = 1.0f;
    smashZone.isTrigger = true;
    smasher.addComponent<game::HitDetection>();
    smasher.setActive(false);
    gm.PowerUpCollider = engine::ObjectRef(smasher);

    // The ground ends a run that falls onto it.
    ground.addComponent<game::GroundScript>();
}

}  // namespace scenes
