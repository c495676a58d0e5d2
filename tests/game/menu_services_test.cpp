// The menu's paged tutorials with the promotion panel, and the buttons that lead out of the game
// or to the services: rate, share, more games, the video for stars, the leaderboards, sign-in,
// quit and the two test buttons.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "menu/SongHolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/services/DesktopUrlOpener.h"

namespace {

using Strings = std::vector<std::string>;

// ------------------------------------------------------------------------------ paged tutorials

struct PagedCase {
    const char* name;
    const char* openFrom;  // the panel the open button is on (the settings), or null: the menu
    const char* openButton;
    const char* continueButton;
    // Pointers to members let one test body run against four sets of fields. They are applied to
    // the live holder as menu->*c.panel, so after a reload the same case reads the new scene's
    // objects.
    engine::ObjectRef game::SongHolder::*panel;
    // For the map this is TutorialMapParent, a different object from the panel. The other three
    // cases name the panel itself.
    engine::ObjectRef game::SongHolder::*closes;  // what the last press hides
    engine::Ref<engine::Text> game::SongHolder::*text;
    std::vector<std::string> game::SongHolder::*texts;
    int game::SongHolder::*counter;
    const char* key;
    // True for the mode and the map, whose last press brings up the promotion panel. The other two
    // must leave it hidden.
    bool thenPromo;
};

// googletest finds this function through the type's namespace and prints the case by its name.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const PagedCase& c, std::ostream* os) {
    *os << c.name;
}

class PagedTutorial : public MenuFixture, public ::testing::WithParamInterface<PagedCase> {
  protected:
    // The pages are the panel's first three children, so i must be 0 to 2; the text and the
    // continue button come after them. The child count is asserted before this is first used.
    engine::GameObject& page(int i) {
        return (menu->*GetParam().panel)
            ->transform()
            .child(static_cast<std::size_t>(i))
            ->gameObject();
    }
    // Reads each page's own flag, so it reports the page that is switched on even while the panel
    // around it is closed.
    std::vector<int> pagesShown() {
        std::vector<int> out;
        for (int i = 0; i < 3; ++i)
            if (page(i).activeSelf()) out.push_back(i);
        return out;
    }
};

TEST_P(PagedTutorial, AFiveChildPanelTurnsTwoPagesAndClosesOnTheThirdPress) {
    const PagedCase c = GetParam();
    open();
    ASSERT_EQ((menu->*c.panel)->transform().childCount(), 5u) << "three pages, text, button";
    const std::vector<std::string>& texts = menu->*c.texts;
    // Two texts serve three pages, because the first page shows the words already in the scene.
    // Turning to page 1 puts in texts[0], and turning to page 2 puts in texts[1].
    ASSERT_EQ(texts.size(), 2u);
    const std::string firstText = textOf(menu->*c.text);
    EXPECT_FALSE(showing(menu->*c.panel));
    if (c.openFrom) click(c.openFrom);
    click(c.openButton);
    ASSERT_TRUE(showing(menu->*c.panel));
    EXPECT_EQ(pagesShown(), std::vector<int>{0});

    click(c.continueButton);
    EXPECT_EQ(pagesShown(), std::vector<int>{1});
    EXPECT_EQ(textOf(menu->*c.text), texts[0]);
    click(c.continueButton);
    EXPECT_EQ(pagesShown(), std::vector<int>{2});
    EXPECT_EQ(textOf(menu->*c.text), texts[1]);
    EXPECT_NE(texts[1], firstText);
    // The key records a tutorial read to its end, so it must still be missing while the last page
    // shows.
    EXPECT_FALSE(store.hasKey(c.key)) << "not before the end";
    EXPECT_FALSE(showingSelf(menu->PromoAd));

    click(c.continueButton);
    EXPECT_FALSE(showingSelf(menu->*c.closes));
    EXPECT_FALSE(showing(menu->*c.panel));
    EXPECT_EQ(store.getInt(c.key), 1);
    EXPECT_EQ(showingSelf(menu->PromoAd), c.thenPromo);
    // Three presses leave the counter at 2: the first two turn a page each, and the third closes
    // the panel without counting on. That is why the reopened panel starts on page 2 and needs a
    // single press to close.
    EXPECT_EQ(menu->*c.counter, 2);

    // Opened again in the same scene it still shows its last page and closes on the next press.
    if (c.thenPromo) click("PromoCloseButton");
    // The settings are not opened a second time for the cases that need them, since the last press
    // closed just the tutorial on top.
    click(c.openButton);
    EXPECT_EQ(pagesShown(), std::vector<int>{2});
    click(c.continueButton);
    EXPECT_FALSE(showing(menu->*c.panel));
    EXPECT_EQ(showingSelf(menu->PromoAd), c.thenPromo);

    // A new scene starts the pages from zero.
    gm->Menu();
    reload();
    // The counter belongs to the scene and starts again, unlike the key in the store. The empty
    // event list also shows that turning pages reports nothing.
    EXPECT_EQ(menu->*c.counter, 0);
    EXPECT_TRUE(names().empty());
}

