// The window program refuses clearly what it cannot do, before any frame: no display, no font,
// bad options and scripts. Each case runs the real program.

#include <gtest/gtest.h>

#include <ostream>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace desktoptest {
namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

Outcome runVelmora(const std::string& environment, const std::string& args) {
    // SDL and Mesa keep a few allocations to the end: the leak check is not about them here.
    const std::string cmd =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
        "ASAN_OPTIONS=detect_leaks=0 " +
        environment + " " + VELMORA_BINARY + " " + args + " 2>&1";
    Outcome o;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return o;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        o.output += buffer;
    const int raw = pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}

// Every test process of the suite builds the case table, and ctest runs many at once: a file a
// case needs is written by the test that runs it, under a name of its own process.
std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path =
        ::testing::TempDir() + std::to_string(static_cast<long>(getpid())) + "-" + name;
    std::ofstream(path) << text;
    return path;
}

struct StartCase {
    const char* what;
    std::string environment;
    std::string args;
    int status;
    std::vector<std::string> says;
    std::string script;  // when set: written to a file whose path ends the arguments
};

// Names the case in test listings.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << '"' << c.what << '"';
}

class WindowStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(WindowStart, RefusesWithAClearMessage) {
    const StartCase& c = GetParam();
    const std::string script = c.script.empty() ? std::string() : writeFile("bad.vms", c.script);
    const Outcome o = runVelmora(c.environment, c.args + script);
    if (!script.empty()) std::remove(script.c_str());
    EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.output;
    for (const std::string& s : c.says)
        EXPECT_NE(o.output.find(s), std::string::npos) << c.what << ": no \"" << s << "\" in\n"
                                                       << o.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowStart,
    ::testing::Values(
        StartCase{"no display",
                  "",
                  "--data-dir " + ::testing::TempDir() + "nodisplay",
                  1,
                  {"no display", "velmora --headless", "xvfb-run -a velmora"},
                  {}},
        StartCase{"no font",
                  "VELMORA_FONT_DIR=/nonexistent/fonts",
                  "",
                  1,
                  {"DejaVu Sans", "fonts-dejavu-core"},
                  {}},
        StartCase{"a screenshot without seconds",
                  "",
                  "--screenshot-after soon shot.png",
                  2,
                  {"--screenshot-after needs seconds"},
                  {}},
        StartCase{"a size out of range", "", "--size 50x50", 2, {"--size needs"}, {}},
        StartCase{"an unknown option", "", "--bogus", 2, {"unknown option --bogus", "usage"}, {}},
        StartCase{"a missing script",
                  "",
                  "--script /nonexistent/play.vms",
                  2,
                  {"cannot read the script /nonexistent/play.vms"},
                  {}},
        StartCase{"a script that does not parse",
                  "",
                  "--script ",
                  2,
                  {"script line 2"},
                  "advance 10 frames\nfly away\n"}));

TEST(VersionTest, BothFrontEndsPrintTheProjectVersionAndExitZero) {
    const std::string want = std::string("velmora ") + VELMORA_VERSION + "\n";
    ASSERT_NE(std::string(VELMORA_VERSION), "unknown");
    // The window's front end answers before it looks for a display; options before it still
    // parse (a bad one is refused first).
    for (const char* args : {"--version", "--headless --version", "--fullscreen --version",
                             "--headless --demo --version"}) {
        const Outcome o = runVelmora("", args);
        EXPECT_EQ(o.status, 0) << args << "\n" << o.output;
        EXPECT_EQ(o.output, want) << args;
    }
}

}  // namespace
}  // namespace desktoptest
