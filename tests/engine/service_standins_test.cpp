// The outside services' stand-ins on their own: the analytics file, the desktop URL opener and
// the simulated networks' timing on real time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "helpers/QuietEngine.h"
#include "helpers/TempDir.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/services/AdNetworks.h"
#include "platform/services/AnalyticsFile.h"
#include "platform/services/DesktopUrlOpener.h"
#include "platform/services/ServiceSimulation.h"

namespace {

namespace fs = std::filesystem;

using testhelp::TempDir;

// A last line without a line break still counts as a line, and a file that cannot be opened gives
// an empty list.
std::vector<std::string> readLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// ------------------------------------------------------------------------------ analytics file

TEST(AnalyticsFile, EachEventIsOneLineWrittenAtOnceAndAReopenAppends) {
    TempDir dir("analytics");
    const fs::path file = dir.path() / services::kAnalyticsFileName;
    {
        // The inner block closes this sink before the next one opens the same file, so the second
        // has to append to what the first left.
        services::JsonLinesAnalytics sink(file);
        ASSERT_TRUE(sink.writing());
        sink.CustomEvent("level_start", {{"level_index", std::int32_t{3}}});
        // Written before the sink goes: what a crash right now would leave.
        ASSERT_EQ(readLines(file).size(), 1u);
        // Quotes, a backslash and line breaks in the name, the key and the value: a line break
        // written as it is would split the event in two and upset the count of lines below.
        sink.CustomEvent("odd \"name\"\n", {{"k\\", std::string("v\"\n")}, {"f", 0.5f}});
        EXPECT_EQ(sink.events().size(), 2u) << "kept in memory too";
    }
    {
        services::JsonLinesAnalytics again(file);
        // The smallest 32-bit integer, written as a subtraction because 2147483648 by itself does
        // not fit an int.
        again.CustomEvent("level_complete", {{"level_index", std::int32_t{-2147483647 - 1}}});
    }
    const auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 3u);
    const auto first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first["name"], "level_start");
    EXPECT_EQ(first["params"], nlohmann::json({{"level_index", 3}}));
    // The comparison above would accept 3.0 as well, since the JSON library compares numbers by
    // value; this check makes sure an integer was written.
    EXPECT_TRUE(first["params"]["level_index"].is_number_integer());
    const std::string time = first["time"];
    EXPECT_EQ(time.size(), 24u) << time;  // 2026-12-23T23:40:01.250Z
    EXPECT_EQ(time.back(), 'Z');
    const auto odd = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(odd["name"], "odd \"name\"\n");
    EXPECT_EQ(odd["params"]["k\\"], "v\"\n");
    // 0.5 is exact in binary, so the float comes back without any rounding.
    EXPECT_EQ(odd["params"]["f"], 0.5);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["params"]["level_index"], -2147483647LL - 1);
}

TEST(AnalyticsFile, ALineCutShortByACrashLeavesTheNextEventALineOfItsOwn) {
    TempDir dir("analytics-cut");
    const fs::path file = dir.path() / services::kAnalyticsFileName;
    // The second line has no line break, as if the program had stopped in the middle of writing
    // it. The stream is a temporary, so the text is in the file before the sink opens it.
    std::ofstream(file) << "{\"name\":\"level_start\"}\n{\"name\":\"lev";
    {
        services::JsonLinesAnalytics sink(file);
        sink.CustomEvent("level_complete", {{"level_index", std::int32_t{4}}});
    }
    const auto lines = readLines(file);
    // The sink has to end the broken line before it writes its own; otherwise both would share one
    // line that cannot be parsed.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "{\"name\":\"lev") << "what was there is kept as it was";
    EXPECT_EQ(nlohmann::json::parse(lines[2])["name"], "level_complete");
}

TEST(AnalyticsFile, AFileThatCannotBeOpenedIsReportedAndEventsStayInMemory) {
    engine::Log log;
    log.setEcho(false);
    // The directory does not exist, so the file cannot be created either.
    services::JsonLinesAnalytics sink("/nonexistent-dir/analytics.jsonl", &log);
    EXPECT_FALSE(sink.writing());
    sink.CustomEvent("level_start", {{"level_index", std::int32_t{1}}});
    EXPECT_EQ(sink.events().size(), 1u);
    // One error for the file, and none added by the event that could not be written.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
}

// ------------------------------------------------------------------------------ URL opener

class UrlOpening : public ::testing::Test {
  protected:
    TempDir dir{"url"};
    engine::Log log;
    fs::path script, args;