// Go by the pairs given here and not by the field names: the main menu's panel takes its texts
// from NewMenuTutTex, while MenuTutTextArr holds those of the About panel.
INSTANTIATE_TEST_SUITE_P(
    Panels, PagedTutorial,
    ::testing::Values(
        PagedCase{"MainMenu", "SettingsButton", "HelpButton", "MenuTutorialContinue",
                  &game::SongHolder::TutorialPanelMM, &game::SongHolder::TutorialPanelMM,
                  &game::SongHolder::MenuTutText, &game::SongHolder::NewMenuTutTex,
                  &game::SongHolder::Menutempx, "Menututorial", false},
        PagedCase{"About", "SettingsButton", "AboutButton", "AboutUsContinue",
                  &game::SongHolder::TutorialPanelAboutUs, &game::SongHolder::TutorialPanelAboutUs,
                  &game::SongHolder::AboutUsText, &game::SongHolder::MenuTutTextArr,
                  &game::SongHolder::Abouttempx, "Abouttutorial", false},
        PagedCase{"Mode", nullptr, "ModeHelpButton", "ModeTutorialContinue",
                  &game::SongHolder::TutorialPanelMode, &game::SongHolder::TutorialPanelMode,
                  &game::SongHolder::ModeTutText, &game::SongHolder::ModeTutTextArr,
                  &game::SongHolder::Modetempx, "Modetutorial", true},
        PagedCase{"Map", nullptr, "MapHelpButton", "MapTutorialContinue",
                  &game::SongHolder::TutorialPanelMap, &game::SongHolder::TutorialMapParent,
                  &game::SongHolder::MapTutText, &game::SongHolder::MapTutTextArr,
                  &game::SongHolder::Maptempx, "Maptutorial", true}),
    [](const auto& p) { return std::string(p.param.name); });

class Tutorials : public MenuFixture {};

TEST_F(Tutorials, TheMapTutorialScrollsTheMapListBeforeEachPageChanges) {
    open();
    engine::ScrollBar& bar = *menu->scrollRect;
    // One bar position for each page turn. Both values are exact in binary, so comparing the
    // floats with == is sound here and in the list of moves.
    ASSERT_EQ(menu->ScrollVal, (std::vector<float>{0.5f, 1.0f}));
    // At each move of the bar: its value, and which page showed at that moment.
    std::vector<std::pair<float, int>> moves;
    engine::GameObject& mapPanel = *menu->TutorialPanelMap;
    // The listener runs in the middle of the press, at the moment the bar moves, so it can see the
    // order of steps that the state after the click no longer shows.
    bar.valueChanged.addListener([&](float v) {
        // Stays -1 when no page shows, becomes the page's index when one does, and turns to 99
        // when there are more. Both moves must record -1.
        int shown = -1;
        for (int i = 0; i < 3; ++i)
            if (mapPanel.transform().child(static_cast<std::size_t>(i))->gameObject().activeSelf())
                shown = shown == -1 ? i : 99;
        moves.emplace_back(v, shown);
    });
    click("MapHelpButton");
    click("MapTutorialContinue");
    click("MapTutorialContinue");
    click("MapTutorialContinue");  // closes: the bar stays
    EXPECT_EQ(moves, (std::vector<std::pair<float, int>>{{0.5f, -1}, {1.0f, -1}}))
        << "the old page is already hidden and the new one not yet shown";
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
}

TEST_F(Tutorials, APanelWithMorePagesThanTextsKeepsItsTextAndSaysSo) {
    open();
    // Replaced after open(), leaving one text for two page turns. The first turn uses it; the
    // second finds none, keeps the words on screen and logs a warning. The third press must still
    // close the panel and store the key.
    menu->ModeTutTextArr = {"only one"};
    click("ModeHelpButton");
    click("ModeTutorialContinue");
    click("ModeTutorialContinue");
    EXPECT_EQ(textOf(menu->ModeTutText), "only one");
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Warning,
                                 "[SongHolder] \"ModeTutorial\" has no text for page 2"));
    click("ModeTutorialContinue");
    EXPECT_EQ(store.getInt("Modetutorial"), 1);
}

TEST_F(Tutorials, TheCharacterTutorialAndThePromotionPanelClose) {
    open();
    click("ShopButton");
    click("ShopHelpButton");
    ASSERT_TRUE(showing(menu->TutorialPanelChar));
    click("CharacterTutorialClose");
    EXPECT_FALSE(showingSelf(menu->TutorialPanelChar));

    // Switched on by hand, which spares the test a walk through a whole tutorial to reach the
    // panel.
    menu->PromoAd->setActive(true);
    click("PromoLinkButton");
    EXPECT_EQ(urls.opened, Strings{"https://velmora.example/promo"});
    click("PromoCloseButton");
    EXPECT_FALSE(showingSelf(menu->PromoAd));
}

