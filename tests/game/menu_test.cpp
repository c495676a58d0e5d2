// The main menu walked as a player walks it: the menu start, the carousel and the shop, the play
// action, the restart straight into a run, the unlocks, and the mode and map choice. The paged
// tutorials and the service buttons are in menu_services_test.cpp.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "menu/SongHolder.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "player/Player.h"

namespace {

using Strings = std::vector<std::string>;

// ------------------------------------------------------------------------------ the menu start

class MenuStart : public MenuFixture {};

// This test writes nothing to the store before open(), so what it checks comes from defaults or
// from what the menu start writes itself, such as unlock0.
TEST_F(MenuStart, AFreshStoreOpensOnTheFreeCharacterWithEverythingLocked) {
    open();
    EXPECT_EQ(menu->totalPlayers, 5);
    EXPECT_EQ(menu->currentPlayer, 0);
    EXPECT_EQ(menu->selectedPlayer, 0);
    EXPECT_FALSE(showingSelf(menu->leftArrow));
    EXPECT_TRUE(showingSelf(menu->rightArrow));
    EXPECT_FALSE(showingSelf(menu->buyBtn));
    EXPECT_TRUE(showingSelf(menu->SelectBtn));
    EXPECT_FALSE(interactable(menu->SelectBtn)) << "character 0 is already the selected one";
    EXPECT_EQ(store.getInt("unlock0"), 1) << "character 0 is owned from the first menu start";
    EXPECT_EQ(textOf(menu->totalstarUIText), "0");
    // No record yet: a dash, not a zero score (the "#.00" rule is for real times).
    EXPECT_EQ(textOf(menu->DistanceHighT), "\u2014");
    EXPECT_EQ(textOf(menu->ImpossibleHighT), "\u2014");
    EXPECT_EQ(textOf(menu->TimeTrialHighT), "\u2014");
    // The list holds pointers because an initializer list cannot hold references.
    for (const engine::ObjectRef* lock : {&menu->UnlockMode0, &menu->UnlockMode1,
                                          &menu->UnlockMode2, &menu->UnlockMap0, &menu->UnlockMap1})
        EXPECT_TRUE(showingSelf(*lock));
    EXPECT_FALSE(showingSelf(gm->PlayTouchPanel));
    EXPECT_FALSE(showingSelf(menu->PromoAd));
    EXPECT_EQ(modelsShown(), std::vector<int>{0});
    EXPECT_TRUE(names().empty()) << "opening the menu sends nothing";
    EXPECT_EQ(store.getInt("TotalGames"), 0);
    // A missing "player" key has to count as character 0 without complaint; the warning is for a
    // stored index outside the carousel.
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(e.log().count(engine::LogLevel::Warning), 0u);
}

// The seeded numbers differ from each other and from the defaults, so a text that reads the wrong
// key shows a wrong number.
TEST_F(MenuStart, ShowsTheStoredBalanceRecordsPurchasesAndSelection) {
    store.setInt("Stars", 77);
    store.setInt("bestDistance", 123);
    store.setInt("bestScore", 340);
    // One decimal goes in and "9.50" is expected, which shows that two decimals are written.
    store.setFloat("bestTime", 9.5f);
    store.setInt("player", 4);
    store.setInt("unlock4", 7);  // not a flag: the menu start writes it afresh
    store.setInt("unlockmode1", 1);
    store.setInt("unlockmode2", 2);  // anything but 1 is not bought
    store.setInt("unlockmap0", 1);
    // With false the fixture stops before the delayed Init has run, and the test moves the clock
    // over the delay itself.
    open(false);
    EXPECT_TRUE(modelsShown().empty()) << "the models wait for Init, 0.1 s later";
    // 0.05 s is short of the 0.1 s delay and 0.05 + 0.06 = 0.11 s is past it. Neither step ends on
    // the mark, where float rounding could decide the result.
    e.step(0.05f);
    EXPECT_TRUE(modelsShown().empty());
    e.step(0.06f);
    EXPECT_EQ(modelsShown(), std::vector<int>{4});

    EXPECT_EQ(textOf(menu->totalstarUIText), "77");
    EXPECT_EQ(textOf(menu->DistanceHighT), "123");
    EXPECT_EQ(textOf(menu->ImpossibleHighT), "340");
    EXPECT_EQ(textOf(menu->TimeTrialHighT), "9.50");
    EXPECT_EQ(menu->currentPlayer, 4);
    EXPECT_EQ(menu->selectedPlayer, 4);
    EXPECT_FALSE(showingSelf(menu->rightArrow)) << "the last character";
    EXPECT_TRUE(showingSelf(menu->leftArrow));
    EXPECT_EQ(store.getInt("unlock4"), 1);
    EXPECT_TRUE(showingSelf(menu->UnlockMode0));
    EXPECT_FALSE(showingSelf(menu->UnlockMode1));
    EXPECT_TRUE(showingSelf(menu->UnlockMode2));
    EXPECT_FALSE(showingSelf(menu->UnlockMap0));
    EXPECT_TRUE(showingSelf(menu->UnlockMap1));
    EXPECT_TRUE(showingSelf(gm->PlayerMesh[4])) << "the run's character is the selected one";
    EXPECT_FALSE(showingSelf(gm->PlayerMesh[0]));
}

TEST_F(MenuStart, AStoredCharacterOutsideTheCarouselFallsBackToTheFirstWithAWarning) {
    // 5 is the first index past the five characters and -1 the last one before them, so both ends
    // of the range check are tried.
    for (int stored : {5, -1}) {
        SCOPED_TRACE(stored);
        store.setInt("player", stored);
        open();
        EXPECT_EQ(menu->currentPlayer, 0);
        EXPECT_EQ(menu->selectedPlayer, 0);
        EXPECT_FALSE(showingSelf(menu->leftArrow));
        EXPECT_EQ(modelsShown(), std::vector<int>{0});
        EXPECT_TRUE(e.log().contains(engine::LogLevel::Warning,
                                     "[SongHolder] stored \"player\" is " + std::to_string(stored) +
                                         " but the menu has 5 characters; showing character 0"));
        // The menu start writes an unlock flag for the selected character. No "unlock5" or
        // "unlock-1" may appear, so the fallback to 0 has to come before that write.
        EXPECT_FALSE(store.hasKey("unlock" + std::to_string(stored)));
        EXPECT_EQ(store.getInt("unlock0"), 1);
    }
}

TEST_F(MenuStart, TheFirstLiveMenuRegistersAndTheNextSceneRegistersItsOwn) {
    open();
    // A copy of the ref is kept because Instance refers to the new menu after the reload. The copy
    // still refers to the old one and tests false once that object is destroyed.
    engine::Ref<game::SongHolder> first = game::SongHolder::Instance;
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), e.findFirst<game::SongHolder>());
    gm->Menu();
    reload();
    EXPECT_FALSE(first) << "the old menu went with its scene";
    EXPECT_EQ(game::SongHolder::Instance.get(), e.findFirst<game::SongHolder>());
}

