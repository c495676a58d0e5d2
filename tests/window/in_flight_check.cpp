// The window keeps a frame in flight when nothing paces it: the frame is sent (`Window::send`),
// and while llvmpipe rasterises it the game steps and the next frame is prepared
// (DesktopRun.cpp); `Window::waitSent` then waits for it by asking, before the swap.
// This checks that the preparing leaves the frame in flight alone: through the loading screen,
// the menu, the shop with its character stage (a scene view inside the interface) and a bot
// run, each frame is drawn at once, then sent again and read back only after the game has
// stepped and the next frame has been prepared; the two pictures must be the same to the pixel.
// Run under a display: ctest runs it under Xvfb (the test window_frame_in_flight).
//
//   velmora_window_in_flight_check

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "GameInWindow.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "platform/engine/UiTree.h"

namespace {

void readPixels(int width, int height, std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
}

long differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    long n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n;
}

}  // namespace

int main() {
    windowcheck::GameInWindow game;
    if (!windowcheck::openGameInWindow(game)) return 1;
    desktop::FrameRenderer& painter = *game.painter;
    const desktop::ScreenMapping& mapping = game.mapping;
    engine::Engine& e = *game.engine;
    const int width = mapping.pixelWidth;
    const int height = mapping.pixelHeight;
    std::string error;
    const char* kScript =
        "wait scene 1 timeout 30\nadvance 10 frames\nclick ButtonCloseWindow\nadvance 30 frames\n"
        "click ShopButton\nadvance 90 frames\nclick ShopBackButton\nadvance 30 frames\n"
        "click PlaySongButton\nadvance 10 frames\nclick FirstRunTutorialClose\n"
        "click ModeCardClose0\nbot on\nadvance 600 frames\n";
    app::Script script = app::parseScript(kScript, &error);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    app::ScriptRunner runner(std::move(script), app::ScriptRunner::Options{});

    std::vector<std::uint8_t> atOnce, inFlight;
    int frames = 0, framesWithViews = 0, framesDiffering = 0, waitsGivenUp = 0;
    bool stepped = false;
    while (true) {
        if (!stepped) {
            if (!runner.beforeFrame(e)) break;
            e.step(1.0f / 60.0f);
        }
        // Drawn at once, as a paced frame is.
        painter.draw(e, mapping, nullptr, false);
        readPixels(width, height, atOnce);
        // The same frame in flight: sent, then the game steps and the next frame is prepared
        // before it is read.
        painter.prepare(e, mapping, nullptr, false);
        painter.submit(e);
        game.window->send();
        bool views = false;
        for (const engine::UiItem& item : painter.tree().items())
            views = views || item.view != nullptr;
        stepped = runner.beforeFrame(e);
        if (stepped) {
            e.step(1.0f / 60.0f);
            painter.prepare(e, mapping, nullptr, false);
        }
        // The window's own wait before the swap: it must end with the frame drawn, not give up.
        if (!game.window->waitSent()) ++waitsGivenUp;
        readPixels(width, height, inFlight);
        game.window->swap();
        ++frames;
        if (views) ++framesWithViews;
        if (const long d = differing(atOnce, inFlight); d > 0) {
            if (framesDiffering < 5)
                std::fprintf(stderr, "frame %d: %ld pixels differ once the next was prepared\n",
                             frames, d);
            ++framesDiffering;
        }
        if (!stepped) break;
    }
    if (runner.failed()) {
        std::fprintf(stderr, "the script stopped: %s\n", runner.error().c_str());
        return 1;
    }
    std::printf("%d frames (%d with a scene view), %d differ in flight, %d waits gave up\n", frames,
                framesWithViews, framesDiffering, waitsGivenUp);
    return framesDiffering == 0 && waitsGivenUp == 0 && frames > 900 && framesWithViews > 0 ? 0 : 1;
}