// ------------------------------------------------------------------------------ rate and share

class Rewards : public MenuFixture {};

TEST_F(Rewards, RatingPaysOnceAndOpensTheStorePageEveryTime) {
    store.setInt("Stars", 5);
    open();
    click("RateUsButton");
    // The reward is 10 on top of the 5 stored. fRate becomes 1 with it, so the second press opens
    // the page again but leaves the balance at 15.
    EXPECT_EQ(store.getInt("Stars"), 15);
    EXPECT_EQ(textOf(menu->totalstarUIText), "15");
    EXPECT_EQ(store.getInt("fRate"), 1);
    click("RateUsButton");
    EXPECT_EQ(store.getInt("Stars"), 15);
    EXPECT_EQ(urls.opened, (Strings{menu->RateUsURL, menu->RateUsURL}));
    EXPECT_EQ(menu->RateUsURL, gm->storePageUrl) << "the game's one store page";

    // The flag outlives the scene.
    gm->Menu();
    reload();
    click("RateUsButton");
    EXPECT_EQ(store.getInt("Stars"), 15);
    EXPECT_EQ(urls.opened.size(), 3u);
}

TEST_F(Rewards, SharingPaysOnceAndSharesEveryTime) {
    withAds();
    // Bound by reference to the bridge's own list, so each size() below includes the shares made
    // since.
    const auto& shares = services::simulatedAndroidBridge().shares();
    open();
    click("ShareButton");
    EXPECT_EQ(store.getInt("Stars"), 10);
    EXPECT_EQ(textOf(menu->totalstarUIText), "10");
    EXPECT_EQ(store.getInt("fShare"), 1);
    EXPECT_EQ(shares.size(), 1u);
    click("ShareButton");
    EXPECT_EQ(store.getInt("Stars"), 10);
    EXPECT_EQ(shares.size(), 2u);
    EXPECT_EQ(store.getInt("fRate"), 0) << "the two rewards are separate";
}

TEST_F(Rewards, WithoutTheCoordinatorTheShareRewardIsStillPaid) {
    open();
    // withAds() was not called, so there is nobody to pass the share on to. The reward does not
    // depend on that: the first press pays 10 and sets the flag, the second pays nothing.
    click("ShareButton");
    click("ShareButton");
    EXPECT_EQ(store.getInt("Stars"), 10);
    EXPECT_EQ(store.getInt("fShare"), 1);
}

TEST_F(Rewards, AFlagOtherThanOneStillPays) {
    // Exactly 1 means already paid. A stored 2 does not match, so the press pays 10 and overwrites
    // the flag with 1.
    store.setInt("fRate", 2);
    open();
    click("RateUsButton");
    EXPECT_EQ(store.getInt("Stars"), 10);
    EXPECT_EQ(store.getInt("fRate"), 1);
}

// ------------------------------------------------------------------------------ the services

class Services : public MenuFixture {
  protected:
    // Set in the constructor because the flag must be in place before a test body calls open().
    Services() { testBuild = true; }  // the banner test buttons are a test build's
};

