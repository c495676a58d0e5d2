// The window's small decisions: whether the OpenGL found is enough, how frames are paced, how
// window points map to the game's screen, and the words a bare button shows.

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "desktop/FramePacer.h"
#include "desktop/GlVersion.h"
#include "desktop/ScreenMapping.h"
#include "desktop/UiRenderer.h"

namespace desktoptest {
namespace {

struct GlCase {
    const char* text;
    int major, minor;
    bool es;
    bool enough;
};

// Names the case in test listings.
void PrintTo(const GlCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class GlVersions : public ::testing::TestWithParam<GlCase> {};

TEST_P(GlVersions, ReadAndJudged) {
    const GlCase& c = GetParam();
    const desktop::GlVersion v = desktop::parseGlVersion(c.text);
    EXPECT_EQ(v.major, c.major) << c.text;
    EXPECT_EQ(v.minor, c.minor) << c.text;
    EXPECT_EQ(v.es, c.es) << c.text;
    const std::string problem = desktop::glVersionProblem(v, c.text, "llvmpipe");
    EXPECT_EQ(problem.empty(), c.enough) << c.text;
    if (!c.enough) {
        // The player learns what was found and what to do.
        EXPECT_NE(problem.find(c.text[0] ? c.text : "no version"), std::string::npos) << problem;
        EXPECT_NE(problem.find("llvmpipe"), std::string::npos);
        EXPECT_NE(problem.find("3.3"), std::string::npos);
        EXPECT_NE(problem.find("--headless"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlVersions,
    ::testing::Values(GlCase{"4.5 (Core Profile) Mesa 22.3.6", 4, 5, false, true},
                      GlCase{"3.3.0 NVIDIA 535.54", 3, 3, false, true},
                      GlCase{"3.1 Mesa 20.0", 3, 1, false, false},
                      GlCase{"2.1 Mesa 10.0 (compatibility)", 2, 1, false, false},
                      GlCase{"OpenGL ES 3.2 Mesa 22.3.6", 3, 2, true, false},
                      GlCase{"", 0, 0, false, false}, GlCase{"garbage", 0, 0, false, false}));

TEST(FramePacing, SleepsToEachDeadlineWithoutDrift) {
    desktop::FramePacer pacer;
    const double period = 0.01;
    EXPECT_DOUBLE_EQ(pacer.sleepAfterFrame(0.0, period), 0.0);  // the first frame sets the pace
    // Quick frames sleep out the rest of their period.
    EXPECT_NEAR(pacer.sleepAfterFrame(0.002, period), 0.008, 1e-12);
    // A frame that ends late still sleeps to its deadline at 0.02: the pace does not drift.
    EXPECT_NEAR(pacer.sleepAfterFrame(0.0125, period), 0.0075, 1e-12);
    // A frame that overran a little gets no sleep and the next one makes up for it.
    EXPECT_DOUBLE_EQ(pacer.sleepAfterFrame(0.033, period), 0.0);
    EXPECT_NEAR(pacer.sleepAfterFrame(0.035, period), 0.005, 1e-12);
    // A long hitch restarts the pace instead of racing through frames to catch up.
    EXPECT_DOUBLE_EQ(pacer.sleepAfterFrame(1.0, period), 0.0);
    EXPECT_NEAR(pacer.sleepAfterFrame(1.001, period), 0.009, 1e-12);
}

TEST(FramePacing, TheGamesTargetOrTheDisplay) {
    EXPECT_DOUBLE_EQ(desktop::framePeriod(300, true), 1.0 / 300);
    EXPECT_DOUBLE_EQ(desktop::framePeriod(30, false), 1.0 / 30);
    EXPECT_DOUBLE_EQ(desktop::framePeriod(-1, true), 0.0);  // the swap waits for the display
    EXPECT_DOUBLE_EQ(desktop::framePeriod(-1, false), 1.0 / 60);
    desktop::FramePacer pacer;
    EXPECT_DOUBLE_EQ(pacer.sleepAfterFrame(5.0, 0.0), 0.0);
}

struct MappingCase {
    const char* what;
    int windowW, windowH, pixelW, pixelH;
    int gameW, gameH;
    float pixelsPerUnit;
};

// Names the case in test listings.
void PrintTo(const MappingCase& c, std::ostream* os) {
    *os << '"' << c.what << '"';
}

class Mapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(Mapping, KeepsTheLayoutWhole) {
    const MappingCase& c = GetParam();
    const desktop::ScreenMapping m{c.windowW, c.windowH, c.pixelW, c.pixelH};
    EXPECT_EQ(m.gameWidth(), c.gameW) << c.what;
    EXPECT_EQ(m.gameHeight(), c.gameH) << c.what;
    EXPECT_NEAR(m.pixelsPerUnit(), c.pixelsPerUnit, 1e-3f) << c.what;
    // The window's corners are the game screen's, with y turned up.
    const engine::Vec2 topLeft = m.toGame(0.0f, 0.0f);
    const engine::Vec2 bottomRight =
        m.toGame(static_cast<float>(c.windowW), static_cast<float>(c.windowH));
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(topLeft.y, static_cast<float>(c.gameH), 1.0f);
    EXPECT_NEAR(bottomRight.x, static_cast<float>(c.gameW), 1.0f);
    EXPECT_NEAR(bottomRight.y, 0.0f, 1.0f);
    const engine::Vec2 touch = m.touchToGame(0.5f, 0.25f);
    EXPECT_NEAR(touch.x, c.gameW * 0.5f, 1e-3f);
    EXPECT_NEAR(touch.y, c.gameH * 0.75f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mapping,
    ::testing::Values(
        MappingCase{"the default window", 540, 960, 540, 960, 540, 960, 1.0f},
        MappingCase{"high DPI", 540, 960, 1080, 1920, 540, 960, 2.0f},
        MappingCase{"a bigger portrait window", 1080, 1920, 1080, 1920, 540, 960, 2.0f},
        MappingCase{"landscape keeps the height", 1920, 1080, 1920, 1080, 1707, 960, 1.1248f},
        MappingCase{"a narrow window keeps the width", 540, 1200, 540, 1200, 540, 1200, 1.0f}));

TEST(ButtonLabels, ReadTheObjectsName) {
    EXPECT_EQ(desktop::labelFromName("PlaySongButton"), "Play Song");
    EXPECT_EQ(desktop::labelFromName("RateLaterButton"), "Rate Later");
    EXPECT_EQ(desktop::labelFromName("ButtonClose"), "Button Close");
    EXPECT_EQ(desktop::labelFromName("Map2Button"), "Map 2");
    EXPECT_EQ(desktop::labelFromName("OpenURLButton"), "Open URL");
    EXPECT_EQ(desktop::labelFromName("sign_in"), "sign in");
    EXPECT_EQ(desktop::labelFromName("Button"), "Button");
    EXPECT_EQ(desktop::labelFromName(""), "");
}

}  // namespace
}  // namespace desktoptest
