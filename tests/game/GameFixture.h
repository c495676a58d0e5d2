#pragma once
// The wiring the game's fixtures share: an engine that keeps its log to itself, on the fixture's
// own store and recording services (analytics events, opened addresses, quit requests), with the
// run rules' statics started afresh before and after each test.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "GameStatics.h"
#include "helpers/QuietEngine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Store.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppLifetime.h"
#include "platform/services/UrlOpener.h"

// The engine goes at the end of the test, before everything else of the fixture and of the
// fixtures built on it, so whatever its objects were given (the store, the services, a tally)
// outlives them.
template <class StoreType = engine::MemoryStore>
class GameFixture : public ::testing::Test {
  protected:
    explicit GameFixture(std::uint64_t seed) : e{engine_.emplace(testhelp::quietOptions(seed))} {}

    StoreType store;
    services::RecordingAnalytics events;
    services::RecordingUrlOpener urls;
    services::RecordingAppLifetime life;

  private:
    std::optional<engine::Engine> engine_;

  protected:
    engine::Engine& e;

    void SetUp() override {
        resetGameStatics();
        e.setStore(&store);
        services::setAnalytics(&events);
        services::setUrlOpener(&urls);
        services::setAppLifetime(&life);
    }

    void TearDown() override {
        engine_.reset();
        resetGameStatics();
        services::setAnalytics(nullptr);
        services::setUrlOpener(nullptr);
        services::setAppLifetime(nullptr);
    }
};
