#pragma once
// The main menu's controller: it sets the menu up when the game scene starts (locks, balance,
// records, the character carousel) and, after a restart, starts the next run at once. It runs the
// carousel and the character shop, the mode and map unlocks and choices, the paged tutorials
// with the promotion panel, the rate, share, video, leaderboard, sign-in and quit buttons, and it
// starts a run with the menu's song. Every operation is public: the menu's buttons call them.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "audio/Song.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ui.h"

namespace game {

class SongHolder : public engine::Behaviour {
  public:
    // The live menu controller; reads as absent once that controller is removed.
    static inline engine::Ref<SongHolder> Instance;

    // The run's song and how the menu shows it.
    SongRef song;
    engine::Ref<engine::Text> songName;
    std::array<engine::Ref<engine::Image>, 3> stars;
    engine::Vec4 activeStars{1.0f, 0.84f, 0.0f, 1.0f};
    engine::Vec4 inactiveStars{0.35f, 0.35f, 0.35f, 1.0f};

    // The carousel and the character shop. Character i costs 25 × i stars.
    engine::Ref<engine::Text> RequiredStar;
    engine::ObjectRef rightArrow;
    engine::ObjectRef leftArrow;
    engine::ObjectRef buyBtn;
    engine::ObjectRef SelectBtn;  // carries the select button
    engine::ObjectRef MainMenuPlayerGO;
    int currentPlayer = 0;  // shown in the carousel
    int totalPlayers = 1;
    int selectedPlayer = 0;  // the stored "player"
    engine::Ref<engine::Text> totalstarUIText;
    // What a buy that the balance cannot pay says, for a short while: in the menu (the mode and
    // map locks) and in the shop (a character).
    engine::ObjectRef menuNotEnoughStars;
    engine::ObjectRef shopNotEnoughStars;
    engine::Ref<engine::Text> DistanceHighT;
    engine::Ref<engine::Text> TimeTrialHighT;
    engine::Ref<engine::Text> ImpossibleHighT;
    engine::Ref<engine::Text> PowerUpTimeText;
    engine::Ref<engine::Image> TimeBar;

    // Lock overlays: time trial, impossible and sci-fi modes; city and jungle maps.
    engine::ObjectRef UnlockMode0;
    engine::ObjectRef UnlockMode1;
    engine::ObjectRef UnlockMode2;
    engine::ObjectRef UnlockMap0;
    engine::ObjectRef UnlockMap1;

    // The paged panels: their children are the pages, then two children that are not pages.
    engine::ObjectRef TutorialPanelMM;
    engine::ObjectRef TutorialPanelAboutUs;
    engine::ObjectRef TutorialPanelMode;
    engine::ObjectRef TutorialPanelMap;
    engine::ObjectRef TutorialMapParent;  // hidden to close the map tutorial
    engine::ObjectRef TutorialPanelChar;
    engine::Ref<engine::Text> MenuTutText;
    engine::Ref<engine::Text> AboutUsText;
    engine::Ref<engine::Text> ModeTutText;
    engine::Ref<engine::Text> MapTutText;
    // The text at index k goes with page k + 1; page 0 shows the panel's own text.
    std::vector<std::string> NewMenuTutTex;
    std::vector<std::string> MenuTutTextArr;  // the about panel's
    std::vector<std::string> ModeTutTextArr;
    std::vector<std::string> MapTutTextArr;
    int Menutempx = 0;
    int Abouttempx = 0;
    int Modetempx = 0;
    int Maptempx = 0;
    engine::Ref<engine::ScrollBar> scrollRect;  // the map list's horizontal bar
    std::vector<float> ScrollVal;               // its place for each map tutorial page
    engine::ObjectRef PromoAd;
    std::string RateUsURL;
    std::string MoreGamesURL;

    // The menu start.
    void onStart() override;

    // The carousel.
    void Init();
    void ActivatePlayer();
    void DeActivatePlayer(int index);
    void CloseAllPlayers();
    void ShowPlayers();
    void HidePlayers();
    void RightSelect();
    void LeftSelect();
    void SelectCharacter();
    void BuyCharacter();

    // The song and the run.
    // Makes `newSong` the run's song and shows it with its stored star record.
    void SetSong(SongRef newSong);
    void UpdateInfo();
    void PlaySong();
    // The menu's PLAY: the whole set-up of the stored map, as choosing it would, then the run.
    void PlayWithStoredMap();

    // Modes and maps.
    void UnlockTimeMode();
    void UnlockImpossibleMode();
    void UnlockScifiMode();
    void UnlockCityMap();
    void UnlockJungleMap();
    void SelectMode(int selectedMode);
    void MapSelection(int select);
    // The map the next run goes to, for the menu to mark: the stored one from the menu start,
    // then each map chosen.
    int chosenMap() const { return chosenMap_; }

    // Tutorials and the promotion panel.
    void ContinueMenututorial();
    void ContinueAboutUstutorial();
    void ContinueModetutorial();
    void ContinueMaptutorial();
    void CloseCharTutorial();
    void ClosePromoAd();
    void OpenPromotionalAd(const std::string& link);

    // The way out and the services.
    void RateUs();
    void MoreGames();
    void ShareGame();
    void WatchVideoStar();
    void ShowLeaderboarad();
    void CallLeaderBoardSignin();
    void Exit();
    void HideBannerTest();
    void ShowBannerTest();

  private:
    struct PagedPanel {
        engine::ObjectRef panel;
        int& counter;
        const std::vector<std::string>& texts;
        engine::Ref<engine::Text> text;
        engine::ObjectRef closes;  // what the last press hides
        std::string_view key;
        bool scrollsMapList;
        bool thenPromo;
    };

    void step(int by);
    void showPowerUpTime(int character);
    bool owns(int character);
    void unlock(int price, const std::string& key, const engine::ObjectRef& overlay);
    void turnPage(const PagedPanel& p);
    void showBalance(int balance);
    void sayNotEnoughStars(const engine::ObjectRef& message);
    bool songPlayable();
    void showSongRecord();
    void openPage(const std::string& url, const char* what);

    // A run is set up once per scene: a second press of play would lay a second track.
    bool runSetUp_ = false;
    // What the last map choice of this scene set up, so that PLAY after a map button does not
    // set the same run up twice, and does again when the character or mode changed since.
    struct Activation {
        int map = -1;
        int mode = -1;
        int character = -1;
    };
    Activation activated_;
    int chosenMap_ = 0;
};

}  // namespace game
