// The script parser on its own: what each line becomes, and the message a bad line gets.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <variant>

#include "app/Script.h"

namespace {

using app::Command;
using app::parseScript;
using app::Script;

// Parses a one-command script and returns that command. The checks are EXPECT rather than ASSERT
// because an ASSERT returns without a value, which a function returning Command can't do.
// Execution therefore goes on after a failure, and the empty check below keeps front() from being
// called on an empty vector, which is undefined behaviour.
Command only(std::string_view text) {
    std::string error;
    Script s = parseScript(text, &error);
    EXPECT_EQ(error, "") << text;
    EXPECT_EQ(s.commands.size(), 1u) << text;
    return s.commands.empty() ? Command{} : s.commands.front();
}

// std::get doubles as the check on the command's type: it throws std::bad_variant_access if the
// parser chose another alternative, and the test fails there.
TEST(ScriptParse, EachCommandReadsItsArguments) {
    auto advanceFrames = std::get<app::AdvanceCommand>(only("advance 90 frames").body);
    EXPECT_FALSE(advanceFrames.inSeconds);
    EXPECT_EQ(advanceFrames.frames, 90);
    auto advanceSeconds = std::get<app::AdvanceCommand>(only("advance 1.25 seconds").body);
    EXPECT_TRUE(advanceSeconds.inSeconds);
    // Exact equality is fine here, as 1.25 has an exact binary form. So do the other fractions in
    // this test, such as 4.5, -12.5, 0.5 and 2.5. A value like 0.1 would need care over float
    // against double.
    EXPECT_EQ(advanceSeconds.seconds, 1.25);

    // A state is named in the script but kept as a number in the condition, so Lost must come out
    // as 1. The same field carries the count for "wait hits 12".
    auto wait = std::get<app::WaitCommand>(only("wait state Lost timeout 4.5").body);
    EXPECT_EQ(wait.condition.kind, app::Condition::Kind::State);
    EXPECT_EQ(wait.condition.number, 1);
    EXPECT_EQ(wait.timeoutSeconds, 4.5);
    auto showing = std::get<app::WaitCommand>(only("wait showing \"Main Camera\"").body);
    EXPECT_EQ(showing.condition.kind, app::Condition::Kind::Showing);
    // The double quotes let a name hold a space and are not part of the stored name.
    EXPECT_EQ(showing.condition.name, "Main Camera");
    EXPECT_EQ(showing.timeoutSeconds, 30.0) << "the default timeout";
    EXPECT_EQ(std::get<app::WaitCommand>(only("wait hits 12").body).condition.number, 12);
    EXPECT_EQ(std::get<app::WaitCommand>(only("wait focus timeout 3").body).condition.kind,
              app::Condition::Kind::Focus);
    EXPECT_EQ(std::get<app::WaitCommand>(only("wait scene 1").body).condition.kind,
              app::Condition::Kind::Scene);

    auto press = std::get<app::PointerCommand>(only("press 270 -12.5").body);
    EXPECT_EQ(press.action, app::PointerCommand::Action::Press);
    EXPECT_EQ(press.x, 270.0f);
    EXPECT_EQ(press.y, -12.5f);
    // A release with no coordinates is told apart by atCurrent, so x and y matter only when it is
    // false.
    EXPECT_TRUE(std::get<app::PointerCommand>(only("release").body).atCurrent);
    EXPECT_FALSE(std::get<app::PointerCommand>(only("release 1 2").body).atCurrent);

    EXPECT_EQ(std::get<app::ClickCommand>(only("click RestartButton").body).name, "RestartButton");
    EXPECT_FALSE(std::get<app::FocusCommand>(only("focus lose").body).hasFocus);
    EXPECT_TRUE(std::get<app::PauseCommand>(only("pause").body).paused);
    EXPECT_FALSE(std::get<app::PauseCommand>(only("resume").body).paused);
    auto fill = std::get<app::AdFillCommand>(only("ads fill second video off").body);
    EXPECT_EQ(fill.network, app::AdNetworkChoice::Second);
    EXPECT_EQ(fill.format, app::AdFormatChoice::RewardedVideo);
    EXPECT_FALSE(fill.fills);
    EXPECT_EQ(std::get<app::VideoOutcomeCommand>(only("ads video skipped").body).outcome,
              app::VideoOutcomeChoice::Skipped);
    EXPECT_EQ(std::get<app::AdTimingCommand>(only("ads load-delay 0.5").body).seconds, 0.5);
    EXPECT_FALSE(std::get<app::SignInCommand>(only("signin fails").body).succeeds);
    // Every unit is reduced to minutes while parsing: 2 days become 2880 and 3 hours become 180.
    EXPECT_EQ(std::get<app::ClockCommand>(only("clock forward 2 days").body).minutes, 2 * 24 * 60);
    EXPECT_EQ(std::get<app::ClockCommand>(only("clock forward 3 hours").body).minutes, 180);
    auto bot = std::get<app::BotCommand>(only("bot on error 2.5").body);
    EXPECT_TRUE(bot.on);
    EXPECT_EQ(bot.sidewaysError, 2.5f);
    EXPECT_FALSE(std::get<app::BotCommand>(only("bot off").body).on);
    EXPECT_EQ(std::get<app::DumpCommand>(only("dump after-fall").body).label, "after-fall");
    EXPECT_TRUE(std::holds_alternative<app::QuitCommand>(only("quit").body));
    auto tap = std::get<app::TapCommand>(only("tap CalibrationTapPad at-click-offset -12.5").body);
    EXPECT_EQ(tap.name, "CalibrationTapPad");
    EXPECT_EQ(tap.offsetMs, -12.5);
    EXPECT_EQ(std::get<app::SongCommand>(only("song \"Neon Steps\"").body).name, "Neon Steps");
}

TEST(ScriptParse, CommentsBlankLinesAndLineNumbers) {
    std::string error;
    const Script s = parseScript(
        "# a comment\n\n   \t\nadvance 1 frame   # trailing comment\r\n  dump\nquit", &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].line, 4);
    EXPECT_EQ(s.commands[1].line, 5);
    EXPECT_EQ(s.commands[2].line, 6) << "a last line without a newline still counts";
    // An empty script is valid: it has no commands and is not an error.
    EXPECT_TRUE(parseScript("", &error).commands.empty());
    EXPECT_EQ(error, "");
}