    void SetUp() override {
        log.setEcho(false);
        script = dir.path() / "record-args";
        args = dir.path() / "args";
        // This script takes the place of the desktop's opener: it writes the number of its
        // arguments and then the first one, a line each, into `args`. The stream is a temporary
        // and is closed by the end of the statement, before the script is run.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << args.string()
                              << "\"\n";
        ::chmod(script.c_str(), 0755);
    }
};

TEST_F(UrlOpening, AWebAddressIsTheProgramsOneArgumentWithNoShellBetween) {
    services::DesktopUrlOpener opener(log, script.string());
    // Full of characters a shell would act on. Passed on directly, the address arrives unchanged
    // and as one argument, so the file holds "1" and then the same text.
    const std::string url = "https://velmora.example/a?b=1;touch${IFS}x&c=$(id)`id`|cat";
    ASSERT_TRUE(opener.open(url));
    // open returns once the program has been started; the file is sure to be there only after the
    // program has ended.
    opener.waitForAll();
    EXPECT_EQ(opener.started(), 1);
    EXPECT_EQ(readLines(args), (std::vector<std::string>{"1", url}));
    EXPECT_FALSE(fs::exists(dir.path() / "x"));
}

TEST_F(UrlOpening, AnythingButAWebAddressIsRefusedAndNothingIsStarted) {
    services::DesktopUrlOpener opener(log, script.string());
    // Other schemes, a text that begins like an option, a space, a missing host, an empty text and
    // a line break: eight refusals, each with its own warning.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "-n https://a.example",
                            "https://a.example/with space", "http://", "ftp://a.example", "",
                            "https://a.example/\nline"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(opener.open(url));
    }
    // Gives a program started by mistake the time to write its file, so that the check for `args`
    // means something.
    opener.waitForAll();
    EXPECT_EQ(opener.started(), 0);
    EXPECT_FALSE(fs::exists(args));
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 8u);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             "Refused to open \"file:///etc/passwd\": only http and https "
                             "addresses are opened"));
    // The line break appears as \x0a, which keeps the warning on a single line.
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             "Refused to open \"https://a.example/\\x0aline\": only http and "
                             "https addresses are opened"));
}

TEST_F(UrlOpening, AMissingProgramIsAnErrorNotACrash) {
    services::DesktopUrlOpener opener(log, (dir.path() / "no-such-opener").string());
    // A program that cannot be started is noticed within open, with no need to wait. It is logged
    // as an error, unlike a refused address, which is a warning.
    EXPECT_FALSE(opener.open("https://velmora.example/"));
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
}

// xdg-open starts but finds no browser: the failure is logged with the status it ended with.
TEST_F(UrlOpening, AnOpenerThatEndsInFailureIsLoggedWithItsStatus) {
    const fs::path failing = dir.path() / "no-browser";
    std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
    ::chmod(failing.c_str(), 0755);
    services::DesktopUrlOpener opener(log, failing.string());
    // True means that the program was started, not that it managed to open the address.
    EXPECT_TRUE(opener.open("https://velmora.example/"));
    // The exit status is known only when the program has ended; this is where the warning with
    // status 3 is sure to have been logged.
    opener.waitForAll();
    // Appended, not a chain of "..." + ...: GCC 12 warns falsely (-Wrestrict) on that here.
    std::string expected = "\"";
    expected += failing.string();
    expected += "\" could not open \"https://velmora.example/\": it ended with status 3";
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, expected));
    // One that succeeds says nothing more.
    EXPECT_TRUE(services::DesktopUrlOpener(log, script.string()).open("https://a.example/"));
    // Still the one warning from the failing program.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1u);
}

// ------------------------------------------------------------------------------ ad networks

class Networks : public ::testing::Test {
  protected:
    engine::Engine e{testhelp::quietOptions()};
    void SetUp() override {
        // The simulation is shared by all tests in the process, so settings such as the fill or
        // the load delay are put back before and after each one.
        services::adSimulation().reset();
        services::bindAdServices(e);
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the services let go of the engine
        // while it still exists.
        services::unbindAdServices(e);
        services::adSimulation().reset();
    }
    // Steps at 60 frames a second unless told otherwise, so frames(30) is half a second of real
    // time.
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i)
            e.step(dt);
    }
};

