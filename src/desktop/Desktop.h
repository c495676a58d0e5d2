#pragma once
// The desktop front end: a window that runs the same scenes as the headless runner, drawn with
// OpenGL 3.3, with sound from an audio device and the mouse or a finger as the pointer.

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

struct WindowAvSync;

struct DesktopOptions {
    std::string dataDir;             // empty: the XDG data directory
    std::vector<std::string> music;  // --music folders, beside the data directory's "Music"
    std::string script;              // an automation script to run in the window, if any
    double screenshotAfter = -1.0;   // seconds of game time; negative: no screenshot
    std::string screenshotFile;
    bool autoplay = false;    // the bot steers every run (and the menu's play is pressed for it)
    double quitAfter = -1.0;  // seconds of game time; negative: run until closed
    std::uint64_t seed = 1;
    int width = 540;  // window size in screen points
    int height = 960;
    bool fullscreen = false;
    std::string fpsReport;  // write one line per second of rendered frames per second here
    bool uncapped = false;  // no frame pacing: render as fast as the GPU goes (benchmarks)
    // Only clear and swap, uncapped, in the same window and context: the reference a frame of the
    // game is measured against (bench/window_fps.sh). Lasts --quit-after seconds of wall time.
    bool emptyFrame = false;
    bool testBuild = false;  // the scenes of a test build (GameManager's isTestApp)
    // Measuring the music against the hops (velmora_avsync --window): its scene instead of the
    // menu, recorded into it. Not owned.
    WindowAvSync* avsync = nullptr;
};

// Opens the window and plays until it is closed (or the screenshot is taken). The exit status:
// 0 done, 1 a part the game needs is missing (display, OpenGL 3.3, font), 2 bad input.
int run(const DesktopOptions& options);

// The window's command line (everything but --headless): parses it and runs.
int runFromCommandLine(int argc, char** argv);

}  // namespace desktop