TEST_F(Services, EachButtonAsksTheCoordinatorForItsOneThing) {
    game::_ads_manager& ads = withAds();
    open();
    ads.cancelInvoke(&game::_ads_manager::init);  // only the presses toggle the sign-in here
    for (int i = 0; i < 3; ++i)
        e.step(1.0f / 60.0f);  // the networks fill
    // Taken before the presses, so that the checks below measure the increase and do not depend on
    // what was shown while the menu opened.
    const int interstitialsBefore = interstitialShows();
    const std::int32_t starsBefore = store.getInt("Stars");

    click("WatchVideoButton");
    EXPECT_EQ(game::GameManager::watchVid, 1) << "the video pays stars, not a revive";
    EXPECT_EQ(videoShows(), 1);
    e.step(1.0f / 60.0f);  // the video ends
    EXPECT_EQ(store.getInt("Stars"), starsBefore + 10);

    auto& gs = services::gameServicesSimulation();
    // The sign-in button says what a press will do: sign in, or sign out while signed in.
    const engine::GameObject* signInLabel = e.find("SignInButtonLabel");
    ASSERT_NE(signInLabel, nullptr);
    // A reference to the label's own string, so every check below reads its current words. They
    // change on the next frame, which is why a step stands between each press and its check.
    const std::string& signInWords = signInLabel->getComponent<engine::Text>()->text;
    EXPECT_EQ(signInWords, "Sign in");
    click("LeaderboardButton");
    EXPECT_EQ(gs.screenShowing(), "") << "signed out: no screen";
    EXPECT_TRUE(e.log().contains("Cannot show Achievements, not logged in"));
    click("SignInButton");
    EXPECT_TRUE(gs.signedIn());
    e.step(1.0f / 60.0f);
    EXPECT_EQ(signInWords, "Sign out");
    click("LeaderboardButton");
    EXPECT_EQ(gs.screenShowing(), "leaderboards");
    gs.closeScreen();
    click("SignInButton");
    EXPECT_FALSE(gs.signedIn()) << "every press toggles";
    EXPECT_EQ(logLines(e, "Signin Button Clicked"), 2);
    e.step(1.0f / 60.0f);
    EXPECT_EQ(signInWords, "Sign in");

    // Whatever their names say, this button and the show button each ask for one interstitial, and
    // neither touches a banner.
    click("HideBannerTestButton");
    EXPECT_EQ(interstitialShows(), interstitialsBefore + 1);
    e.step(1.0f / 60.0f);  // it closes; the next one is on its way
    click("ShowBannerTestButton");
    EXPECT_EQ(interstitialShows(), interstitialsBefore + 2);
    EXPECT_EQ(videoShows(), 1) << "no other video was asked for";

    // The rest rules out side effects: none of the presses above may share, hide a banner, ask to
    // quit, open a page or report an event.
    EXPECT_TRUE(services::simulatedAndroidBridge().shares().empty());
    EXPECT_TRUE(game::_ads_manager::isOnLastExitBannerAvailable) << "no banner was hidden";
    EXPECT_EQ(life.quitRequests, 0);
    EXPECT_TRUE(urls.opened.empty());
    EXPECT_TRUE(names().empty());
}

TEST_F(Services, WithoutTheCoordinatorTheyDoNothing) {
    open();
    for (const char* b : {"WatchVideoButton", "LeaderboardButton", "SignInButton",
                          "HideBannerTestButton", "ShowBannerTestButton"})
        click(b);
    EXPECT_EQ(game::GameManager::watchVid, 0);
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
    // Warnings are counted too: running without the coordinator is an ordinary state and must pass
    // silently.
    EXPECT_EQ(e.log().count(engine::LogLevel::Warning), 0u);
}

TEST_F(Services, QuitAsksTheAppToEndAndMoreGamesOpensItsPage) {
    open();
    click("ExitButton");
    EXPECT_EQ(life.quitRequests, 1);
    // The request is seen both by the test's recorder and through the service the game uses. It
    // does not end the process, so the test can go on pressing buttons.
    EXPECT_TRUE(services::appLifetime().quitRequested());
    click("MoreGamesButton");
    EXPECT_EQ(urls.opened, Strings{menu->MoreGamesURL});
    EXPECT_NE(menu->MoreGamesURL, menu->RateUsURL);
}

TEST_F(Services, OnlyWebAddressesAreOpened) {
    open();
    // The two addresses arrive by different routes, one as an argument and the other through a
    // field of the holder. Both must be refused and counted, with a warning that names the link
    // concerned.
    menu->OpenPromotionalAd("file:///home/player/.ssh/id_rsa");
    menu->MoreGamesURL = "javascript:alert(1)";
    click("MoreGamesButton");
    EXPECT_TRUE(urls.opened.empty());
    EXPECT_EQ(urls.refused.size(), 2u);
    EXPECT_TRUE(
        e.log().contains(engine::LogLevel::Warning,
                         "[SongHolder] The promotion link is not a web address: not opened"));
    EXPECT_TRUE(
        e.log().contains(engine::LogLevel::Warning,
                         "[SongHolder] The more-games page is not a web address: not opened"));
}

// A web address the desktop's opener cannot hand on (its program will not start) is reported as
// that, with the reason, and not as an address that is not a web address.
TEST_F(Services, AnOpenerThatCannotStartIsLoggedAsSuch) {
    // The program path does not exist, so starting it fails while the address itself is a good
    // one. That separates this failure from a refused address.
    services::DesktopUrlOpener desktop(e.log(), "/nonexistent/velmora-no-such-opener");
    services::setUrlOpener(&desktop);
    open();
    click("MoreGamesButton");
    // The service was given the address of a local object, so the fixture's opener must be put
    // back before desktop goes out of scope.
    services::setUrlOpener(&urls);
    // The reason in brackets is the system's own text for a missing file, so this check depends on
    // the platform's wording.
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Error,
                                 "Cannot start \"/nonexistent/velmora-no-such-opener\" to open \"" +
                                     menu->MoreGamesURL + "\" (No such file or directory)"));
    EXPECT_TRUE(e.log().contains(
        engine::LogLevel::Warning,
        "[SongHolder] The more-games page could not be opened: the URL opener did not start"));
    EXPECT_FALSE(e.log().contains("is not a web address"));
}

}  // namespace
