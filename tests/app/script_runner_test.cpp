// The script runner stepped frame by frame, as a front end drives it: how many frames each
// command asks for, when a wait holds or gives up, and what reaches the dump.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "helpers/QuietEngine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"

namespace {

struct Played {
    int frames = 0;  // frames the front end stepped
    std::vector<nlohmann::json> dumps;
    std::string error;
};

// Plays `text` on an engine with no scenes, at `fps`, the way a front end's loop would.
Played play(const std::string& text, int fps = 60) {
    std::string parseError;
    app::Script script = app::parseScript(text, &parseError);
    EXPECT_EQ(parseError, "");
    engine::Engine e(testhelp::quietOptions());
    Played p;
    app::ScriptRunner::Options o;
    o.fps = fps;
    o.output = [&p](const std::string& line) { p.dumps.push_back(nlohmann::json::parse(line)); };
    app::ScriptRunner runner(std::move(script), o);
    while (runner.beforeFrame(e)) {
        e.step(1.0f / static_cast<float>(fps));
        ++p.frames;
        if (p.frames > 100000) break;
    }
    EXPECT_TRUE(runner.finished());
    EXPECT_EQ(runner.framesStepped(), p.frames);
    p.error = runner.error();
    return p;
}

struct FrameCase {
    const char* script;
    int fps;
    int frames;  // frames stepped in all
};

class FramesAskedFor : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FramesAskedFor, AreExactlyTheFramesStepped) {
    const FrameCase& c = GetParam();
    const Played p = play(c.script, c.fps);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.frames, c.frames) << c.script;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, FramesAskedFor,
    ::testing::Values(FrameCase{"", 60, 0}, FrameCase{"advance 0 frames", 60, 0},
                      FrameCase{"advance 3 frames", 60, 3},
                      FrameCase{"advance 3 frames\nadvance 2 frames", 60, 5},
                      FrameCase{"advance 1.5 seconds", 60, 90},
                      FrameCase{"advance 1.5 seconds", 30, 45},
                      FrameCase{"advance 0.01 seconds", 60, 1},  // rounded to the nearest frame
                      FrameCase{"wait focus", 60, 0},            // holds at once: no frame
                      FrameCase{"advance 2 frames\nquit\nadvance 5 frames", 60, 2}));

// The window's frames are uneven: there "advance S seconds" and wait timeouts count the time the
// stepped frames stood for. Before, they counted frames as at 60 a second, so at 380 frames a
// second a 30 s timeout ran out after 4.7 s.
struct UnevenCase {
    const char* script;
    std::vector<float> deltas;  // the frames' lengths, repeated
    double seconds;             // the time the script should step, to within a frame
    const char* error;
};

class RealTime : public ::testing::TestWithParam<UnevenCase> {};

TEST_P(RealTime, SecondsAndTimeoutsCountTheTimeStepped) {
    const UnevenCase& c = GetParam();
    std::string parseError;
    app::Script script = app::parseScript(c.script, &parseError);
    ASSERT_EQ(parseError, "");
    engine::Engine e(testhelp::quietOptions());
    app::ScriptRunner::Options o;
    o.realTime = true;
    app::ScriptRunner runner(std::move(script), o);
    double stepped = 0.0;
    float longest = 0.0f;
    std::size_t frame = 0;
    while (runner.beforeFrame(e) && frame < 100000) {
        const float dt = c.deltas[frame++ % c.deltas.size()];
        longest = std::max(longest, dt);
        e.step(dt);
        stepped += dt;
    }
    EXPECT_TRUE(runner.finished());
    EXPECT_NEAR(stepped, c.seconds, longest) << c.script;
    EXPECT_EQ(runner.error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Window, RealTime,
    ::testing::Values(
        UnevenCase{"advance 1.5 seconds", {1.0f / 300, 1.0f / 100, 1.0f / 50}, 1.5, ""},
        UnevenCase{"advance 5 seconds\nadvance 3 frames", {1.0f / 380}, 5.0 + 3.0 / 380, ""},
        UnevenCase{"advance 0.001 seconds", {1.0f / 60}, 0.0, ""},  // nearer no frame than one
        UnevenCase{"focus lose\nwait focus timeout 2",
                   {1.0f / 380},
                   2.0,
                   "script line 2: wait focus timed out: still not so after 2 s (760 frames)"},
        UnevenCase{"advance 2 frames\nfocus lose\npause\nwait focus timeout 0.5",
                   {1.0f / 300, 1.0f / 30},
                   1.0 / 300 + 1.0 / 30 + 0.5,  // a pause stops game time, not the timeout
                   "script line 4: wait focus timed out: still not so after 0.5 s (28 frames)"}));

TEST(ScriptRunner, DumpsSayWhenTheyWereTaken) {
    const Played p = play("dump first\nadvance 4 frames\ndump\nfocus lose\ndump later\n");
    ASSERT_EQ(p.dumps.size(), 3u);
    EXPECT_EQ(p.dumps[0]["label"], "first");
    EXPECT_EQ(p.dumps[0]["frame"], 0);
    EXPECT_FALSE(p.dumps[1].contains("label"));
    EXPECT_EQ(p.dumps[1]["frame"], 4);
    EXPECT_EQ(p.dumps[1]["focus"], true);
    EXPECT_EQ(p.dumps[2]["focus"], false);
    EXPECT_TRUE(p.dumps[2]["run"].is_null()) << "no game scene, no run";
    EXPECT_TRUE(p.dumps[2]["stored"].empty());
}

TEST(ScriptRunner, AWaitGivesUpAfterItsTimeoutWithTheLine) {
    const Played p = play("advance 1 frame\nfocus lose\nwait focus timeout 0.1\ndump never\n");
    EXPECT_EQ(p.frames, 1 + 6) << "0.1 s at 60 frames a second";
    EXPECT_TRUE(p.dumps.empty()) << "nothing after the failed line runs";
    EXPECT_EQ(p.error, "script line 3: wait focus timed out: still not so after 0.1 s (6 frames)");
}

TEST(ScriptRunner, AClickOnNothingFailsWithTheLine) {
    const Played p = play("\n# no scene here\nclick PlayButton\n");
    EXPECT_EQ(p.frames, 0);
    EXPECT_EQ(p.error,
              "script line 3: no control named \"PlayButton\" (velmora --headless --list-controls "
              "lists them)");
}

TEST(ScriptRunner, ASongPickedWithNoMenuFailsWithTheLine) {
    const Played p = play("song \"Neon Steps\"\n");
    EXPECT_EQ(p.error,
              "script line 1: song \"Neon Steps\" needs the menu showing (its song picker)");
}

TEST(ScriptRunner, TheSimulatedDeviceClockMovesForward) {
    std::string error;
    engine::Engine e(testhelp::quietOptions());
    const auto before = e.deviceClock().now().utcTicks;
    app::ScriptRunner runner(
        app::parseScript("clock forward 2 days\nclock forward 3 hours", &error), {});
    EXPECT_FALSE(runner.beforeFrame(e));
    EXPECT_FALSE(runner.failed()) << runner.error();
    EXPECT_EQ(e.deviceClock().now().utcTicks - before, (2 * 24 + 3) * engine::kTicksPerHour);
}

}  // namespace

