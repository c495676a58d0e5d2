// The window's leaderboards screen names each board as a player reads it, beside its best score,
// and lies clear of the banner, at the top or at the bottom.

#include <gtest/gtest.h>

#include <string>

#include "desktop/Overlays.h"
#include "platform/services/GameServices.h"
#include "platform/services/ServiceSimulation.h"
#include "services/LeaderboardIds.h"

namespace {

TEST(LeaderboardsScreen, ShowsEachBoardsReadableNameWithItsBestScore) {
    services::gameServicesSimulation().reset();
    services::openLeaderboards({}, nullptr);  // a fresh board in memory
    EXPECT_EQ(desktop::Overlays::leaderboardLines(), "No scores yet: play a run.");

    services::GameServicesClient& client = services::gameServices();
    client.initialize(client.defaultConfiguration());
    client.activate();
    client.authenticate(false, nullptr);
    ASSERT_TRUE(client.isAuthenticated());
    client.reportScore(20, game::LeaderboardIds::leaderboard_time_trail, nullptr);
    client.reportScore(7, game::LeaderboardIds::leaderboard_distance_mode, nullptr);
    client.reportScore(12, game::LeaderboardIds::leaderboard_time_trail, nullptr);
    client.reportScore(150, game::LeaderboardIds::leaderboard_impossible_mode, nullptr);
    client.reportScore(3, "velmora_some_later_board", nullptr);
    EXPECT_EQ(desktop::Overlays::leaderboardLines(),
              "Time trial   20\nDistance   7\nImpossible   150\nvelmora_some_later_board   3\n");

    services::gameServicesSimulation().reset();
    services::openLeaderboards({}, nullptr);
}

TEST(LeaderboardsScreen, LiesClearOfTheBannerAtTheTopOrTheBottom) {
    const engine::Vec2 screen(540.0f, 960.0f);
    // The game's standard banner, 320 x 50, centred at either edge.
    const engine::Rect bands[] = {{engine::Vec2(110.0f, 0.0f), engine::Vec2(320.0f, 50.0f)},
                                  {engine::Vec2(110.0f, 910.0f), engine::Vec2(320.0f, 50.0f)}};
    for (const engine::Rect& r :
         {desktop::Overlays::servicesSheet(screen), desktop::Overlays::closeButton(screen)})
        for (const engine::Rect& band : bands)
            EXPECT_FALSE(r.min.x < band.max().x && band.min.x < r.max().x &&
                         r.min.y < band.max().y && band.min.y < r.max().y)
                << "(" << r.min.x << ", " << r.min.y << ") " << r.size.x << "x" << r.size.y
                << " under the banner at y " << band.min.y;
}

}  // namespace