// ------------------------------------------------------------------------------ the carousel

class Carousel : public MenuFixture {
  protected:
    // Goes in through the shop's own button. A test that needs stored values has to set them
    // before this call, because the menu start inside open() reads them.
    void openShop() {
        open();
        gm->PlayerCamera->setActive(false);  // so that the shop visibly turns it on
        click("ShopButton");
    }
};

// Walks from character 0 to the last one and back, calling the step operations directly. Each
// table row holds what the shop must show after one step, and the repeated last row is a step
// against the end.
TEST_F(Carousel, StepsThroughEveryCharacterShowingPriceButtonsAndPowerUpTime) {
    store.setInt("unlock2", 1);
    openShop();
    EXPECT_TRUE(showingSelf(gm->PlayerCamera)) << "the shop shows the menu's character camera";
    EXPECT_EQ(textOf(menu->PowerUpTimeText), "5 sec");
    // The bar is filled to the time divided by 10: 5 sec gives 0.5, and the longest time, 10 sec,
    // fills it.
    EXPECT_FLOAT_EQ(menu->TimeBar->fillAmount(), 0.5f);

    // One carousel position. owned decides which of the select and buy buttons shows; selectable
    // is the select button's interactable flag, which is checked even while that button is hidden.
    struct Expected {
        int index;
        const char* price;
        bool owned;
        bool selectable;
        const char* time;
        float fill;
        bool left;
        bool right;
    };
    // The price is 25 times the index. Character 2 is the one owned here, through the flag stored
    // at the top.
    const Expected right[] = {
        {1, "25", false, true, "6 sec", 0.6f, true, true},
        {2, "50", true, true, "7 sec", 0.7f, true, true},
        {3, "75", false, true, "8 sec", 0.8f, true, true},
        {4, "100", false, true, "10 sec", 1.0f, true, false},
        {4, "100", false, true, "10 sec", 1.0f, true, false},  // no step past the last
    };
    // The trace adds the character's index to a failure message, since the same checks run for ten
    // rows.
    auto check = [&](const Expected& x) {
        SCOPED_TRACE(x.index);
        EXPECT_EQ(menu->currentPlayer, x.index);
        EXPECT_EQ(textOf(menu->RequiredStar), x.price);
        EXPECT_EQ(showingSelf(menu->SelectBtn), x.owned);
        EXPECT_EQ(showingSelf(menu->buyBtn), !x.owned);
        EXPECT_EQ(interactable(menu->SelectBtn), x.selectable);
        EXPECT_EQ(textOf(menu->PowerUpTimeText), x.time);
        EXPECT_FLOAT_EQ(menu->TimeBar->fillAmount(), x.fill);
        EXPECT_EQ(showingSelf(menu->leftArrow), x.left);
        EXPECT_EQ(showingSelf(menu->rightArrow), x.right);
        EXPECT_EQ(modelsShown(), std::vector<int>{x.index});
    };
    for (const Expected& x : right) {
        menu->RightSelect();  // the arrow itself hides at the end; the operation still clamps
        check(x);
    }
    // Character 0 is owned yet not selectable because it is the selected one already. The
    // characters not owned keep an interactable select button hidden behind the buy button.
    const Expected left[] = {
        {3, "75", false, true, "8 sec", 0.8f, true, true},
        {2, "50", true, true, "7 sec", 0.7f, true, true},
        {1, "25", false, true, "6 sec", 0.6f, true, true},
        {0, "0", true, false, "5 sec", 0.5f, false, true},
        {0, "0", true, false, "5 sec", 0.5f, false, true},
    };
    for (const Expected& x : left) {
        menu->LeftSelect();
        check(x);
    }
    EXPECT_EQ(store.getInt("player"), 0) << "browsing selects nothing";

    click("ShopBackButton");
    EXPECT_FALSE(showingSelf(gm->PlayerCamera));
}