TEST_F(Networks, LoadsRunOnRealTimeEvenWhileTheGameStandsStill) {
    services::adSimulation().setLoadDelay(0.5f);
    auto ad = services::firstAdNetwork().createInterstitial("unit");
    int loaded = 0;
    ad->events.loaded.add([&] { ++loaded; });
    e.clock().timeScale = 0.0f;
    ad->load({});
    // 29 frames are about 0.483 seconds, just short of the delay, and two more make about 0.517.
    // Frame 30 falls on the limit itself, where rounding could decide either way, so it is not
    // checked.
    frames(29);
    EXPECT_FALSE(ad->isLoaded());
    frames(2);
    EXPECT_TRUE(ad->isLoaded());
    EXPECT_EQ(loaded, 1);
    // The load finished although game time has not moved at all.
    EXPECT_EQ(e.clock().gameTime, 0.0);
}

TEST_F(Networks, WithoutFillALoadFailsAndTheOtherFormatsStillFill) {
    // Turns off one format of one network; the banner below belongs to the same network and must
    // still load.
    services::adSimulation().setFill(services::AdNetwork::First, services::AdFormat::Interstitial,
                                     false);
    auto ad = services::firstAdNetwork().createInterstitial("unit");
    std::vector<std::string> failures;
    ad->events.failedToLoad.add([&](const std::string& why) { failures.push_back(why); });
    ad->load({});
    auto banner = services::firstAdNetwork().createBanner("b", services::BannerSize::Banner,
                                                          services::BannerPosition::Top);
    banner->load({});
    // About 1.17 seconds, enough for a load with the delay that reset leaves in place.
    frames(70);
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(failures, std::vector<std::string>{"No fill"});
    ASSERT_EQ(services::adSimulation().banners().size(), 1u);
    // show was not called: a banner appears by itself once it has loaded.
    EXPECT_TRUE(services::adSimulation().banners()[0].visible);
}

TEST_F(Networks, ADestroyedBannerIsHarmlessToTouchAgain) {
    auto banner = services::firstAdNetwork().createBanner("b", services::BannerSize::Banner,
                                                          services::BannerPosition::Bottom);
    banner->load({});
    frames(70);
    // The handle stays usable after this; each call that follows must do nothing.
    banner->destroy();
    banner->hide();
    banner->show();
    banner->setPosition(services::BannerPosition::Top);
    banner->load({});
    banner->destroy();
    // Leaves time for a load to arrive, in case the one asked for after destroy had been accepted.
    frames(70);
    const auto all = services::adSimulation().banners();
    // The simulation keeps the record of a destroyed banner, marked as no longer existing, and the
    // later calls add no second one.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_FALSE(all[0].exists);
    EXPECT_FALSE(all[0].visible);
    // Still at the bottom, so the move to the top was ignored.
    EXPECT_EQ(all[0].position, static_cast<int>(services::BannerPosition::Bottom));
}

TEST_F(Networks, AFullScreenAdTakesTheFocusForItsSecondsAndThePlayerCanCloseItEarly) {
    services::adSimulation().setShowSeconds(1.0f);
    auto ad = services::firstAdNetwork().createInterstitial("unit");
    int closed = 0;
    ad->events.closed.add([&] { ++closed; });
    ad->load({});
    frames(70);
    ad->show();
    EXPECT_TRUE(e.hasFocus()) << "the focus goes at the next frame";
    frames(1);
    EXPECT_FALSE(e.hasFocus());
    // A copy of the state at this moment, which the frames below do not change. Inside this test
    // the name hides the namespace alias `fs`.
    const auto fs = services::adSimulation().fullScreen();
    EXPECT_TRUE(fs.showing);
    EXPECT_EQ(fs.network, services::AdNetwork::First);
    EXPECT_EQ(fs.format, services::AdFormat::Interstitial);
    // The frame that takes the focus does not count against the ad's time, so the full second is
    // still left.
    EXPECT_FLOAT_EQ(fs.secondsLeft, 1.0f);
    ad->show();  // shown already: nothing more
    // Half of the ad's second passes, so it is still showing when it is closed.
    frames(30);
    EXPECT_FALSE(e.hasFocus());
    services::adSimulation().closeFullScreen();
    // Closing works at once: the focus is back and the closed event has been sent without another
    // frame.
    EXPECT_TRUE(e.hasFocus());
    EXPECT_EQ(closed, 1);
    // The second call of show, made while the ad was up, has not been counted.
    EXPECT_EQ(services::adSimulation().shows(services::AdNetwork::First,
                                             services::AdFormat::Interstitial),
              1);
}

}  // namespace
