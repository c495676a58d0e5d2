/*
 * Checks the bot-played demo from two sides. Two tests call app::runDemo in this process and
 * compare counters in its result, while the other two start the built binary through run() and
 * judge its standard output and status. The tests share no state; a repeated seed, mode and frame
 * count must give identical text.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "app/TrackDemo.h"

namespace {

struct Output {
    std::string text;
    int status = -1;
};

// Standard error is discarded, so text holds standard output alone. The status is what pclose
// returns, a wait status and not a bare exit code, so compare it with zero; it stays -1 if popen
// fails.
Output run(const std::string& args) {
    Output out;
    const std::string cmd = std::string(VELMORA_BINARY) + " " + args + " 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), static_cast<int>(buf.size()), pipe))
        out.text += buf.data();
    out.status = pclose(pipe);
    return out;
}

TEST(Demo, PlaysEveryBeatOfAMinuteWithoutAMiss) {
    app::DemoOptions o;
    o.seed = 3;
    o.frames = 3600;  // 60 s at 60 frames per second, 120 beats
    const app::DemoResult r = app::runDemo(o);
    EXPECT_EQ(r.frames, 3600);
    EXPECT_EQ(r.misses, 0);
    // 3600 frames hold 120 beats; up to two may go without a landing, but extra landings fail.
    EXPECT_GE(r.landings, 118);
    EXPECT_LE(r.landings, 120);
    EXPECT_GT(r.perfect, r.landings * 9 / 10) << "the bot aims at the centres";
    EXPECT_EQ(r.platformsInList, 7);
    EXPECT_NEAR(r.z, 600.0f, 0.5f);
    EXPECT_EQ(r.errors, 0u);
}

TEST(Demo, TheBotKeepsUpWithMovingPlatformsAndRisingSpeed) {
    app::DemoOptions o;
    o.seed = 11;
    o.frames = 60 * 60;
    o.gameMode = 2;  // nearly every platform moves, speed steps every 20 landings
    const app::DemoResult r = app::runDemo(o);
    EXPECT_EQ(r.misses, 0);
    EXPECT_GT(r.landings, 150) << "speed rose above the beat";
    EXPECT_EQ(r.platformsInList, 7);
}

TEST(Demo, SameSeedSameLine) {
    const Output a = run("--headless --demo --seed 42 --frames 1500 --mode 2");
    const Output b = run("--headless --demo --seed 42 --frames 1500 --mode 2");
    ASSERT_EQ(a.status, 0);
    EXPECT_NE(a.text.find("\"frames\":1500"), std::string::npos) << a.text;
    EXPECT_NE(a.text.find("\"landings\":"), std::string::npos) << a.text;
    EXPECT_EQ(a.text, b.text);
}

TEST(Demo, BadArgumentsAreRefusedClearly) {
    for (const char* args : {"--headless --demo --frames lots", "--headless --demo --fps 0",
                             "--headless --demo --mode 9", "--headless --demo --seed", "--bogus"}) {
        SCOPED_TRACE(args);
        const Output o = run(args);
        EXPECT_NE(o.status, 0);
        EXPECT_EQ(o.text, "");
    }
}

}  // namespace
