// The saved-progress keys and the rules every feature shares, on the store in memory and on the
// durable one, and the SavingHandler manager.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "helpers/QuietEngine.h"
#include "helpers/TempDir.h"
#include "menu/SavingHandler.h"
#include "menu/StoredProgress.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SqliteStore.h"
#include "platform/engine/Store.h"

namespace {

namespace sp = game::StoredProgress;

// The expected keys are written out as literals, not built from the prefix constants, so a changed
// prefix or number format fails here instead of making earlier saves unreadable. Numbers get no
// padding (12 gives "unlock12"), and a song's title keeps its space and comes before the suffix.
TEST(StoredProgressKeys, ComposedKeysArePrefixAndPlainDecimal) {
    EXPECT_EQ(sp::unlockKey(0), "unlock0");
    EXPECT_EQ(sp::unlockKey(3), "unlock3");
    EXPECT_EQ(sp::unlockKey(12), "unlock12");
    EXPECT_EQ(sp::unlockModeKey(0), "unlockmode0");
    EXPECT_EQ(sp::unlockModeKey(2), "unlockmode2");
    EXPECT_EQ(sp::unlockMapKey(0), "unlockmap0");
    EXPECT_EQ(sp::unlockMapKey(1), "unlockmap1");
    EXPECT_EQ(sp::songStarsKey("Neon Drive"), "Neon DriveStars");
    EXPECT_EQ(sp::songStarsKey("Song10"), "Song10Stars");
}

// Capitalisation differs from key to key ("Stars" but "player"), and a value saved under one
// spelling is not found under another, so each constant is pinned to its exact text.
TEST(StoredProgressKeys, FixedKeysAreSpelledAsSaved) {
    const std::pair<std::string_view, const char*> keys[] = {
        {sp::kStars, "Stars"},
        {sp::kPlayer, "player"},
        {sp::kMap, "map"},
        {sp::kBestDistance, "bestDistance"},
        {sp::kBestTime, "bestTime"},
        {sp::kBestScore, "bestScore"},
        {sp::kTotalGames, "TotalGames"},
        {sp::kMenututorial, "Menututorial"},
        {sp::kAbouttutorial, "Abouttutorial"},
        {sp::kModetutorial, "Modetutorial"},
        {sp::kMaptutorial, "Maptutorial"},
        {sp::kFirstTime, "firstTime"},
        {sp::kTutorial, "Tutorial"},
        {sp::kSound, "Sound"},
        {sp::kRate, "rate"},
        {sp::kFRate, "fRate"},
        {sp::kFShare, "fShare"},
        {sp::kLastReward, "LastReward"},
        {sp::kLastRewardTime, "LastRewardTime"},
        {sp::kDebugTime, "DebugTime"},
    };
    // The pair holds the constant as a string_view, so this compares characters, not pointers.
    for (const auto& [constant, saved] : keys)
        EXPECT_EQ(constant, saved);
}

// The rules hold on the store in memory and on the durable one alike.
class StoredProgressRules : public ::testing::TestWithParam<bool> {
  protected:
    // Empty for the memory store. Members are destroyed in reverse order, so the folder, declared
    // first, outlives the store whose file it holds.
    std::optional<testhelp::TempDir> folder;  // the durable store's
    // Declared before the store that is opened with it, so it is destroyed later. Turning the echo
    // off leaves the error count that TearDown reads.
    engine::Log log;
    std::unique_ptr<engine::Store> owned;
    // Non-owning view of `owned`, valid from SetUp until TearDown resets it.
    engine::Store* store = nullptr;

