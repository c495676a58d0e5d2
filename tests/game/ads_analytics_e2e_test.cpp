// The analytics events end to end: the real game booted through its start scene, on the program's
// own services (analytics.jsonl in a data directory), played through the menu's buttons to a lost
// run; every event is read back from the file with its key and value.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AdsKit.h"
#include "GameBootFixture.h"
#include "app/AutoplayBot.h"
#include "app/ServiceSetup.h"
#include "helpers/TempDir.h"
#include "menu/SongHolder.h"
#include "platform/services/AnalyticsFile.h"

namespace {

namespace fs = std::filesystem;

class AnalyticsEndToEnd : public GameBootFixture {
  protected:
    testhelp::TempDir folder{"e2e"};
    const fs::path& dir = folder.path();
    engine::Log setupLog;

    void SetUp() override {
        GameBootFixture::SetUp();
        setupLog.setEcho(false);
        app::installServices(dir, setupLog);  // replaces the fixture's recording sink
        resetServices();
    }
    void TearDown() override {
        app::uninstallServices();
        resetServices();
        GameBootFixture::TearDown();
    }

    std::vector<nlohmann::json> lines() {
        std::ifstream in(dir / services::kAnalyticsFileName);
        std::vector<nlohmann::json> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

TEST_F(AnalyticsEndToEnd, EveryEventOfARunFromTheMenuToItsResultWithItsKeyAndValue) {
    for (const char* k :
         {"unlockmode0", "unlockmode1", "unlockmode2", "unlockmap0", "unlockmap1", "unlock3",
          "firstTime", "Menututorial", "Modetutorial", "Maptutorial", "Abouttutorial"})
        store.setInt(k, 1);
    store.setInt("player", 3);
    store.setInt("TotalGames", 6);
    store.setInt("Stars", 30);
    boot();
    EXPECT_TRUE(lines().empty()) << "booting sends nothing";

    // The shop: one step right of the selected character, and a press of buy it cannot afford.
    click("ShopButton");
    click("RightArrow");
    const int shown = game::SongHolder::Instance->currentPlayer;
    ASSERT_EQ(shown, 4);
    click("BuyButton");
    EXPECT_EQ(store.getInt("Stars"), 30) << "100 stars needed: nothing bought";
    click("ShopBackButton");

    startRun("ImpossibleModeButton", "CityMapButton");
    // Hands off: the run is lost at the next moving platform.
    e.find("TestBot")->getComponent<app::AutoplayBot>()->setEnabled(false);
    for (int i = 0; i < 60 * 60 && gm->gameState != game::GameState::Lost; ++i)
        e.step(kFrame);
    ASSERT_EQ(gm->gameState, game::GameState::Lost);
    for (int i = 0; i < 5 * 60 && !e.find("NoThanksButton"); ++i)
        e.step(kFrame);
    click("NoThanksButton");
    steps(5);
    const std::int32_t stars = store.getInt("Stars");

    struct Expected {
        const char* name;
        const char* key;
        std::int64_t value;
    };
    const std::vector<Expected> expected = {
        {"character_bought", "_index", 4},
        {"map_selected", "_index", 1},
        {"mode_selected", "_index", 2},
        {"character_selected", "_index", 3},
        {"level_start", "level_index", 7},
        {"level_complete", "level_index", 7},
        {"totalstars_collected", "_index", stars},
    };
    const auto got = lines();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(got[i]["name"], expected[i].name);
        ASSERT_EQ(got[i]["params"].size(), 1u) << "one entry per event";
        ASSERT_TRUE(got[i]["params"][expected[i].key].is_number_integer()) << got[i].dump();
        EXPECT_EQ(got[i]["params"][expected[i].key].get<std::int64_t>(), expected[i].value);
        EXPECT_TRUE(got[i]["time"].is_string());
    }
    EXPECT_EQ(errors(), "");
}

}  // namespace