struct BadLine {
    const char* script;
    const char* message;  // what the error must say, after "script line N: "
    int line;
};

class ScriptParseRejects : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptParseRejects, WithTheLineAndAClearMessage) {
    const BadLine& c = GetParam();
    std::string error;
    const Script s = parseScript(c.script, &error);
    // Parsing is all or nothing: in "dump\njump 3" the valid dump is dropped along with the bad
    // line.
    EXPECT_TRUE(s.commands.empty()) << "nothing of a bad script runs";
    const std::string prefix = "script line " + std::to_string(c.line) + ": ";
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// Several rows sit on an edge: the twenty-digit frame count is too big for 64 bits, nan and inf
// are spellings that strtod would accept as numbers, and 1001 is one past the tap limit. The last
// row expects control bytes to be shown as readable escapes, so its message holds literal
// backslashes.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptParseRejects,
    ::testing::Values(
        BadLine{"dump\njump 3", "unknown command \"jump\"", 2},
        BadLine{"advance 10", "the form is: advance N frames", 1},
        BadLine{"advance -1 frames", "whole number of frames", 1},
        BadLine{"advance 1.5 frames", "whole number of frames", 1},
        BadLine{"advance 99999999999999999999 frames", "whole number of frames", 1},
        BadLine{"advance nan seconds", "not \"nan\"", 1},
        BadLine{"advance inf seconds", "not \"inf\"", 1},
        BadLine{"advance 2 hours", "frames or seconds, not \"hours\"", 1},
        BadLine{"wait state Paused", "Menu, Lost or Gameplay", 1},
        BadLine{"wait scene", "the form is: wait scene N", 1},
        BadLine{"wait scene 1 timeout soon", "timeout needs seconds", 1},
        BadLine{"wait forever now", "scene, state, showing, hidden, hits or focus", 1},
        BadLine{"press 10", "press X Y", 1}, BadLine{"move a b", "two numbers", 1},
        BadLine{"click", "too few words", 1}, BadLine{"click Two Words", "too many words", 1},
        BadLine{"click \"Unclosed", "no closing quote", 1},
        BadLine{"click \"A\"B", "followed by a space", 1},
        BadLine{"focus maybe", "lose or gain", 1},
        BadLine{"ads fill third video on", "first or second", 1},
        BadLine{"ads fill first popup on", "banner, interstitial or video", 1},
        BadLine{"ads fill first video yes", "on or off", 1},
        BadLine{"ads video watched", "finished, skipped or failed", 1},
        BadLine{"signin maybe", "succeeds or fails", 1},
        BadLine{"clock back 1 days", "clock forward N", 1},
        BadLine{"clock forward -1 days", "whole number", 1},
        BadLine{"clock forward 1 weeks", "days, hours or minutes", 1},
        BadLine{"bot sideways", "bot on | bot on error X | bot off", 1},
        BadLine{"bot on error far", "world units", 1}, BadLine{"dump a b", "at most one label", 1},
        BadLine{"quit now", "too many words", 1}, BadLine{"pause 5", "too many words", 1},
        BadLine{"tap Pad", "tap NAME at-click-offset MS", 1},
        BadLine{"tap Pad at-beat 40", "tap NAME at-click-offset MS", 1},
        BadLine{"tap Pad at-click-offset 1001", "milliseconds from -1000 to 1000", 1},
        BadLine{"tap Pad at-click-offset soon", "not \"soon\"", 1},
        BadLine{"song", "song NAME (in double quotes", 1},
        BadLine{"song Neon Steps", "too many words", 1}, BadLine{"jump\x01\x7f", "\\x01\\x7f", 1}));

}  // namespace