// Follows one selection through the store, the menu's field and the button, then into the next
// scene. The button is off exactly while the character on show is the selected one.
TEST_F(Carousel, SelectingAnOwnedCharacterStoresItAndTheButtonFollowsTheSelection) {
    store.setInt("unlock2", 1);
    openShop();
    click("RightArrow");
    click("RightArrow");
    ASSERT_EQ(menu->currentPlayer, 2);
    ASSERT_TRUE(interactable(menu->SelectBtn));
    click("SelectButton");
    EXPECT_EQ(store.getInt("player"), 2);
    EXPECT_EQ(menu->selectedPlayer, 2);
    EXPECT_FALSE(interactable(menu->SelectBtn));
    // Goes to the engine directly to get the result code, since a refused press is what is
    // expected here.
    EXPECT_EQ(engine::clickButton(e, "SelectButton"), engine::ClickResult::NotInteractable);

    click("LeftArrow");
    click("LeftArrow");
    EXPECT_TRUE(interactable(menu->SelectBtn)) << "character 0 is owned and not selected now";
    click("RightArrow");
    click("RightArrow");
    EXPECT_FALSE(interactable(menu->SelectBtn)) << "back on the selected character";

    // The next menu opens on the selection, and the run shows it.
    gm->Menu();
    reload();
    // 0.2 s is past the 0.1 s delay of Init, before which no model shows.
    e.step(0.2f);
    EXPECT_EQ(menu->currentPlayer, 2);
    EXPECT_EQ(modelsShown(), std::vector<int>{2});
    EXPECT_TRUE(showingSelf(gm->PlayerMesh[2]));
}

// The shop's stage shows the menu's character camera as a second view, the character turning
// on it, and the select button says the state: "Select" for an owned one, "Selected" for the
// one that rides.
TEST_F(Carousel, TheStageShowsTheCharacterTurningAndTheSelectButtonSaysItsState) {
    // Character 1 is owned from the start, so the words can go from "Selected" to "Select" and
    // back without a purchase.
    store.setInt("unlock1", 1);
    openShop();
    const engine::GameObject* stage = e.find("CharacterStage");
    ASSERT_NE(stage, nullptr);
    const engine::SceneView* view = stage->getComponent<engine::SceneView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->camera.get(), gm->PlayerCamera->getComponent<engine::Camera>());
    // The aspect is checked apart from the camera pointer, because the right camera with the
    // screen's shape would still draw the character stretched.
    EXPECT_FLOAT_EQ(view->camera->aspect(), 1.0f) << "the square stage's, not the screen's";

    const auto angle = [&] { return gm->MainMenuPlayers->transform().localEulerAngles().y; };
    const float before = angle();
    for (int i = 0; i < 30; ++i)
        e.step(1.0f / 60.0f);
    // Thirty frames of 1/60 s make 0.5 s, and 0.5 * 40 = 20 degrees. std::remainder takes out
    // whole turns: going from 350 to 10 gives 10 - 350 - 20 = -360, which becomes 0.
    EXPECT_NEAR(std::remainder(angle() - before - 20.0f, 360.0f), 0.0f, 0.05f)
        << "40 degrees a second";

    const auto words = [&] {
        // A step of zero length runs a frame without moving time, so the label is read after that
        // frame's updates.
        e.step(0.0f);
        return menu->SelectBtn->getComponentInChildren<engine::Text>(true)->text;
    };
    EXPECT_EQ(words(), "Selected");
    click("RightArrow");
    EXPECT_EQ(words(), "Select");
    click("SelectButton");
    EXPECT_EQ(words(), "Selected");
}

