/*
 * Runs the start menu: it shows stars and records, lets the player browse, buy and select
 * characters, unlocks modes and maps, pages through tutorials and starts the run. Purchases and
 * choices live in the store, while the fields track what is on screen and what has been set up. A
 * run starts in PlaySong, which a flag keeps from setting up twice; PlayWithStoredMap comes before
 * it and has MapSelection prepare the map when the last preparation no longer fits. The scene's
 * managers may be absent, so their pointers are tested before use.
 */
#include "menu/SongHolder.h"

#include <charconv>
#include <limits>
#include <string>

#include "audio/SoundManager.h"
#include "menu/NumberText.h"
#include "menu/StoredProgress.h"
#include "menu/UIManager.h"
#include "menu/UiHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppLifetime.h"
#include "platform/services/UrlOpener.h"
#include "run/GameManager.h"
#include "services/_ads_manager.h"
#include "track/LevelGenerator.h"

namespace game {

namespace sp = StoredProgress;

namespace {

constexpr int kCharacterPrice = 25;  // character i costs 25 × i

// Changes whether the button can be pressed, not whether it is seen; a missing object or one
// without a button is passed over.
void setInteractable(const engine::ObjectRef& object, bool on) {
    if (engine::GameObject* o = object.get())
        if (auto* button = o->getComponent<engine::Button>()) button->interactable = on;
}

// A float as a player reads it: the shortest text that gives the value back (5, 2.5, 7.25).
std::string plainNumber(float value) {
    // The shortest text of a float takes at most 15 characters, so 32 cannot run out. to_chars
    // writes no terminating zero, hence the string built from two pointers.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

// ------------------------------------------------------------------------------ the menu start

void SongHolder::onStart() {
    // The first menu to start keeps Instance; a later one leaves it alone while it still holds.
    if (!Instance) Instance = engine::Ref<SongHolder>(this);
    engine::Store& store = engine().store();
    GameManager* gm = GameManager::Instance();

    if (gm) show(gm->PlayTouchPanel, false);
    show(PromoAd, false);

    // Bought modes and maps lose their locks.
    if (sp::isFlagSet(store, sp::unlockModeKey(2))) show(UnlockMode2, false);
    // The numbers pair with the Unlock methods below: mode 0 is time, 1 impossible and 2 sci-fi;
    // map 0 is the city and 1 the jungle.
    if (sp::isFlagSet(store, sp::unlockModeKey(1))) show(UnlockMode1, false);
    if (sp::isFlagSet(store, sp::unlockModeKey(0))) show(UnlockMode0, false);
    if (sp::isFlagSet(store, sp::unlockMapKey(0))) show(UnlockMap0, false);
    if (sp::isFlagSet(store, sp::unlockMapKey(1))) show(UnlockMap1, false);

    if (GameManager::isRestart) {
        // A restart from the lost-run screen goes straight into the next run.
        GameManager::isRestart = false;
        // The flag is static and is cleared by now; left set, it would send the next start of this
        // menu into a run as well.
        gameObject().setActive(false);
        PlaySong();
        MapSelection(gm ? gm->storedMap() : 0);
        if (GameManager::currentMode() == GameMode::TimeTrial && gm) {
            // The fresh run manager knows nothing of the countdown until the mode is chosen again.
            gm->SelectMode(modeNumber(GameMode::TimeTrial));
            if (LevelGenerator* level = LevelGenerator::Instance()) level->NormalMode();
        }
    }

    // A restart gets here too: the method does not return early, so the hidden menu is filled in
    // like a visible one.
    showBalance(sp::stars(store));

    int stored = store.getInt(sp::kPlayer, 0);
    if (stored < 0 || stored >= totalPlayers) {
        // A store from another build, or edited by hand: show the free character rather than
        // stepping past the end of the carousel.
        engine().log().warning("[SongHolder] stored \"player\" is " + std::to_string(stored) +
                               " but the menu has " + std::to_string(totalPlayers) +
                               " characters; showing character 0");
        stored = 0;
    }
    // currentPlayer is the character the carousel shows, selectedPlayer the one last stored as the
    // choice. They start equal and part as soon as the arrows are used.
    currentPlayer = stored;
    selectedPlayer = stored;
    if (currentPlayer == 0) {
        show(leftArrow, false);
    } else if (currentPlayer == totalPlayers - 1) {
        show(rightArrow, false);
    }
    // owns makes no exception for character 0, so on a fresh install this line is what gives the
    // player the first character.
    sp::setFlag(store, sp::unlockKey(currentPlayer));
    // Init switches the models 0.1 s later, after the rest of this method has run.
    invoke(&SongHolder::Init, 0.1f);
    // The character on show is owned and already selected, so there is nothing to select or buy
    // until the carousel moves.
    setInteractable(SelectBtn, false);
    show(buyBtn, false);

    // A record not set yet reads as a dash, not as a score of nothing.
    const char* const none = "\u2014";
    const int distance = store.getInt(sp::kBestDistance, 0);
    const int points = store.getInt(sp::kBestScore, 0);
    const float time = store.getFloat(sp::kBestTime, 0.0f);
    setText(DistanceHighT, distance > 0 ? NumberText::integer(distance) : none);
    setText(ImpossibleHighT, points > 0 ? NumberText::integer(points) : none);
    setText(TimeTrialHighT, time > 0.0f ? NumberText::twoDecimals(time) : none);
    chosenMap_ = gm ? gm->storedMap() : 0;
    showSongRecord();
}

void SongHolder::showSongRecord() {
    // The record a lost run stored ("<name>Stars") is the song's: without reading it back the
    // menu would show the record's first value, and a weaker run would overwrite a better one.
    if (Song* s = song.get()) {
        const std::string key = sp::songStarsKey(s->name);
        engine::Store& store = engine().store();
        // The value goes into the song itself, where UpdateInfo reads it; with no stored key the
        // song keeps the stars it came with.
        if (store.hasKey(key)) s->stars = store.getInt(key, s->stars);
    }
    UpdateInfo();
}

// ------------------------------------------------------------------------------ the carousel

void SongHolder::Init() {
    // Without a run manager the earlier root stays in use. All models are switched off before one
    // is switched on, so whatever the scene had active, only the current character remains.
    if (GameManager* gm = GameManager::Instance()) MainMenuPlayerGO = gm->MainMenuPlayers;
    CloseAllPlayers();
    ActivatePlayer();
}

// The models are children of one root, and the character's index is the child's index. A child
// that is not found is skipped.
void SongHolder::ActivatePlayer() {
    if (engine::GameObject* model = childOf(MainMenuPlayerGO, currentPlayer))
        model->setActive(true);
}

void SongHolder::DeActivatePlayer(int index) {
    if (engine::GameObject* model = childOf(MainMenuPlayerGO, index)) model->setActive(false);
}

void SongHolder::CloseAllPlayers() {
    // Counts characters, not children, so further children under the root are left as they are.
    for (int i = 0; i < totalPlayers; ++i)
        DeActivatePlayer(i);
}

// The time is refreshed here because onStart does not fill it in; step does so for later moves.
void SongHolder::ShowPlayers() {
    if (GameManager* gm = GameManager::Instance()) show(gm->PlayerCamera, true);
    showPowerUpTime(currentPlayer);
}

void SongHolder::HidePlayers() {
    if (GameManager* gm = GameManager::Instance()) show(gm->PlayerCamera, false);
}

void SongHolder::RightSelect() {
    step(+1);
}

void SongHolder::LeftSelect() {
    step(-1);
}

// Moves the carousel and redraws all that depends on the character: arrows, price, buttons,
// power-up time and model. The index is clamped, so a press at either end stays there instead of
// wrapping round.
void SongHolder::step(int by) {
    const int last = totalPlayers - 1;
    currentPlayer += by;
    if (currentPlayer > last) currentPlayer = last;
    if (currentPlayer < 0) currentPlayer = 0;
    // Only the arrow in the direction of travel can have reached its end; the other has somewhere
    // to go back to. With 5 characters, stepping right from 3 to 4 hides the right arrow and shows
    // the left one.
    if (by > 0) {
        show(rightArrow, currentPlayer != last);
        show(leftArrow, true);
    } else {
        show(leftArrow, currentPlayer != 0);
        show(rightArrow, true);
    }
    // The price follows the index: character 0 costs 0, character 4 costs 100. It is written for
    // owned characters as well.
    setText(RequiredStar, NumberText::integer(kCharacterPrice * currentPlayer));
    const bool owned = owns(currentPlayer);
    show(SelectBtn, owned);
    show(buyBtn, !owned);
    // The selected character keeps its select button in view, but it cannot be pressed.
    setInteractable(SelectBtn, currentPlayer != selectedPlayer);
    showPowerUpTime(currentPlayer);
    CloseAllPlayers();
    ActivatePlayer();
}

void SongHolder::showPowerUpTime(int character) {
    GameManager* gm = GameManager::Instance();
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (!gm || character < 0 ||
        static_cast<std::size_t>(character) >= gm->PowerUpTimeArray.size()) {
        engine().log().warning("[SongHolder] character " + std::to_string(character) +
                               " has no power-up time; the shop shows none");
        return;
    }
    const float seconds = gm->PowerUpTimeArray[static_cast<std::size_t>(character)];
    setText(PowerUpTimeText, plainNumber(seconds) + " sec");
    // The bar is full at 10 seconds: 2.5 seconds fill a quarter of it.
    if (engine::Image* bar = TimeBar.get()) bar->setFillAmount(seconds / 10.0f);
}

bool SongHolder::owns(int character) {
    return sp::isFlagSet(engine().store(), sp::unlockKey(character));
}

void SongHolder::SelectCharacter() {
    // Only owned characters are ever stored: the select button shows for them alone, and a call
    // from anywhere else must not hand out a character for free.
    if (!owns(currentPlayer)) {
        engine().log().warning("[SongHolder] character " + std::to_string(currentPlayer) +
                               " is not owned; it cannot be selected");
        return;
    }
    engine().store().setInt(sp::kPlayer, currentPlayer);
    selectedPlayer = currentPlayer;
    // It can be pressed again once step reaches a character other than the selected one.
    setInteractable(SelectBtn, false);
}

// Buying grants ownership only; the character is not chosen until SelectCharacter stores it. The
// price uses the same formula as the label in step, so the two must change together.
void SongHolder::BuyCharacter() {
    engine::Store& store = engine().store();
    const int price = kCharacterPrice * currentPlayer;
    if (owns(currentPlayer)) {
        // Owned meanwhile (the day-7 reward grants one): no second payment.
        show(buyBtn, false);
        show(SelectBtn, true);
    } else if (sp::stars(store) >= price) {
        sp::setFlag(store, sp::unlockKey(currentPlayer));
        show(buyBtn, false);
        show(SelectBtn, true);
        sp::spendStars(store, price);
        showBalance(sp::stars(store));
    } else {
        sayNotEnoughStars(shopNotEnoughStars);
    }
    services::analytics().CustomEvent("character_bought", {{"_index", currentPlayer}});
}

// ------------------------------------------------------------------------------ the song and run

void SongHolder::SetSong(SongRef newSong) {
    // An empty song is accepted: the lookup is skipped and UpdateInfo just logs a warning.
    song = std::move(newSong);
    // The picker hands songs over one after another: each shows its own stored stars at once.
    showSongRecord();
}

void SongHolder::UpdateInfo() {
    if (!song) {
        engine().log().warning("[SongHolder] No song is set: nothing to show");
        return;
    }
    // Lights images from the left: with 2 stars and three images, 0 and 1 are lit and 2 is not.
    // The loop is bound by the images, so a larger star count lights them all and reads nothing
    // past the end.
    for (int i = 0; i < static_cast<int>(stars.size()); ++i)
        if (engine::Image* image = stars[static_cast<std::size_t>(i)].get())
            image->color = i < song->stars ? activeStars : inactiveStars;
    setText(songName, song->name);
}

// Tells whether a run can start and logs the reason when it cannot. isPlayable puts its reason in
// why, which is used only when a song is there to ask.
bool SongHolder::songPlayable() {
    std::string why;
    if (song && song->isPlayable(&why)) return true;
    // Counting and announcing a run that has no track would report a start that never was.
    engine().log().error(song ? "[SongHolder] The menu's song cannot be played: " + why
                              : std::string("[SongHolder] No song is set: no run is started"));
    return false;
}

void SongHolder::PlayWithStoredMap() {
    // Without the map's set-up a run has no character of the player's choice, no power-up time
    // and, on a fresh install, no tutorial; a second press must not set anything up again.
    if (runSetUp_) {
        engine().log().warning("[SongHolder] The run is already set up");
        return;
    }
    if (!songPlayable()) return;
    GameManager* gm = GameManager::Instance();
    // Without a run manager both fall back to 0.
    const int map = gm ? gm->storedMap() : 0;
    const int character = gm ? gm->selectedCharacter() : 0;
    // A map prepared earlier is reused only if map, mode and character are all unchanged. Choosing
    // a map and then another mode, for instance, leaves the map number equal but still needs a new
    // preparation.
    if (activated_.map != map || activated_.mode != GameManager::gameMode ||
        activated_.character != character)
        MapSelection(map);
    PlaySong();
}

void SongHolder::PlaySong() {
    // Checked again here because onStart comes straight to this method on a restart.
    if (!songPlayable()) return;
    if (runSetUp_) {
        engine().log().warning("[SongHolder] The run is already set up");
        return;
    }
    // Set only after the song has passed, so a refused song leaves the menu free to start with
    // another.
    runSetUp_ = true;
    if (GameManager* gm = GameManager::Instance()) {
        show(gm->PlayereScoreUI, true);
        show(gm->PlayTouchPanel, true);
    }
    if (LevelGenerator* level = LevelGenerator::Instance()) {
        // The level gets its song first, since StartWithSong takes no argument to name one.
        level->currentSong = song;
        level->StartWithSong();
    }
    if (UIManager* ui = UIManager::Instance()) ui->CloseMenu();
    if (SoundManager* sound = SoundManager::Instance()) {
        // The menu's track is stopped before the run's music is asked for, so that the two do not
        // play over each other.
        if (engine::AudioSource* menuMusic = sound->MMtrack.get()) menuMusic->stop();
        sound->MusicForTheRun();
    }
    if (_ads_manager* a = ads()) a->hideBanner(false);

    engine::Store& store = engine().store();
    const std::int32_t played = store.getInt(sp::kTotalGames, 0);
    // The count stops at the largest 32-bit value, because adding 1 to it would overflow, which is
    // undefined for signed integers.
    const std::int32_t games =
        played < std::numeric_limits<std::int32_t>::max() ? played + 1 : played;
    // The raised count is both stored and reported, so the first run is sent as level_index 1.
    store.setInt(sp::kTotalGames, games);
    services::analytics().CustomEvent("level_start", {{"level_index", games}});
}

// ------------------------------------------------------------------------------ modes and maps

void SongHolder::unlock(int price, const std::string& key, const engine::ObjectRef& overlay) {
    // Shared by the five unlock buttons, which differ only in price, saved key and the lock
    // picture to take away.
    engine::Store& store = engine().store();
    if (sp::isFlagSet(store, key)) {
        show(overlay, false);  // bought already: never charged twice
        return;
    }
    // An exact balance is enough: 25 stars buy a 25-star mode and leave 0.
    if (sp::stars(store) < price) {
        sayNotEnoughStars(menuNotEnoughStars);
        return;
    }
    show(overlay, false);
    sp::setFlag(store, key);
    sp::spendStars(store, price);
    // The balance is read back from the store after the payment, so the label shows what is really
    // kept.
    showBalance(sp::stars(store));
}

void SongHolder::UnlockTimeMode() {
    unlock(25, sp::unlockModeKey(0), UnlockMode0);
}

void SongHolder::UnlockImpossibleMode() {
    unlock(75, sp::unlockModeKey(1), UnlockMode1);
}

void SongHolder::UnlockScifiMode() {
    unlock(100, sp::unlockModeKey(2), UnlockMode2);
}

void SongHolder::UnlockCityMap() {
    unlock(50, sp::unlockMapKey(0), UnlockMap0);
}

void SongHolder::UnlockJungleMap() {
    unlock(100, sp::unlockMapKey(1), UnlockMap1);
}

void SongHolder::SelectMode(int selectedMode) {
    // The map is not prepared again here. If this changes gameMode, PlayWithStoredMap finds the
    // recorded mode out of date and calls MapSelection itself.
    if (GameManager* gm = GameManager::Instance()) gm->SelectMode(selectedMode);
}

void SongHolder::MapSelection(int select) {
    // The choice is stored even without a run manager, so it is there at a later start.
    engine().store().setInt(sp::kMap, select);
    chosenMap_ = select;
    if (GameManager* gm = GameManager::Instance()) {
        gm->ActivateMap(select);
        // Recorded only after a run manager has activated the map, since PlayWithStoredMap relies
        // on it to skip that work. It must hold the mode and character of this very moment.
        activated_ = {select, GameManager::gameMode, gm->selectedCharacter()};
    }
}

// ------------------------------------------------------------------------------ tutorials

void SongHolder::turnPage(const PagedPanel& p) {
    // One press of a tutorial's continue button: it opens the next page, or closes the tutorial
    // after the last one. The counter has to outlast the call, so that each press carries on from
    // the page the previous one opened.
    engine::GameObject* panel = p.panel.get();
    if (!panel) return;
    // The count becomes an int before 3 is taken off, so a panel with fewer children gives a
    // negative number and closes at once. With 7 children the limit is 4: four presses go from
    // child 0 to child 4, and the fifth closes.
    const int pages = static_cast<int>(panel->transform().childCount()) - 3;
    if (p.counter < pages) {
        // The page is hidden under the old counter value, and that same value picks the text and
        // scroll place for the page about to open: text 0 goes with child 1.
        if (engine::GameObject* page = childOf(p.panel, p.counter)) page->setActive(false);
        const std::size_t at = static_cast<std::size_t>(p.counter);
        if (at < p.texts.size()) {
            setText(p.text, p.texts[at]);
        } else {
            engine().log().warning("[SongHolder] \"" + panel->name() + "\" has no text for page " +
                                   std::to_string(p.counter + 1));
        }
        if (p.scrollsMapList) {
            if (at < ScrollVal.size()) {
                if (engine::ScrollBar* bar = scrollRect.get()) bar->setValue(ScrollVal[at]);
            } else {
                engine().log().warning(
                    "[SongHolder] the map tutorial has no scroll place for page " +
                    std::to_string(p.counter + 1));
            }
        }
        // Raised even when a text or scroll place was lacking, so a short list cannot trap the
        // player on one page.
        ++p.counter;
        if (engine::GameObject* page = childOf(p.panel, p.counter)) page->setActive(true);
        return;
    }
    show(p.closes, false);
    // The tutorial is marked as done only here, so one left halfway is not recorded as seen.
    sp::setFlag(engine().store(), p.key);
    if (p.thenPromo) show(PromoAd, true);
}

void SongHolder::ContinueMenututorial() {
    // Both flags are off: no list scrolls along and no promotion follows.
    turnPage({TutorialPanelMM, Menutempx, NewMenuTutTex, MenuTutText, TutorialPanelMM,
              sp::kMenututorial, false, false});
}

void SongHolder::ContinueAboutUstutorial() {
    turnPage({TutorialPanelAboutUs, Abouttempx, MenuTutTextArr, AboutUsText, TutorialPanelAboutUs,
              sp::kAbouttutorial, false, false});
}

void SongHolder::ContinueModetutorial() {
    // The last flag brings up the promotion once this tutorial closes.
    turnPage({TutorialPanelMode, Modetempx, ModeTutTextArr, ModeTutText, TutorialPanelMode,
              sp::kModetutorial, false, true});
}

void SongHolder::ContinueMaptutorial() {
    // Here the object to close is not the panel that holds the pages but TutorialMapParent. The
    // map list scrolls along with the pages, so ScrollVal needs an entry for each turn, just as
    // MapTutTextArr does.
    turnPage({TutorialPanelMap, Maptempx, MapTutTextArr, MapTutText, TutorialMapParent,
              sp::kMaptutorial, true, true});
}

void SongHolder::CloseCharTutorial() {
    show(TutorialPanelChar, false);
}

void SongHolder::ClosePromoAd() {
    // Nothing is stored, so the promotion can come up again after another tutorial.
    show(PromoAd, false);
}

void SongHolder::OpenPromotionalAd(const std::string& link) {
    openPage(link, "promotion link");
}

// ------------------------------------------------------------------------------ the services

void SongHolder::showBalance(int balance) {
    setText(totalstarUIText, NumberText::integer(balance));
}

void SongHolder::sayNotEnoughStars(const engine::ObjectRef& message) {
    engine::GameObject* m = message.get();
    if (!m) return;
    // Shown afresh at every refused buy: it hides itself a while after the last one.
    m->setActive(false);
    m->setActive(true);
}

void SongHolder::openPage(const std::string& url, const char* what) {
    // The opener hands on web addresses only; anything else is refused, and said so here. A web
    // address it could not hand on failed for its own reason, which the opener logs.
    const bool web = services::isWebAddress(url);
    if (!services::urlOpener().open(url))
        engine().log().warning(std::string("[SongHolder] The ") + what +
                               (web ? " could not be opened: the URL opener did not start"
                                    : " is not a web address: not opened"));
}

void SongHolder::RateUs() {
    engine::Store& store = engine().store();
    // The 10 stars are paid on the first press only, while the page is opened at every press.
    if (!sp::isFlagSet(store, sp::kFRate)) {
        showBalance(sp::addStars(store, 10));
        sp::setFlag(store, sp::kFRate);
    }
    openPage(RateUsURL, "store page");
}

void SongHolder::MoreGames() {
    openPage(MoreGamesURL, "more-games page");
}

void SongHolder::ShareGame() {
    engine::Store& store = engine().store();
    // Paid once under a key of its own, so rating and sharing can each earn their 10 stars.
    if (!sp::isFlagSet(store, sp::kFShare)) {
        showBalance(sp::addStars(store, 10));
        sp::setFlag(store, sp::kFShare);
    }
    if (_ads_manager* a = ads()) a->ShareAndroid();
}

void SongHolder::WatchVideoStar() {
    _ads_manager* a = ads();
    // Leaving before watchVid is set matters: with no video to use it up, the mark would stay and
    // a later revive video would pay stars instead.
    if (!a) return;
    GameManager::watchVid = 1;  // the next finished video pays 10 stars, not a revive
    a->_show_rewarded_video_admob();
}

void SongHolder::ShowLeaderboarad() {
    if (_ads_manager* a = ads()) a->ShowLeaderBoard();
}

void SongHolder::CallLeaderBoardSignin() {
    if (_ads_manager* a = ads()) a->Signin();
}

void SongHolder::Exit() {
    // This only asks for the end of the app; the lifetime service carries it out.
    services::appLifetime().requestQuit();
}

void SongHolder::HideBannerTest() {
    if (_ads_manager* a = ads()) a->Comp_ad();
}

void SongHolder::ShowBannerTest() {
    if (_ads_manager* a = ads()) a->ShowAdmobVideo();
}

}  // namespace game
