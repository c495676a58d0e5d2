// What the menu's PLAY sets up for the run (the stored map's whole set-up, the tutorial of a fresh
// install, the selected character), the prompt that waits for the first touch, the test build's
// controls, the song's star record and what the shop says about the balance.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "menu/SongHolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

using Strings = std::vector<std::string>;

class PlaySetUp : public MenuFixture {
  protected:
    engine::GameObject* prompt() { return e.find("TapToStartPrompt"); }
    // A prompt that cannot be found counts as not showing, and so does one whose own flag is on
    // but which sits under an inactive parent.
    bool promptShowing() {
        engine::GameObject* p = prompt();
        return p && p->activeInHierarchy();
    }
    // Returns the index of each character mesh that is switched on. Comparing the whole list with
    // a single index proves two things at once: the chosen character shows, and none from an
    // earlier set-up was left on beside it.
    std::vector<int> charactersRiding() {
        std::vector<int> out;
        for (std::size_t i = 0; i < gm->PlayerMesh.size(); ++i)
            if (showingSelf(gm->PlayerMesh[i])) out.push_back(static_cast<int>(i));
        return out;
    }
    // Counts exact matches among the recorded event names, which tells a set-up done twice from
    // one done once. The count runs from the last events.clear().
    int count(const char* name) const {
        int n = 0;
        for (const std::string& s : names())
            if (s == name) ++n;
        return n;
    }
};

TEST_F(PlaySetUp, AFreshInstallsFirstPlayStartsTheTutorialAndThePromptWaitsForTheTouch) {
    // The tutorial depends on this key being absent. PLAY writes 1 to it, checked further down, so
    // a later run no longer counts as the first.
    store.deleteKey("firstTime");
    store.setInt("map", 2);
    open();
    EXPECT_FALSE(promptShowing()) << "no prompt in the menu";

    click("PlaySongButton");
    EXPECT_TRUE(showingSelf(gm->Tutorial));
    EXPECT_EQ(e.clock().timeScale, 0.3f);
    EXPECT_TRUE(showingSelf(gm->tutEffect[0]));
    EXPECT_FALSE(showingSelf(gm->startBarrier));
    EXPECT_EQ(store.getInt("firstTime"), 1);
    EXPECT_TRUE(showingSelf(gm->maps[2])) << "the stored map's scenery";
    EXPECT_EQ(store.getInt("map"), 2);
    // The order matters as well as the content. The next check reads event 0 as the map's, and the
    // shop test reads event 2 as the character's, so a new event in between would shift both.
    EXPECT_EQ(names(),
              (Strings{"map_selected", "mode_selected", "character_selected", "level_start"}));
    EXPECT_EQ(onlyInt(events.events()[0], "_index"), 2);

    // What the click sets directly is checked at once, but the prompt is read after a frame has
    // run. The same frame follows the touch and the failure below.
    e.step(1.0f / 60.0f);
    ASSERT_TRUE(promptShowing()) << "the set-up run waits for its first touch";
    EXPECT_EQ(textOf(engine::Ref<engine::Text>(*prompt()->getComponent<engine::Text>())),
              "Tap to start");
    // Words only: a press where they stand goes through to the touch surface.
    for (engine::Transform* t = &prompt()->transform(); t; t = t->parent()) {
        // The loop climbs from the prompt to the root, so a button or image added to one of its
        // containers fails the test too. The printed name tells which object carries it.
        EXPECT_EQ(t->gameObject().getComponent<engine::Button>(), nullptr)
            << t->gameObject().name();
        EXPECT_EQ(t->gameObject().getComponent<engine::Image>(), nullptr) << t->gameObject().name();
    }

    click("PlayTouchPanel");
    EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
    e.step(1.0f / 60.0f);
    EXPECT_FALSE(promptShowing()) << "gone with the touch that starts the run";
    gm->PlayerFailed();
    e.step(1.0f / 60.0f);
    EXPECT_FALSE(promptShowing()) << "a lost run resumes through its play button, not the prompt";
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
}