// The buy button takes the select button's place for a character not owned, so a press cannot get
// this far. The operation must still check ownership itself, leave the selection as it was and say
// why in the log.
TEST_F(Carousel, ACharacterNotOwnedIsNeverSelected) {
    openShop();
    click("RightArrow");
    ASSERT_FALSE(showingSelf(menu->SelectBtn));
    menu->SelectCharacter();  // not through the hidden button
    EXPECT_EQ(store.getInt("player"), 0);
    EXPECT_EQ(menu->selectedPlayer, 0);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Warning,
                                 "[SongHolder] character 1 is not owned; it cannot be selected"));
}

// One attempt to buy: the balance before it, the index of the character and the outcome.
struct BuyCase {
    const char* name;
    int stars;
    int character;
    bool bought;
    // The stars less 25 times the character's index when bought, otherwise the same stars: 30 - 25
    // = 5 for character 1.
    int balanceAfter;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of the struct's bytes.
void PrintTo(const BuyCase& c, std::ostream* os) {
    *os << c.name;
}

// A TEST_P on this fixture takes its case from GetParam(). The plain TEST_F further down runs once
// without a parameter and must not call it.
class Buying : public MenuFixture, public ::testing::WithParamInterface<BuyCase> {};

// With 50 stars on character 2, priced at 50, the flag becomes 1, the balance 0, and the select
// button replaces the buy button. With 49 the flag, balance and buttons stay as they were, yet the
// press is still reported.
TEST_P(Buying, PaysThePriceWhenTheBalanceCoversItAndReportsEveryPress) {
    const BuyCase c = GetParam();
    store.setInt("Stars", c.stars);
    open();
    click("ShopButton");
    // The menu opens on character 0, so one click per index ends on the wanted character.
    for (int i = 0; i < c.character; ++i)
        click("RightArrow");
    ASSERT_TRUE(showingSelf(menu->buyBtn));
    click("BuyButton");

    // A missing key reads as 0, so a refused purchase passes whether or not the key exists.
    EXPECT_EQ(store.getInt("unlock" + std::to_string(c.character)), c.bought ? 1 : 0);
    EXPECT_EQ(store.getInt("Stars"), c.balanceAfter);
    EXPECT_EQ(showingSelf(menu->buyBtn), !c.bought);
    EXPECT_EQ(showingSelf(menu->SelectBtn), c.bought);
    EXPECT_EQ(textOf(menu->totalstarUIText), std::to_string(c.balanceAfter));
    EXPECT_EQ(store.getInt("player"), 0) << "buying does not select";
    // An ASSERT, because the next line reads the first event and needs it to be there.
    ASSERT_EQ(names(), Strings{"character_bought"});
    EXPECT_EQ(onlyInt(events.events()[0], "_index"), c.character);

    if (c.bought) {
        EXPECT_TRUE(interactable(menu->SelectBtn));
        click("SelectButton");
        EXPECT_EQ(store.getInt("player"), c.character);
    }
}

// 50 and 49 stars against a price of 50 fix the rule as "at least the price". The lambda turns the
// case's name into the end of the test's name, so a name may hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Prices, Buying,
                         ::testing::Values(BuyCase{"ExactlyThePrice", 50, 2, true, 0},
                                           BuyCase{"OneStarShort", 49, 2, false, 49},
                                           BuyCase{"MoreThanThePrice", 30, 1, true, 5},
                                           BuyCase{"TheLastOneExactly", 100, 4, true, 0},
                                           BuyCase{"NoStarsAtAll", 0, 1, false, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// 200 stars would cover the price of 75, so an unchanged balance shows that the stored flag, read
// again at the press, stopped the payment.
TEST_F(Buying, ACharacterOwnedMeanwhileIsNotPaidForAgain) {
    store.setInt("Stars", 200);
    open();
    click("ShopButton");
    for (int i = 0; i < 3; ++i)
        click("RightArrow");
    ASSERT_TRUE(showingSelf(menu->buyBtn));
    store.setInt("unlock3", 1);  // the day-7 reward grants character 3 while it is on show
    click("BuyButton");
    EXPECT_EQ(store.getInt("Stars"), 200);
    EXPECT_FALSE(showingSelf(menu->buyBtn));
    EXPECT_TRUE(showingSelf(menu->SelectBtn));
    // The event reports the press and not a payment, so it is sent here too.
    EXPECT_EQ(names(), Strings{"character_bought"});
}

// ------------------------------------------------------------------------------ the song and play

class Play : public MenuFixture {};

// PLAY lays the track, closes the menu and counts the run, but the state stays Menu until
// StartGame(). The order of the checks follows that: the press, one more frame, a repeated call,
// then the start.
TEST_F(Play, HandsTheSongToTheTrackClosesTheMenuStopsItsMusicAndCountsTheRun) {
    // Adds the ad coordinator, so that the banner step of PLAY has something to act on.
    game::_ads_manager& ads = withAds();
    // Starting from 41 shows that PLAY adds to the stored count, and level_start has to carry the
    // new value, 42.
    store.setInt("TotalGames", 41);
    open();
    engine::AudioSource& music = *game::SoundManager::Instance()->MMtrack;
    ASSERT_TRUE(music.isPlaying()) << "the sound manager starts the menu music";
    // The track is empty and the current song is cleared before the press, so what is found there
    // afterwards was put there by it.
    ASSERT_TRUE(level->platformList.empty());
    level->currentSong = nullptr;

    click("PlaySongButton");
    EXPECT_TRUE(showingSelf(gm->PlayereScoreUI));
    EXPECT_TRUE(showingSelf(gm->PlayTouchPanel)) << "the first touch there starts the run";
    EXPECT_EQ(level->currentSong, song);
    // platformsDrawn is the number of platforms a freshly laid track has. A second laying would
    // add to the list, which is why the same check is repeated after the second call.
    EXPECT_EQ(level->platformList.size(), static_cast<std::size_t>(level->platformsDrawn));
    EXPECT_EQ(ui->menuAnim->triggerCount("Close"), 1u);
    EXPECT_TRUE(showingSelf(ui->gameUI));
    EXPECT_FALSE(music.isPlaying());
    EXPECT_FALSE(game::_ads_manager::isOnLastExitBannerAvailable)
        << "the banner is hidden for good";
    EXPECT_FALSE(currentBanner(ads).visible);
    EXPECT_EQ(store.getInt("TotalGames"), 42);
    // PLAY sets up the stored map as its button would, then starts the run.
    const Strings setUp{"map_selected", "mode_selected", "character_selected", "level_start"};
    ASSERT_EQ(names(), setUp);
    // Index 3 is level_start, the last of the four names compared above.
    EXPECT_EQ(onlyInt(events.events()[3], "level_index"), 42);
    EXPECT_EQ(gm->gameState, game::GameState::Menu) << "the run waits for the first touch";

    e.step(0.0f);
    EXPECT_FALSE(menu->gameObject().activeSelf()) << "the menu's panels close with the menu";
    // The button cannot be found once the menu is off, which is why the repeat below calls the
    // methods.
    EXPECT_EQ(engine::clickButton(e, "PlaySongButton"), engine::ClickResult::NoSuchButton);

    // A second call (a double tap that got through) lays no second track and counts nothing.
    menu->PlaySong();
    menu->PlayWithStoredMap();
    EXPECT_EQ(level->platformList.size(), static_cast<std::size_t>(level->platformsDrawn));
    EXPECT_EQ(store.getInt("TotalGames"), 42);
    EXPECT_EQ(names(), setUp);

    // Takes the place of the first touch and moves the state from Menu to Gameplay.
    gm->StartGame();
    EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
}

// Three runs in three scenes: a press on PLAY, another after going back to the menu, and a
// restart. The restart needs no press because its run is set up while the new scene starts.
TEST_F(Play, EveryPlayAndEveryRestartCountsAGameAndSendsItsNumber) {
    open();  // no ad coordinator: the banner step is skipped
    click("PlaySongButton");
    gm->Menu();
    reload();
    e.step(0.2f);
    click("PlaySongButton");
    gm->Restart();
    reload();
    EXPECT_EQ(store.getInt("TotalGames"), 3);
    // The recorded events build up over all three scenes and include the map, mode and character
    // ones, so the numbers are picked out by name in the order they were sent.
    std::vector<int> numbers;
    for (const services::AnalyticsEvent& ev : events.events())
        if (ev.name == "level_start") numbers.push_back(onlyInt(ev, "level_index"));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
}

// A null song and then one that is too short are tried in the same open menu, since a refusal has
// to leave it usable. Each try logs one error, which makes the 2 at the end.
TEST_F(Play, WithoutAPlayableSongNoRunIsStartedOrCounted) {
    open();
    for (game::SongRef bad : {game::SongRef(), makeSong(0.2f, 120, "Too Short")}) {
        menu->song = bad;
        click("PlaySongButton");
        EXPECT_TRUE(level->platformList.empty());
        EXPECT_EQ(store.getInt("TotalGames"), 0);
        EXPECT_TRUE(names().empty());
        EXPECT_EQ(ui->menuAnim->triggerCount("Close"), 0u) << "the menu stays for another try";
    }
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 2u);
}

TEST_F(Play, TheSongsNameAndStarRecordShow) {
    open();
    auto other = makeSong(120.0f, 100, "Other Song");
    other->stars = 2;
    // SetSong() comes first because UpdateInfo() shows the menu's current song. The press at the
    // end has to hand over this song and not the one the fixture put in.
    menu->SetSong(other);
    menu->UpdateInfo();
    EXPECT_EQ(textOf(menu->songName), "Other Song");
    // With a record of 2, indexes 0 and 1 take the active colour and index 2 the inactive one.
    for (int i = 0; i < 3; ++i) {
        const engine::Vec4 c = menu->stars[static_cast<std::size_t>(i)]->color;
        const engine::Vec4 want = i < 2 ? menu->activeStars : menu->inactiveStars;
        EXPECT_EQ(c.x, want.x) << i;
        EXPECT_EQ(c.y, want.y) << i;
    }
    click("PlaySongButton");
    EXPECT_EQ(level->currentSong, other);
}

// ------------------------------------------------------------------------------ restart

struct RestartCase {
    const char* name;
    int mode;
    int storedMap;
    // The same as storedMap while that index exists in the scene; 9 does not and becomes 0.
    int mapShown;
    bool timeTrial;
};

void PrintTo(const RestartCase& c, std::ostream* os) {
    *os << c.name;
}

class Restart : public MenuFixture, public ::testing::WithParamInterface<RestartCase> {};

// Plays one run in the case's mode, restarts, and expects the next run to be ready without a
// press. The mode outlives the scene because gameMode is static, while the map is read back from
// the store.
TEST_P(Restart, GoesStraightIntoTheNextRunOnTheStoredMap) {
    const RestartCase c = GetParam();
    open();
    // Calling SelectMode() directly sets the mode without buying its lock first.
    menu->SelectMode(c.mode);
    store.setInt("map", c.storedMap);
    click("PlaySongButton");
    // Drops the first run's events, so the list checked below holds what the restart sends.
    events.clear();

    gm->Restart();
    reload();
    // The flag is static and outlives the scene, so it must be down again once the restart has
    // used it.
    EXPECT_FALSE(game::GameManager::isRestart);
    EXPECT_FALSE(menu->gameObject().activeSelf()) << "no menu on a restart";
    EXPECT_EQ(level->platformList.size(), static_cast<std::size_t>(level->platformsDrawn));
    EXPECT_TRUE(showingSelf(gm->PlayTouchPanel)) << "after it was hidden by the menu start";
    EXPECT_EQ(game::GameManager::gameMode, c.mode) << "the mode of the last run stays";
    EXPECT_EQ(gm->timeTrialMode, c.timeTrial);
    EXPECT_EQ(store.getInt("map"), c.mapShown);
    EXPECT_TRUE(showingSelf(gm->maps[static_cast<std::size_t>(c.mapShown)]));
    // The order differs from a press on PLAY: here level_start comes first and the three setup
    // events follow it.
    ASSERT_EQ(names(),
              (Strings{"level_start", "map_selected", "mode_selected", "character_selected"}));
    // The press before the restart was game 1.
    EXPECT_EQ(onlyInt(events.events()[0], "level_index"), 2);
    EXPECT_EQ(onlyInt(events.events()[1], "_index"), c.mapShown);
    EXPECT_EQ(onlyInt(events.events()[2], "_index"), c.mode);
    EXPECT_EQ(textOf(menu->totalstarUIText), "0") << "the rest of the menu start still runs";

    // The run goes on as any other: in the time trial the first landing starts the countdown.
    gm->StartGame();
    game::Player& p = *e.findFirst<game::Player>();
    // Gives the player up to three frames to get hold of both platforms, and stops at the first
    // frame that finds them.
    for (int i = 0; i < 3 && !(p.platformA && p.platformB); ++i)
        e.step(0.0f);
    ASSERT_TRUE(p.platformB);
    // Lines the player up with platformB by hand, sideways through turnAmount and forwards through
    // z, while y stays as it was. The next frame then counts as the landing.
    p.turnAmount = p.platformB->position().x;
    p.transform().setPosition(engine::Vec3(p.transform().position().x, p.transform().position().y,
                                           p.platformB->position().z));
    e.step(0.0f);
    EXPECT_EQ(gm->startTime, c.timeTrial);
}

// The first three cases pair each of the modes 0, 1 and 2 with a different map. The last stores
// map 9, which has to fall back to 0 and also be written back to the store as 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, Restart,
    ::testing::Values(RestartCase{"TimeTrialSelectsItsModeAgain", 1, 2, 2, true},
                      RestartCase{"DistanceKeepsItsMode", 0, 1, 1, false},
                      RestartCase{"ImpossibleKeepsItsMode", 2, 0, 0, false},
                      RestartCase{"AStoredMapOutsideTheSceneFallsBackToTheFirst", 1, 9, 0, true}),
    [](const auto& p) { return std::string(p.param.name); });

// ------------------------------------------------------------------------------ unlocks

struct UnlockCase {
    const char* name;
    const char* lockButton;
    // A pointer to member, because the cases are built before there is a menu. menu->*c.overlay
    // takes the field from the current menu, also after a reload has made a new one.
    engine::ObjectRef game::SongHolder::*overlay;
    const char* key;
    int price;
};

void PrintTo(const UnlockCase& c, std::ostream* os) {
    *os << c.name;
}

class Unlocks : public MenuFixture, public ::testing::WithParamInterface<UnlockCase> {};

// The same lock is pressed twice. For a price of 25, the press with 24 stars leaves the balance
// and the lock alone, and the one with 25 leaves 0 stars and no lock.
TEST_P(Unlocks, OneStarShortBuysNothingAndExactlyThePriceBuysIt) {
    const UnlockCase c = GetParam();
    store.setInt("Stars", c.price - 1);
    open();
    click(c.lockButton);
    EXPECT_TRUE(showingSelf(menu->*c.overlay));
    // hasKey() is stricter than reading the value, since a stored 0 would read the same as a
    // missing key.
    EXPECT_FALSE(store.hasKey(c.key));
    EXPECT_EQ(store.getInt("Stars"), c.price - 1);
    EXPECT_EQ(textOf(menu->totalstarUIText), std::to_string(c.price - 1));

    // The balance is raised in the store while the menu is open, so the second press must read it
    // from there and not from a number kept since the menu start.
    store.setInt("Stars", c.price);
    click(c.lockButton);
    EXPECT_FALSE(showingSelf(menu->*c.overlay));
    EXPECT_EQ(store.getInt(c.key), 1);
    EXPECT_EQ(store.getInt("Stars"), 0);
    EXPECT_EQ(textOf(menu->totalstarUIText), "0");

    // Bought for good: the next menu opens without the lock, and nothing is paid twice.
    store.setInt("Stars", 500);
    gm->Menu();
    reload();
    EXPECT_FALSE(showingSelf(menu->*c.overlay));
    // 500 stars would cover any price in the table, so the balance would show a second payment.
    EXPECT_EQ(store.getInt("Stars"), 500);
    EXPECT_TRUE(names().empty());
}

// The lock numbers lag behind the mode and map numbers. UnlockMode0 opens the time trial, which is
// mode 1; UnlockMode2 opens the sci-fi mode, which is mode 3; UnlockMap0 opens the city, which is
// map 1. Mode 0 and map 0 have no lock.
INSTANTIATE_TEST_SUITE_P(
    Prices, Unlocks,
    ::testing::Values(
        UnlockCase{"TimeTrial", "TimeTrialLock", &game::SongHolder::UnlockMode0, "unlockmode0", 25},
        UnlockCase{"Impossible", "ImpossibleLock", &game::SongHolder::UnlockMode1, "unlockmode1",
                   75},
        UnlockCase{"SciFi", "SciFiLock", &game::SongHolder::UnlockMode2, "unlockmode2", 100},
        UnlockCase{"City", "CityMapLock", &game::SongHolder::UnlockMap0, "unlockmap0", 50},
        UnlockCase{"Jungle", "JungleMapLock", &game::SongHolder::UnlockMap1, "unlockmap1", 100}),
    [](const auto& p) { return std::string(p.param.name); });

// 60 stars cover the price of 25 twice, so the balance stays at 35 because the mode is owned and
// not for want of stars.
TEST_F(Unlocks, AnUnlockCalledAgainAfterTheBuyChargesNothing) {
    store.setInt("Stars", 60);
    open();
    menu->UnlockTimeMode();
    ASSERT_EQ(store.getInt("Stars"), 35);
    menu->UnlockTimeMode();
    EXPECT_EQ(store.getInt("Stars"), 35);
}

// ------------------------------------------------------------------------------ modes and maps

class Choice : public MenuFixture {};

// Presses the locked cards first, then buys two of the modes and presses those. 200 stars cover
// the 25 for the time trial and the 100 for the sci-fi mode.
TEST_F(Choice, ALockedModeOrMapButtonDoesNothingUntilBought) {
    store.setInt("Stars", 200);
    open();
    click("TimeTrialModeButton");
    EXPECT_EQ(game::GameManager::gameMode, 0) << "the press lands on the lock";
    click("JungleMapButton");
    // The key itself is checked because map 0 would read the same as nothing stored.
    EXPECT_FALSE(store.hasKey("map"));
    EXPECT_TRUE(names().empty());

    click("TimeTrialLock");
    click("TimeTrialModeButton");
    EXPECT_EQ(game::GameManager::gameMode, 1);
    EXPECT_TRUE(gm->timeTrialMode);
    EXPECT_TRUE(showingSelf(gm->TimeIcon));
    click("SciFiLock");
    click("SciFiModeButton");
    EXPECT_EQ(game::GameManager::gameMode, 3);
    // The time trial chosen just before had switched this on, so the change to mode 3 has to clear
    // it.
    EXPECT_FALSE(gm->timeTrialMode);
    EXPECT_FLOAT_EQ(level->movingPlatformChance, 9.9f) << "laid out like the impossible mode";
    click("DistanceModeButton");
    EXPECT_EQ(game::GameManager::gameMode, 0);
    EXPECT_TRUE(showingSelf(gm->DistanceIcon));
}

// The chosen mode and map each wear a gold ring, on their card alone; the map's is the stored
// one from the start, and each choice moves the ring.
TEST_F(Choice, TheChosenModeAndMapAreMarkedAndOnlyThey) {
    store.setInt("Stars", 200);
    store.setInt("unlockmap0", 1);
    store.setInt("map", 1);
    open();
    // Returns the cards of a row whose ring is on. A ring's object is named after its card, as
    // Map0ButtonChosen for Map0Button, and one that is not found counts as off. A ring left on by
    // an earlier choice would lengthen the list and fail the comparison.
    const auto ringed = [&](const char* const(&cards)[3]) {
        e.step(0.0f);
        Strings out;
        for (const char* card : cards)
            if (engine::GameObject* ring = e.find(std::string(card) + "Chosen"))
                if (ring->activeSelf()) out.push_back(card);
        return out;
    };
    const char* const modes[] = {"DistanceModeButton", "TimeTrialModeButton", "SciFiModeButton"};
    const char* const maps[] = {"Map0Button", "CityMapButton", "JungleMapButton"};
    EXPECT_EQ(ringed(modes), Strings{"DistanceModeButton"});
    EXPECT_EQ(ringed(maps), Strings{"CityMapButton"}) << "the stored map";

    click("TimeTrialLock");
    click("TimeTrialModeButton");
    EXPECT_EQ(ringed(modes), Strings{"TimeTrialModeButton"});
    click("Map0Button");
    EXPECT_EQ(ringed(maps), Strings{"Map0Button"});
    click("JungleMapButton");  // locked: the press lands on the lock, nothing is chosen
    EXPECT_EQ(ringed(maps), Strings{"Map0Button"});
}

// Reads the stored map at the moment the activation reports it.
class MapAtEvent : public services::Analytics {
  public:
    explicit MapAtEvent(engine::Store& s) : store(s) {}
    // Passes the event on to the recorder, so names() works as with the plain sink, and then reads
    // the key. -1 would mean that no map was stored at that moment.
    void CustomEvent(std::string_view name,
                     std::initializer_list<services::AnalyticsParam> values) override {
        recorded.CustomEvent(name, values);
        if (name == "map_selected") mapAtEvent.push_back(store.getInt("map", -1));
    }
    // A reference, so the map is read from the live store and not from a copy made at
    // construction.
    engine::Store& store;
    services::RecordingAnalytics recorded;
    std::vector<int> mapAtEvent;
};

TEST_F(Choice, AMapIsStoredBeforeItIsActivated) {
    MapAtEvent sink(store);
    // The sink is a local, so the fixture's own one has to be put back before this test returns.
    // The checks in between are EXPECTs, which carry on after a failure and so reach that last
    // line.
    services::setAnalytics(&sink);
    store.setInt("unlockmap0", 1);
    open();
    click("CityMapButton");
    click("Map0Button");
    // An event sent ahead of the write would read -1 at the first press and 1 at the second.
    EXPECT_EQ(sink.mapAtEvent, (std::vector<int>{1, 0}));
    EXPECT_EQ(store.getInt("map"), 0);
    EXPECT_TRUE(showingSelf(gm->maps[0]));
    EXPECT_TRUE(showingSelf(gm->currentMap[0]));
    EXPECT_FALSE(showingSelf(gm->currentMap[1]));
    // Each press on a map sends all three setup events. There is no level_start, because no run
    // was set up.
    EXPECT_EQ(sink.recorded.names(),
              (Strings{"map_selected", "mode_selected", "character_selected", "map_selected",
                       "mode_selected", "character_selected"}));
    services::setAnalytics(&events);
}

}  // namespace