namespace {

struct TapCase {
    const char* name;
    const char* script;
    bool interactable;
    int clicks;
};

class PointerTap : public ::testing::TestWithParam<TapCase> {};

// A 100 x 100 button in the middle of the 540 x 960 screen: from (220, 430) to (320, 530).
TEST_P(PointerTap, ClicksTheControlItWentDownAndUpOn) {
    const TapCase& c = GetParam();
    std::string error;
    engine::Engine e(testhelp::quietOptions());
    engine::GameObject& o = e.createObject("Target");
    o.addComponent<engine::UiRect>();
    auto& button = o.addComponent<engine::Button>();
    button.interactable = c.interactable;
    int clicks = 0;
    button.clicked.addListener([&clicks] { ++clicks; });
    app::ScriptRunner runner(app::parseScript(c.script, &error), {});
    ASSERT_EQ(error, "");
    while (runner.beforeFrame(e))
        e.step(1.0f / 60.0f);
    EXPECT_FALSE(runner.failed()) << runner.error();
    EXPECT_EQ(clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Taps, PointerTap,
    ::testing::Values(
        TapCase{"OnIt", "press 270 480\nadvance 1 frame\nrelease 270 480", true, 1},
        TapCase{"DraggedWithin", "press 225 435\nmove 400 800\nrelease 315 525", true, 1},
        TapCase{"ReleasedWhereItIs", "press 270 480\nadvance 1 frame\nrelease", true, 1},
        TapCase{"SlidOff", "press 270 480\nadvance 1 frame\nrelease 330 480", true, 0},
        TapCase{"SlidOn", "press 100 100\nadvance 1 frame\nrelease 270 480", true, 0},
        TapCase{"Disabled", "press 270 480\nrelease 270 480", false, 0}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// Two overlapping buttons: "Over" is drawn above "Under" by its sort order though it was made
// first (the old rule, "the control made last", picked the wrong one), and "Low" lies below the
// screen's bottom edge.
struct Overlap {
    Overlap() : e(testhelp::quietOptions()) {
        button("Over", Vec(0, 0), 1);
        button("Under", Vec(0, 0), 0);
        button("Low", Vec(0, -580), 0);  // centre (270, -100)
    }
    using Vec = engine::Vec2;
    void button(const char* name, Vec at, int sortOrder) {
        engine::GameObject& o = e.createObject(name);
        auto& r = o.addComponent<engine::UiRect>();
        r.anchoredPosition = at;
        r.sortOrder = sortOrder;
        o.addComponent<engine::Button>().clicked.addListener(
            [this, name] { clicked.push_back(name); });
    }
    std::string play(const std::string& text) {
        std::string error;
        app::ScriptRunner runner(app::parseScript(text, &error), {});
        EXPECT_EQ(error, "");
        while (runner.beforeFrame(e))
            e.step(1.0f / 60.0f);
        return runner.error();
    }
    engine::Engine e;
    std::vector<std::string> clicked;
};

struct FingerCase {
    const char* name;
    const char* script;
    const char* error;
    std::vector<std::string> clicked;
};

class AFinger : public ::testing::TestWithParam<FingerCase> {};

TEST_P(AFinger, PressesOnlyWhatLiesOnTop) {
    const FingerCase& c = GetParam();
    Overlap o;
    EXPECT_EQ(o.play(c.script), c.error);
    EXPECT_EQ(o.clicked, c.clicked);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, AFinger,
    ::testing::Values(
        FingerCase{"ClickOnTop", "click Over", "", {"Over"}},
        FingerCase{"ClickCovered",
                   "advance 1 frame\nclick Under",
                   "script line 2: control \"Under\" is covered at its centre (270, 480) by "
                   "\"Over\"",
                   {}},
        FingerCase{"ClickOffTheScreen",
                   "click Low",
                   "script line 1: control \"Low\" lies outside the 540x960 screen: its centre is "
                   "at (270, -100)",
                   {}},
        FingerCase{
            "TapOnTheTopmost", "press 270 480\nadvance 1 frame\nrelease 270 480", "", {"Over"}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
