// Failure, revive and game over, driven through whole runs: misses, real frames of falling onto
// the ground, the panel buttons clicked by name, the ad coordinator's counters and the analytics
// events as the recording sink saw them, across scene loads where the game over count matters.

#include <gtest/gtest.h>

#include <string>

#include "RunFixture.h"

namespace {

using engine::ClickResult;

class Failure : public RunFixture {
  protected:
    void click(const char* button) {
        ASSERT_EQ(engine::clickButton(e, button), ClickResult::Clicked) << button;
    }
    // Revived as the video's reward would, then on with the run to the next platform.
    void reviveAndGoOn() {
        gm->ReviveSucceed();
        click("PlayButton");
        landPerfect();
    }
    // A run that has used both revives, and one that then fails a third time.
    void useBothRevives() {
        landPerfect();
        miss();
        reviveAndGoOn();
        miss();
        reviveAndGoOn();
    }
    void failWithNoReviveLeft() {
        useBothRevives();
        miss();
    }
    // From the result back to the menu of a fresh scene, and into the next run.
    void nextRunFromTheMenu() {
        click("MenuButton");
        e.step(0.0f);  // the load happens at the end of this frame
        refresh();
        e.step(0.0f);
        setUpRun(0);
        touchToPlay();
    }
    engine::Animator& panelAnim() { return *panel().getComponent<engine::Animator>(); }
};

// ------------------------------------------------------------------------------ the allowance

struct AllowanceCase {
    int revivesBefore;
    float timeScale;
    bool offer;
    bool reviveStar;
};

class Allowance : public Failure, public ::testing::WithParamInterface<AllowanceCase> {};

TEST_P(Allowance, TheOfferFollowsTheRevivesLeft) {
    const AllowanceCase c = GetParam();
    store.setInt("TotalGames", 6);
    store.setInt("Stars", 11);
    openAndPlay(0);
    landPerfect();
    for (int i = 0; i < c.revivesBefore; ++i) {
        miss();
        reviveAndGoOn();
    }
    EXPECT_EQ(gm->canRevive, c.revivesBefore == 0);
    EXPECT_EQ(gm->canreviveStar, c.revivesBefore < 2);
    e.clock().timeScale = c.timeScale;

    miss();
    EXPECT_EQ(gm->gameState, game::GameState::Lost);
    EXPECT_EQ(panel().activeSelf(), c.offer);
    if (c.offer) {
        EXPECT_EQ(showing(gm->reviveStar), c.reviveStar);
        EXPECT_TRUE(offer().activeSelf());
        EXPECT_FALSE(result().activeSelf());
        wait(2.0f);
        EXPECT_EQ(countEvents("level_complete"), 0) << "the offer waits for the player";
        return;
    }
    // No offer: the result is made ready at once and shows a second later.
    EXPECT_TRUE(result().activeSelf());
    EXPECT_FALSE(offer().activeSelf());
    EXPECT_FALSE(panelAnim().enabled);
    wait(59.0f / 60.0f);
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_EQ(countEvents("level_complete"), 0);
    wait(2.0f / 60.0f);
    EXPECT_TRUE(panel().activeSelf());
    EXPECT_EQ(panelAnim().triggerCount("No"), 1u);
    ASSERT_EQ(events.events().size(), 5u);  // after the three selections
    EXPECT_EQ(events.events()[3].name, "level_complete");
    EXPECT_EQ(onlyInt(events.events()[3], "level_index"), 6);
    EXPECT_EQ(events.events()[4].name, "totalstars_collected");
    EXPECT_EQ(onlyInt(events.events()[4], "_index"), 11);
}

// During the tutorial's slow motion the offer is made even with both revives used.
INSTANTIATE_TEST_SUITE_P(Failures, Allowance,
                         ::testing::Values(AllowanceCase{0, 1.0f, true, false},
                                           AllowanceCase{1, 1.0f, true, true},
                                           AllowanceCase{2, 1.0f, false, false},
                                           AllowanceCase{2, 0.3f, true, true}));

// ------------------------------------------------------------------------------ repeated reports

struct Snapshot {
    std::size_t storeLines;
    std::uint32_t fallSounds;
    int bannerShows;
    std::size_t scoreReports;
    std::size_t events;
};

class Repeats : public Failure {
  protected:
    Snapshot snapshot() const {
        return {store.journal.size(), sound->fallSound->playCount(),
                shows(services::AdNetwork::First, services::AdFormat::Banner),
                services::leaderboardReports().size(), events.events().size()};
    }
    void expectUnchanged(const Snapshot& before) const {
        const Snapshot now = snapshot();
        EXPECT_EQ(now.storeLines, before.storeLines) << "no record written or flushed again";
        EXPECT_EQ(now.fallSounds, before.fallSounds);
        EXPECT_EQ(now.bannerShows, before.bannerShows);
        EXPECT_EQ(now.scoreReports, before.scoreReports);
        EXPECT_EQ(now.events, before.events);
    }
    game::_ads_manager* ads = nullptr;
};

TEST_F(Repeats, AFailureWhileTheOfferShowsChangesNothing) {
    ads = &withAds();
    openAndPlay(0);
    signInNow(*ads);
    landPerfect();
    landPerfect();
    miss();
    ASSERT_TRUE(panel().activeSelf());
    ASSERT_EQ(store.writes("bestDistance"), 1);
    const Snapshot first = snapshot();
    EXPECT_EQ(first.bannerShows, 1);
    EXPECT_TRUE(currentBanner(*ads).visible);
    EXPECT_EQ(currentBanner(*ads).position, static_cast<int>(game::AdPosition::Top));
    EXPECT_EQ(ads->lastBannerPosition, game::AdPosition::Top);
    EXPECT_EQ(first.scoreReports, 1u);

    ASSERT_GT(fallToGround(), 0.0f) << "the ground reports the fall again";
    gm->PlayerFailed();  // as a time-out in the same moment would
    expectUnchanged(first);
    EXPECT_FALSE(showing(gm->reviveStar));
    EXPECT_TRUE(offer().activeSelf());
    EXPECT_FALSE(result().activeSelf());
    EXPECT_FLOAT_EQ(player->jumpingPart->position().y, -2.25f) << "lying on the ground";
}

// The ground contact comes within the second before the result shows; it is the same failure.
TEST_F(Repeats, WithNoReviveLeftTheFallAndItsGroundContactFailOnce) {
    ads = &withAds();
    openAndPlay(0);
    signInNow(*ads);
    useBothRevives();
    const int writesBefore = store.writes("bestDistance");
    const Snapshot before = snapshot();
    miss();

    const float fell = fallToGround(1.0f);
    ASSERT_GT(fell, 0.0f);
    ASSERT_LT(fell, 1.0f);
    EXPECT_FALSE(panel().activeSelf()) << "the result is still a moment away";
    wait(1.2f - fell);

    EXPECT_TRUE(panel().activeSelf());
    EXPECT_TRUE(result().activeSelf());
    EXPECT_EQ(store.writes("bestDistance"), writesBefore + 1) << "the distance beat the record";
    EXPECT_EQ(sound->fallSound->playCount(), before.fallSounds + 1);
    EXPECT_EQ(shows(services::AdNetwork::First, services::AdFormat::Banner),
              before.bannerShows + 1);
    EXPECT_EQ(services::leaderboardReports().size(), before.scoreReports + 1);
    EXPECT_EQ(countEvents("level_complete"), 1);
    EXPECT_EQ(countEvents("totalstars_collected"), 1);
    EXPECT_EQ(panelAnim().triggerCount("No"), 1u);
    EXPECT_EQ(game::GameManager::failCount, 1) << "the result is one counted game over";
    EXPECT_EQ(player->deathEffect->playCount(), 1u);
    wait(2.0f);
    EXPECT_EQ(countEvents("level_complete"), 1);
}

// The rate-us prompt hides the revive panel, which is then no guard against the ground contact.
TEST_F(Repeats, AFallAfterADeclineFailsNoMore) {
    ads = &withAds();
    game::GameManager::failCount = 1;  // one game over earlier in this app start
    openAndPlay(0);
    landPerfect();
    miss();
    click("NoThanksButton");
    ASSERT_TRUE(showing(gm->RateUSPanel));
    const Snapshot declined = snapshot();

    ASSERT_GT(fallToGround(), 0.0f);
    wait(1.0f);
    expectUnchanged(declined);
    EXPECT_FALSE(panel().activeSelf()) << "no offer comes back";
    EXPECT_TRUE(showing(gm->RateUSPanel));
}

// ------------------------------------------------------------------------------ revives

struct StarReviveCase {
    int bankBefore;  // before the run
    int collected;   // stars touched in the run
    bool revived;
    int bankAfter;
    int runAfter;
};

class StarRevive : public Failure, public ::testing::WithParamInterface<StarReviveCase> {};

TEST_P(StarRevive, CostsThreeFromTheBankAndUpToThreeFromTheRun) {
    const StarReviveCase c = GetParam();
    store.setInt("Stars", c.bankBefore);
    openAndPlay(0);
    landPerfect();
    miss();
    reviveAndGoOn();  // the first revive, by video
    for (int i = 0; i < c.collected; ++i)
        touch(placePickup(0));
    landPerfect();
    ASSERT_EQ(gm->star, c.collected);
    ASSERT_EQ(store.getInt("Stars"), c.bankBefore + c.collected);
    miss();
    ASSERT_TRUE(showing(gm->reviveStar)) << "the second offer";
    const int bankWrites = store.writes("Stars");

    click("ReviveStarButton");
    EXPECT_EQ(store.getInt("Stars"), c.bankAfter);
    EXPECT_EQ(gm->star, c.runAfter);
    EXPECT_EQ(store.writes("Stars"), bankWrites + (c.revived ? 1 : 0));
    EXPECT_EQ(panel().activeSelf(), !c.revived);
    EXPECT_EQ(showing(gm->playButton), c.revived);
    EXPECT_EQ(gm->canreviveStar, !c.revived);
    if (c.revived) {
        EXPECT_EQ(gm->Showtext->text, std::to_string(c.runAfter));
        click("PlayButton");
        EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
        EXPECT_EQ(gm->star, c.runAfter) << "a resumed run keeps its stars";
    }
}

INSTANTIATE_TEST_SUITE_P(Banks, StarRevive,
                         ::testing::Values(StarReviveCase{0, 2, false, 2, 2},
                                           StarReviveCase{1, 2, true, 0, 0},
                                           StarReviveCase{0, 5, true, 2, 2}));

class VideoRevive : public Failure, public ::testing::WithParamInterface<bool> {};

TEST_P(VideoRevive, AsksForTheVideoAndRevivesWhenItsRewardComes) {
    const bool withCoordinator = GetParam();
    game::_ads_manager* ads = withCoordinator ? &withAds() : nullptr;
    game::GameManager::watchVid = 1;  // the menu's star video came last
    openAndPlay(0);
    landPerfect();
    touch(placePickup(0));
    landPerfect();
    miss();

    click("VideoReviveButton");
    EXPECT_EQ(game::GameManager::watchVid, 0) << "the next video pays a revive";
    EXPECT_TRUE(panel().activeSelf()) << "nothing happens before the reward";
    EXPECT_TRUE(gm->canRevive);
    if (!withCoordinator) {
        e.step(kFrame);
        EXPECT_TRUE(panel().activeSelf());
        EXPECT_EQ(gm->gameState, game::GameState::Lost);
        return;
    }
    EXPECT_EQ(videoShows(), 1);

    e.step(kFrame);  // the video plays to its end and the coordinator grants the revive
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_TRUE(showing(gm->playButton));
    EXPECT_FALSE(gm->canRevive);
    EXPECT_TRUE(gm->canreviveStar);
    EXPECT_FALSE(currentBanner(*ads).visible) << "the revive hides the banner";
    EXPECT_FALSE(game::_ads_manager::isOnLastExitBannerAvailable);
    EXPECT_EQ(gm->Showtext->text, "1");
    engine::Animator& anim = characterAnim();
    EXPECT_TRUE(anim.getBool("revive"));
    EXPECT_FALSE(anim.getBool("fly"));
    EXPECT_FALSE(anim.getBool("jump"));
    EXPECT_FALSE(anim.getBool("car"));
    EXPECT_EQ(player->jumpingPartRB->constraints,
              engine::kFreezePositionX | engine::kFreezePositionZ | engine::kFreezeRotationY |
                  engine::kFreezeRotationZ);
    EXPECT_EQ(player->transform().position().z, player->platformA->position().z);

    click("PlayButton");
    EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
    EXPECT_FALSE(showing(gm->playButton));
    EXPECT_TRUE(sound->track->isPlaying());
    EXPECT_FLOAT_EQ(sound->track->time(), song->TimeFromBeat(player->platformHitCount - 1))
        << "the song resumes at the beat reached";
    landPerfect();
    EXPECT_EQ(gm->distance, 3);
}

INSTANTIATE_TEST_SUITE_P(Coordinator, VideoRevive, ::testing::Bool());

// ------------------------------------------------------------------------------ counted game overs

// Declining counts a game over; every second one of an app start offers the rate-us prompt until
// the player rates, also after the app starts again.
TEST_F(Failure, TheRateUsPromptComesAtEverySecondDeclineUntilRated) {
    withAds();
    openAndPlay(0);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        landPerfect();
        miss();
        click("NoThanksButton");
        EXPECT_EQ(game::GameManager::failCount, n);
        EXPECT_EQ(logCount("FAIL COUNT + " + std::to_string(n)), 1);
        EXPECT_EQ(interstitialShows(), n);
        EXPECT_EQ(logCount("showIntestitialADGM"), n);
        const bool prompt = n == 2 || n == 4;
        EXPECT_EQ(showing(gm->RateUSPanel), prompt);
        EXPECT_EQ(panel().activeSelf(), !prompt);
        if (n == 2) click("RateLaterButton");
        if (n == 4) {
            click("RateButton");
            EXPECT_EQ(store.getInt("rate"), 1);
            EXPECT_EQ(urls.opened, std::vector<std::string>{gm->storePageUrl});
        }
        e.step(0.0f);
        EXPECT_TRUE(result().activeSelf()) << "the result shows";
        EXPECT_FALSE(offer().activeSelf());
        EXPECT_EQ(countEvents("level_complete"), n);
        EXPECT_EQ(game::GameManager::failCount, n)
            << "the decline was counted; the result adds none";
        nextRunFromTheMenu();
    }
    EXPECT_EQ(logCount("Showing RateUS"), 2);