TEST_F(PlaySetUp, TheCharacterSelectedInTheShopRidesInTheNextRun) {
    store.setInt("unlock2", 1);
    open();
    click("ShopButton");
    // Each press moves one character on. Two presses from character 0 reach character 2, the one
    // whose unlock2 key was stored above, so that SELECT works without a purchase.
    click("RightArrow");
    click("RightArrow");
    click("SelectButton");
    click("ShopBackButton");
    click("PlaySongButton");
    EXPECT_EQ(charactersRiding(), std::vector<int>{2});
    EXPECT_EQ(gm->PowerUpTime, gm->PowerUpTimeArray[2]);
    // With exactly one character event, and the order map, mode, character, start, the event at
    // index 2 must be the character's. The ASSERT stops the test before it reads an event that may
    // not be there.
    ASSERT_EQ(count("character_selected"), 1);
    EXPECT_EQ(onlyInt(events.events()[2], "_index"), 2);
}

TEST_F(PlaySetUp, AMapButtonThenPlaySetsTheRunUpOnceUnlessTheChoiceChangedSince) {
    // The two kinds of key count differently. unlock1 frees character 1, while unlockmap0 frees
    // the city map, which is maps[1], so a map's key is one lower than its index.
    store.setInt("unlock1", 1);
    store.setInt("unlockmap0", 1);
    open();
    click("CityMapButton");
    click("PlaySongButton");
    // The map button has already set the run up, so PLAY adds just what is still needed. A second
    // full set-up would repeat the first three names here.
    EXPECT_EQ(names(),
              (Strings{"map_selected", "mode_selected", "character_selected", "level_start"}));

    // In the next menu visit the character changes after the map was chosen: PLAY sets the run up
    // again, so that the new one rides.
    gm->Menu();
    reload();
    e.step(0.2f);
    // Drops the first visit's events, so that the counts below belong to this visit alone.
    events.clear();
    click("CityMapButton");
    click("ShopButton");
    click("RightArrow");
    click("SelectButton");
    click("ShopBackButton");
    click("PlaySongButton");
    EXPECT_EQ(charactersRiding(), std::vector<int>{1});
    EXPECT_TRUE(showingSelf(gm->maps[1]));
    // One event comes from the map button and one from PLAY, which sets up again because the
    // character changed in between. level_start is still counted once, since the run itself starts
    // once.
    EXPECT_EQ(count("map_selected"), 2);
    EXPECT_EQ(count("level_start"), 1);
    EXPECT_EQ(onlyInt(events.events().back(), "level_index"), 2);

    // A second press (a double tap that got through) sets nothing up again.
    events.clear();
    // Calls the method on the object instead of going through the button, so the call arrives
    // whatever state the button is in by now.
    menu->PlayWithStoredMap();
    EXPECT_TRUE(names().empty());
}

TEST_F(PlaySetUp, ARestartSetsTheRunUpOnceWithoutTheMenusPlay) {
    store.deleteKey("firstTime");
    open();
    click("PlaySongButton");
    gm->Restart();
    reload();
    // Cleared after the reload, so the empty list at the end speaks for the frame that follows and
    // not for the first PLAY.
    events.clear();
    e.step(1.0f / 60.0f);
    EXPECT_TRUE(promptShowing()) << "the restarted run waits for its first touch too";
    EXPECT_FALSE(showingSelf(gm->Tutorial)) << "the tutorial is a fresh install's first run only";
    EXPECT_TRUE(names().empty()) << "nothing more is set up after the menu start";
}

TEST_F(PlaySetUp, ChangingTheModeAfterTheMapLeavesOnlyTheNewModesCard) {
    // As with the maps, the key is one lower than the index: unlockmode0 frees the time trial,
    // whose card is ModeTutorials[1].
    store.setInt("unlockmode0", 1);
    open();
    // The map button comes first on purpose. It sets the run up with the old mode, and the mode
    // change after it forces PLAY to replace that mode's card. If card 0 stayed on, the list below
    // would be {0, 1}.
    click("Map0Button");
    click("TimeTrialModeButton");
    click("PlaySongButton");
    std::vector<int> cards;
    for (std::size_t i = 0; i < gm->ModeTutorials.size(); ++i)
        if (showingSelf(gm->ModeTutorials[i])) cards.push_back(static_cast<int>(i));
    EXPECT_EQ(cards, std::vector<int>{1});
}