    void SetUp() override {
        log.setEcho(false);
        if (GetParam()) {
            folder.emplace("progress");
            // A fatal failure here leaves SetUp before a database is opened under an empty path,
            // and GoogleTest then skips the test body.
            ASSERT_TRUE(folder->made());
            owned = engine::SqliteStore::open(*folder / "progress.db", log);
        } else {
            owned = std::make_unique<engine::MemoryStore>();
        }
        store = owned.get();
    }
    void TearDown() override {
        // The store is closed before the errors are counted, so one logged while closing fails the
        // test too.
        owned.reset();
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
    }
};

TEST_P(StoredProgressRules, AFreshStoreIsANewPlayer) {
    // Settings and flags read a missing key in opposite ways: a setting is on until 0 is stored, a
    // flag is off until 1 is stored.
    EXPECT_TRUE(sp::isSettingOn(*store, sp::kSound));
    EXPECT_TRUE(sp::isSettingOn(*store, sp::kTutorial));
    EXPECT_EQ(store->getFloat(sp::kBestTime), 0.0f);
    EXPECT_EQ(sp::stars(*store), 0);
    EXPECT_FALSE(sp::isFlagSet(*store, sp::unlockKey(0)));
    EXPECT_FALSE(sp::isFlagSet(*store, sp::kFirstTime));

    store->setInt(sp::kSound, 0);
    EXPECT_FALSE(sp::isSettingOn(*store, sp::kSound));
    EXPECT_TRUE(sp::isSettingOn(*store, sp::kTutorial));
}

TEST_P(StoredProgressRules, AFlagIsSetOnlyByExactlyOne) {
    const struct {
        std::optional<std::int32_t> stored;
        bool set;
    } cases[] = {{std::nullopt, false}, {0, false}, {1, true}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        // Each row starts without the key, so the nullopt row tests a missing value wherever it
        // stands in the table.
        store->deleteKey("fRate");
        if (c.stored) store->setInt("fRate", *c.stored);
        EXPECT_EQ(sp::isFlagSet(*store, sp::kFRate), c.set) << c.stored.value_or(-99);
    }
    store->setString("fShare", "1");  // a text is not the integer 1
    EXPECT_FALSE(sp::isFlagSet(*store, sp::kFShare));
    sp::setFlag(*store, sp::unlockMapKey(1));
    EXPECT_EQ(store->getInt("unlockmap1"), 1);
}

TEST_P(StoredProgressRules, SpendingTestsTheBalanceFirst) {
    const struct {
        std::int32_t balance;
        std::int32_t price;
        bool paid;
        std::int32_t after;
    } cases[] = {
        {50, 50, true, 0},  // character 2 with exactly its price
        {3, 3, true, 0},    // a revive with exactly 3 stars
        {2, 3, false, 2},   // one short: refused, nothing changes
        {0, 25, false, 0}, {100, 75, true, 25}, {7, 0, true, 7},  // character 0 is free
        {7, -5, false, 7},                                        // a negative price is no spend
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " stars, price " + std::to_string(c.price));
        store->setInt(sp::kStars, c.balance);
        EXPECT_EQ(sp::spendStars(*store, c.price), c.paid);
        // The default of -1 tells a stored 0 from a missing key: after paying 50 out of 50, the
        // key must still exist and hold 0.
        EXPECT_EQ(store->getInt(sp::kStars, -1), c.after);
    }
    // A missing balance counts as 0, which cannot cover a price of 1. The key itself is checked
    // because reading it with a default of 0 would hide a zero written by the refusal.
    store->deleteKey(sp::kStars);
    EXPECT_FALSE(sp::spendStars(*store, 1));
    EXPECT_FALSE(store->hasKey(sp::kStars)) << "a refused spend writes nothing";
}

TEST_P(StoredProgressRules, AddingWritesAtOnceAndNeverWrapsRound) {
    EXPECT_EQ(sp::addStars(*store, 1), 1);
    EXPECT_EQ(store->getInt(sp::kStars), 1);
    EXPECT_EQ(sp::addStars(*store, 10), 11);
    EXPECT_EQ(store->getInt(sp::kStars), 11);
    EXPECT_EQ(sp::addStars(*store, -4), 11) << "adding takes nothing away";
    // Two below the maximum plus 10 would overflow by 8, so the sum stops at 2147483647.
    store->setInt(sp::kStars, std::numeric_limits<std::int32_t>::max() - 2);
    EXPECT_EQ(sp::addStars(*store, 10), std::numeric_limits<std::int32_t>::max());
    // A balance edited below zero (by hand, or by another program) still adds up.
    store->setInt(sp::kStars, std::numeric_limits<std::int32_t>::min() + 1);
    // The balance is -2147483647, so adding 2147483647 gives exactly 0. The sum fits, and the
    // upper limit must not alter it.
    EXPECT_EQ(sp::addStars(*store, std::numeric_limits<std::int32_t>::max()), 0);
    store->setInt(sp::kStars, -5);
    // A negative balance is not raised to 0 first: -5 plus 3 is -2, not 3.
    EXPECT_EQ(sp::addStars(*store, 3), -2);
}

// The parameter is what SetUp reads: false picks the memory store, true the SQLite one. The lambda
// puts "Memory" or "Sqlite" in the test names in place of an index.
INSTANTIATE_TEST_SUITE_P(Stores, StoredProgressRules, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Sqlite" : "Memory"; });

TEST(SavingHandler, ReadsBestScoreWhenCreatedAndOnLoadAndWritesItOnSave) {
    engine::Engine e(testhelp::quietOptions());
    // Stored before the component is added, because the handler reads the score during its
    // creation.
    e.store().setInt("bestScore", 42);

    auto& handler = e.createObject("SavingHandler").addComponent<game::SavingHandler>();
    EXPECT_EQ(game::SavingHandler::Instance(), &handler);
    EXPECT_EQ(handler.bestScore, 42);

    e.store().setInt("bestScore", 50);
    EXPECT_EQ(handler.bestScore, 42) << "read when created, not kept in step";
    handler.LoadData();
    EXPECT_EQ(handler.bestScore, 50);

    handler.bestScore = 77;
    handler.SaveData();
    EXPECT_EQ(e.store().getInt("bestScore"), 77);

    // The field still holds 77 here, so getting 0 shows that loading a missing key overwrites the
    // old value instead of keeping it.
    e.store().deleteKey("bestScore");
    handler.LoadData();
    EXPECT_EQ(handler.bestScore, 0);

    // A refused second manager still runs its own creation step.
    e.store().setInt("bestScore", 9);
    // The first handler stays the Instance and its score was last loaded as 0, so the 9 can only
    // come from the second one's own read.
    auto& second = e.createObject("Second").addComponent<game::SavingHandler>();
    EXPECT_EQ(game::SavingHandler::Instance(), &handler);
    EXPECT_EQ(second.bestScore, 9);
}

}  // namespace