    // The app starts again: the count starts again, the rating is stored.
    game::GameManager::failCount = 0;
    open(0);
    setUpRun(0);
    touchToPlay();
    for (int n = 1; n <= 2; ++n) {
        landPerfect();
        miss();
        click("NoThanksButton");
        EXPECT_FALSE(showing(gm->RateUSPanel));
        e.step(0.0f);
        nextRunFromTheMenu();
    }
    EXPECT_EQ(logCount("Showing RateUS"), 2);
}

// The result of a run with no revive left shows while no decline happened: the game-over marker
// under the result counts it, with the same prompt on every second one.
TEST_F(Failure, TheGameOverMarkerCountsAResultThatNoDeclineCounted) {
    withAds();
    open(0);
    setUpRun(0);
    touchToPlay();
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        failWithNoReviveLeft();
        wait(1.1f);
        EXPECT_EQ(game::GameManager::failCount, n);
        EXPECT_EQ(interstitialShows(), n);
        EXPECT_EQ(logCount("showIntestitialADfaillGROUND"), n);
        const bool prompt = n == 2;  // rated at the second
        EXPECT_EQ(showing(gm->RateUSPanel), prompt);
        EXPECT_EQ(panel().activeSelf(), !prompt);
        if (prompt) {
            click("RateButton");
            EXPECT_TRUE(panel().activeSelf());
            EXPECT_TRUE(result().activeSelf()) << "the result comes back after rating";
            EXPECT_EQ(urls.opened.size(), 1u);
        }
        nextRunFromTheMenu();
    }
    EXPECT_EQ(logCount("Showing RateUS"), 1);
    EXPECT_EQ(logCount("FAIL COUNT + 1"), 0) << "nothing was declined";
}

// Restart reloads the scene with the flag set for the menu; Menu reloads it without.
TEST_F(Failure, TheResultsButtonsReloadTheScene) {
    openAndPlay(0);
    landPerfect();
    miss();
    click("NoThanksButton");
    e.step(0.0f);
    const int loads = e.scenes().loadCount();
    click("RestartButton");
    e.step(0.0f);
    EXPECT_EQ(e.scenes().loadCount(), loads + 1);
    EXPECT_TRUE(game::GameManager::isRestart);
    refresh();
    EXPECT_EQ(gm->gameState, game::GameState::Menu);
    EXPECT_TRUE(gm->canRevive);
    EXPECT_TRUE(gm->ShowAD);
    EXPECT_FALSE(panel().activeSelf());
}

}  // namespace