namespace {

// Lines stitched from the script's own words, numbers and stray bytes: every one either parses
// or is refused with its line number; none crashes the parser (ASan watches).
TEST(ScriptParse, ArbitraryTextIsParsedOrRefusedWithALineNumber) {
    // Besides whole words, the list has a lone quote, a comment sign, a NUL, a byte that is not
    // valid UTF-8, and numbers that are huge or not finite.
    const char* words[] = {"advance", "wait",
                           "press",   "release",
                           "click",   "ads",
                           "fill",    "video",
                           "bot",     "on",
                           "error",   "dump",
                           "quit",    "clock",
                           "forward", "days",
                           "frames",  "seconds",
                           "scene",   "timeout",
                           "\"",      "#",
                           "-1",      "1e308",
                           "0.5",     "nan",
                           "\t",      "\r",
                           "\n",      "\xff",
                           "\x00",    "state",
                           "Lost",    "hits",
                           "focus",   "pause",
                           "first",   "banner",
                           "off",     "99999999999999999999",
                           "tap",     "at-click-offset"};
    // The fixed seed makes each run build the same texts, so a failing round can be repeated.
    std::uint32_t x = 12345;
    // A linear congruential generator that relies on unsigned wraparound modulo 2^32. The low bits
    // of such a generator repeat quickly (the lowest simply alternates), so the shift drops eight
    // of them before callers take a remainder.
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // From 0 to 11 words, so the empty text is tried too.
        const int n = static_cast<int>(next() % 12);
        for (int i = 0; i < n; ++i) {
            const char* w = words[next() % std::size(words)];
            // The NUL word measures as length 0, so its one byte is appended explicitly. Otherwise
            // it would add nothing and the parser would not meet an embedded NUL.
            text.append(w, w[0] == '\0' ? 1 : std::char_traits<char>::length(w));
            // About one separator in three is a newline, which gives scripts of several lines with
            // mostly short, broken commands.
            text += next() % 3 == 0 ? "\n" : " ";
        }
        // Starts non-empty so that success must clear it: if the parser left it alone, "unset"
        // would land in the refusal branch and fail the prefix check.
        std::string error = "unset";
        const Script s = parseScript(text, &error);
        if (error.empty()) {
            for (const Command& c : s.commands)
                EXPECT_GE(c.line, 1);
        } else {
            // The same contract as for the hand-written bad lines, but only the start of the
            // message is checked, since the line at fault isn't known here.
            EXPECT_TRUE(s.commands.empty());
            EXPECT_EQ(error.rfind("script line ", 0), 0u) << error;
        }
    }
}

}  // namespace