// ------------------------------------------------------------------------------ the test build

struct BuildCase {
    const char* name;
    bool testBuild;
};

class TestBuild : public MenuFixture, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(TestBuild, TheBannerTestControlsAreATestBuildsOnly) {
    // Has to be set before open(), because the check that follows expects the opened game to have
    // taken the flag over already.
    testBuild = GetParam().testBuild;
    open();
    EXPECT_EQ(gm->isTestApp, testBuild);
    // In a player build the buttons must be absent, not merely hidden or disabled. That is why the
    // result of clickButton is compared here instead of just pressing.
    const auto want = testBuild ? engine::ClickResult::Clicked : engine::ClickResult::NoSuchButton;
    for (const char* b : {"HideBannerTestButton", "ShowBannerTestButton"})
        EXPECT_EQ(engine::clickButton(e, b), want) << b;
}

// The lambda makes each case's name the suffix of its test, as in
// Builds/TestBuild.TheBannerTestControlsAreATestBuildsOnly/Player. googletest wants these names
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Builds, TestBuild,
                         ::testing::Values(BuildCase{"Player", false}, BuildCase{"Test", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// ------------------------------------------------------------------------------ the star record

struct RecordCase {
    const char* name;
    bool stored;
    int record;  // stored under "<name>Stars", or the song's own when not stored
    int lit;
};

class SongRecord : public MenuFixture, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(SongRecord, TheMenuLightsOneStarPerStarOfTheSongsRecord) {
    const RecordCase c = GetParam();
    // With a stored record the song's own value is set to a decoy of 1. Were it used in place of
    // the stored one, a stored 0 would light one star and a stored 3 would light one as well.
    song->stars = c.stored ? 1 : c.record;
    if (c.stored) store.setInt("Menu SongStars", c.record);
    open();
    EXPECT_EQ(textOf(menu->songName), "Menu Song");
    int lit = 0;
    for (const auto& star : menu->stars) {
        const engine::Vec4 color = star->color;
        // A star counts as lit when its red, green and blue equal the active colour exactly. Alpha
        // is left out, so a fade does not change the count.
        const bool on = color.x == menu->activeStars.x && color.y == menu->activeStars.y &&
                        color.z == menu->activeStars.z;
        lit += on ? 1 : 0;
    }
    // The number of lit stars stops at three while the record does not: a stored 7 lights 3 stars
    // and song->stars still reads 7 below.
    EXPECT_EQ(lit, c.lit);
    // The record read back is the one a weaker run must not overwrite.
    EXPECT_EQ(song->stars, c.record);
}

INSTANTIATE_TEST_SUITE_P(Records, SongRecord,
                         ::testing::Values(RecordCase{"StoredNone", true, 0, 0},
                                           RecordCase{"StoredOne", true, 1, 1},
                                           RecordCase{"StoredTwo", true, 2, 2},
                                           RecordCase{"StoredThree", true, 3, 3},
                                           RecordCase{"StoredMoreThanThree", true, 7, 3},
                                           RecordCase{"TheSongsOwnWithoutAStoredOne", false, 2, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

struct BestRunCase {
    const char* name;
    int runStars;
    int storedAfter;
};

class SongRecordKept : public MenuFixture, public ::testing::WithParamInterface<BestRunCase> {};

TEST_P(SongRecordKept, OnlyARunBetterThanTheStoredRecordReplacesIt) {
    const BestRunCase c = GetParam();
    song->stars = 1;  // the record's first value, below the stored one
    // The weaker run's 2 lies between the song's own 1 and this 3. Compared with the 1 it would be
    // written as a new best; compared with the stored 3 it must leave the store alone.
    store.setInt("Menu SongStars", 3);
    open();
    click("PlaySongButton");
    click("PlayTouchPanel");
    // Sets the run's stars by hand, without playing for them. PlayerFailed() is then the step that
    // compares them with the record and stores the better one.
    gm->star = c.runStars;
    gm->PlayerFailed();
    EXPECT_EQ(store.getInt("Menu SongStars"), c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(Runs, SongRecordKept,
                         ::testing::Values(BestRunCase{"AWeakerRunKeepsTheRecord", 2, 3},
                                           BestRunCase{"ABetterRunReplacesIt", 4, 4}),
                         [](const auto& p) { return std::string(p.param.name); });

// ------------------------------------------------------------------------------ the shop's balance

class ShopBalance : public MenuFixture {
  protected:
    bool saying(const engine::ObjectRef& message) const { return showing(message); }
};

TEST_F(ShopBalance, TheShopShowsTheBalanceKeptCurrentAfterABuy) {
    // The character two steps along costs 50, so the balance falls from 60 to 10.
    store.setInt("Stars", 60);
    open();
    click("ShopButton");
    e.step(1.0f / 60.0f);
    // The same object is read before and after the purchase, so the text has to be refreshed in
    // place, with a frame run first each time.
    engine::GameObject* shown = e.find("ShopStarText");
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->activeInHierarchy());
    EXPECT_EQ(shown->getComponent<engine::Text>()->text, "60");
    click("RightArrow");
    click("RightArrow");
    click("BuyButton");
    e.step(1.0f / 60.0f);
    EXPECT_EQ(shown->getComponent<engine::Text>()->text, "10");
    EXPECT_FALSE(saying(menu->shopNotEnoughStars));
}

struct RefusalCase {
    const char* name;
    const char* button;
    int steps;  // right arrow presses in the shop first; -1: the button is in the menu
};

class Refusal : public MenuFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, ABuyTheBalanceCannotPaySaysNotEnoughStarsForAWhile) {
    const RefusalCase c = GetParam();
    // Less than the price of each of the cases, so every one of them is refused and the balance
    // must stay at 24.
    store.setInt("Stars", 24);
    open();
    const bool inShop = c.steps >= 0;
    if (inShop) {
        click("ShopButton");
        for (int i = 0; i < c.steps; ++i)
            click("RightArrow");
    }
    const engine::ObjectRef& message = inShop ? menu->shopNotEnoughStars : menu->menuNotEnoughStars;
    // The shop and the menu have a message each. The one that does not belong to the pressed
    // button must stay hidden.
    const engine::ObjectRef& other = inShop ? menu->menuNotEnoughStars : menu->shopNotEnoughStars;
    ASSERT_TRUE(message);
    EXPECT_FALSE(showing(message));

    click(c.button);
    EXPECT_EQ(store.getInt("Stars"), 24) << "nothing bought";
    ASSERT_TRUE(showing(message));
    EXPECT_EQ(message->getComponent<engine::Text>()->text, "Not enough stars");
    EXPECT_FALSE(showing(other));
    for (int i = 0; i < 60; ++i)
        e.step(1.0f / 60.0f);
    EXPECT_TRUE(showing(message)) << "still up a second later";
    click(c.button);  // a second refusal shows it afresh
    for (int i = 0; i < 90; ++i)
        e.step(1.0f / 60.0f);
    // At 60 frames a second this is 2.5 seconds after the first refusal and 1.5 after the second.
    // One more second takes it to 2.5 after the second, and the message must be gone. A timer left
    // running from the first refusal would have hidden it by now.
    EXPECT_TRUE(showing(message)) << "timed from the last refusal";
    for (int i = 0; i < 60; ++i)
        e.step(1.0f / 60.0f);
    EXPECT_FALSE(showing(message)) << "gone after a short while";
}

INSTANTIATE_TEST_SUITE_P(Buys, Refusal,
                         ::testing::Values(RefusalCase{"Character", "BuyButton", 1},
                                           RefusalCase{"TimeTrialMode", "TimeTrialLock", -1},
                                           RefusalCase{"CityMap", "CityMapLock", -1}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
