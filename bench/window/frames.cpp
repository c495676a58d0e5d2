// The window's frames drawn at a fixed step of 1/60 s, so the same frames come out on every run:
// the loading screen, the menu and a bot run. Saves some of them as PNGs (to compare the look
// before and after a change to the renderer, pixel by pixel) and times the drawing of each,
// beside an empty frame (clear and swap only) in the same window and context. Run under a
// display, e.g. xvfb-run -a -s "-screen 0 540x960x24" with LIBGL_ALWAYS_SOFTWARE=1.
//
//   velmora_window_frames [--size WIDTHxHEIGHT] OUTDIR [REFERENCE_DIR]
//
// The window is 540x960 unless --size says otherwise (the display must be as large).
// With a reference folder (an earlier OUTDIR), each shot is compared with the one of the same
// name there: the pixels that differ and the largest difference of a channel.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include <SDL.h>
#include <epoxy/gl.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "desktop/FrameRenderer.h"
#include "desktop/ScreenMapping.h"
#include "desktop/Screenshot.h"
#include "desktop/Window.h"
#include "platform/engine/Engine.h"
#include "scenes/GameScenes.h"

namespace {

double seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// The CPU time of the whole process, all its threads (llvmpipe draws on a thread per core): a
// figure the machine's other load moves far less than the wall time.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The CPU time of this thread alone: the game, and Mesa's vertex work and binning, which come
// before llvmpipe's rasteriser threads can start on a frame.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Pixels that differ between two PNGs of one size, and the largest channel difference; -1 when
// either cannot be read or the sizes differ.
long differingPixels(const std::string& a, const std::string& b, int* largest) {
    int wa = 0, ha = 0, wb = 0, hb = 0, n = 0;
    stbi_uc* pa = stbi_load(a.c_str(), &wa, &ha, &n, 4);
    stbi_uc* pb = stbi_load(b.c_str(), &wb, &hb, &n, 4);
    long differ = -1;
    *largest = 0;
    if (pa && pb && wa == wb && ha == hb) {
        differ = 0;
        for (long i = 0; i < static_cast<long>(wa) * ha; ++i) {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(pa[i * 4 + c] - pb[i * 4 + c]));
            if (d > 0) ++differ;
            *largest = std::max(*largest, d);
        }
    }
    stbi_image_free(pa);
    stbi_image_free(pb);
    return differ;
}

struct Shot {
    const char* name;
    int runFrame;  // frames into the run (0: the menu, before the run)
};

}  // namespace

int main(int argc, char** argv) {
    desktop::WindowSettings settings;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--size" && i + 1 < argc) {
            char end = 0;
            if (std::sscanf(argv[++i], "%dx%d%c", &settings.width, &settings.height, &end) != 2 ||
                settings.width <= 0 || settings.height <= 0) {
                std::fprintf(stderr, "--size wants WIDTHxHEIGHT, e.g. 1080x1920, not %s\n",
                             argv[i]);
                return 2;
            }
        } else {
            folders.push_back(a);
        }
    }
    if (folders.empty() || folders.size() > 2) {
        std::fprintf(stderr,
                     "usage: velmora_window_frames [--size WIDTHxHEIGHT] OUTDIR [REFERENCE_DIR]\n");
        return 2;
    }
    const std::string out = folders[0];
    const std::string reference = folders.size() > 1 ? folders[1] : "";
    std::string error;
    std::unique_ptr<desktop::Window> window = desktop::Window::open(settings, &error);
    if (!window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    desktop::ScreenMapping mapping;
    window->windowSize(&mapping.windowWidth, &mapping.windowHeight);
    window->pixelSize(&mapping.pixelWidth, &mapping.pixelHeight);

    // The empty frame first, the reference for the rest.
    std::vector<double> empty;
    double emptyCpu = 0.0;
    for (int i = 0; i < 600; ++i) {
        const double t = seconds();
        const double c = cpuSeconds();
        glViewport(0, 0, mapping.pixelWidth, mapping.pixelHeight);
        glClearColor(0.05f, 0.05f, 0.10f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window->swap();
        if (i >= 100) {
            empty.push_back(seconds() - t);
            emptyCpu += cpuSeconds() - c;
        }
    }

    desktop::FrameRenderer painter;
    if (!painter.init(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    engine::EngineOptions eo;
    eo.echoLog = false;
    engine::Engine e(eo);
    e.screen().width = mapping.gameWidth();
    e.screen().height = mapping.gameHeight();
    scenes::registerGameScenes(e);
    e.scenes().loadNow(scenes::kStartSceneIndex);
    const char* kScript =
        "wait scene 1 timeout 30\nadvance 10 frames\nclick ButtonCloseWindow\nadvance 30 frames\n"
        "click PlaySongButton\nadvance 10 frames\nclick FirstRunTutorialClose\n"
        "click ModeCardClose0\nbot on\nadvance 100000 frames\n";
    app::Script script = app::parseScript(kScript, &error);
    app::ScriptRunner runner(std::move(script), app::ScriptRunner::Options{});

    const Shot shots[] = {{"loading", -2},   {"menu", -1},       {"run_0120", 120},
                          {"run_0600", 600}, {"run_1500", 1500}, {"run_2400", 2400}};
    constexpr int kRunFrames = 2400;
    std::vector<double> drawRun, frameRun, drawMenu, submitRun, rasterRun, swapRun, submitCpuRun;
    double runTriangles = 0.0, runDraws = 0.0, runMainCpu = 0.0;
    double shapeTriangles[5] = {}, shapes[5] = {};
    double runCpu = 0.0;
    int inRun = 0;
    int menuFrames = 0;
    int loadingFrames = 0;
    long differing = 0;
    bool unreadable = false;
    for (int frame = 0; frame < 20000 && inRun < kRunFrames; ++frame) {
        if (!runner.beforeFrame(e)) {
            std::fprintf(stderr, "the script stopped: %s\n", runner.error().c_str());
            return 1;
        }
        e.step(1.0f / 60.0f);
        const bool inMenu = e.scenes().activeScene() == scenes::kGameSceneIndex &&
                            e.find("PlaySongButton") != nullptr;
        if (e.scenes().activeScene() != scenes::kGameSceneIndex) ++loadingFrames;
        if (inMenu) ++menuFrames;
        if (runner.framesStepped() > 0 && e.scenes().activeScene() == scenes::kGameSceneIndex &&
            !inMenu)
            ++inRun;
        const double t0 = seconds();
        const double c0 = cpuSeconds();
        const double m0 = threadCpuSeconds();
        painter.draw(e, mapping, nullptr, false);
        const double ts = seconds();
        const double ms = threadCpuSeconds();
        glFinish();
        const double t1 = seconds();
        int at = 0;
        if (loadingFrames == 120 && inRun == 0 && !inMenu) at = -2;
        if (menuFrames == 20 && inRun == 0 && inMenu) at = -1;
        if (inRun > 0) at = inRun;
        for (const Shot& s : shots) {
            if (s.runFrame != at || at == 0) continue;
            const std::string file = out + "/" + s.name + ".png";
            if (!desktop::saveScreenshot(file, mapping.pixelWidth, mapping.pixelHeight, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            if (!reference.empty()) {
                int largest = 0;
                const long d = differingPixels(file, reference + "/" + s.name + ".png", &largest);
                std::printf("%-10s %ld pixels differ from the reference (largest %d)\n", s.name, d,
                            largest);
                if (d < 0)
                    unreadable = true;
                else
                    differing += d;
            }
        }
        window->swap();
        const double t2 = seconds();
        const double c2 = cpuSeconds();
        const double m2 = threadCpuSeconds();
        if (inMenu) drawMenu.push_back(t1 - t0);
        if (inRun > 60) {
            drawRun.push_back(t1 - t0);
            frameRun.push_back(t2 - t0);
            submitRun.push_back(ts - t0);
            submitCpuRun.push_back(ms - m0);
            rasterRun.push_back(t1 - ts);
            swapRun.push_back(t2 - t1);
            runCpu += c2 - c0;
            runMainCpu += m2 - m0;
            runTriangles += static_cast<double>(painter.scene().stats().triangles);
            runDraws += painter.scene().stats().drawCalls;
            for (int k = 0; k < 5; ++k) {
                shapeTriangles[k] += static_cast<double>(painter.scene().stats().shapeTriangles[k]);
                shapes[k] += painter.scene().stats().shapes[k];
            }
        }
    }
    if (inRun < kRunFrames) {
        std::fprintf(stderr, "the run did not last %d frames\n", kRunFrames);
        return 1;
    }
    const double emptyMs = 1000.0 * median(empty);
    const double frameMs = 1000.0 * median(frameRun);
    std::printf("empty frame (clear and swap): %.3f ms (%.0f a second), CPU %.3f ms\n", emptyMs,
                1000.0 / emptyMs, 1000.0 * emptyCpu / 500.0);
    std::printf("menu: drawing %.3f ms\n", 1000.0 * median(drawMenu));
    std::printf(
        "run: drawing %.3f ms, with the swap %.3f ms (%.0f a second), %.2f of the empty "
        "frame's rate; CPU %.3f ms a frame (%.3f ms of it on the main thread)\n",
        1000.0 * median(drawRun), frameMs, 1000.0 / frameMs, emptyMs / frameMs,
        1000.0 * runCpu / static_cast<double>(frameRun.size()),
        1000.0 * runMainCpu / static_cast<double>(frameRun.size()));
    std::printf(
        "run: one frame's path: the main thread's submission %.3f ms (its CPU %.3f ms), "
        "rasterising to glFinish %.3f ms, the swap %.3f ms\n",
        1000.0 * median(submitRun), 1000.0 * median(submitCpuRun), 1000.0 * median(rasterRun),
        1000.0 * median(swapRun));
    std::printf("run: the scene's triangles %.0f, draw calls %.1f a frame\n",
                runTriangles / static_cast<double>(frameRun.size()),
                runDraws / static_cast<double>(frameRun.size()));
    for (int k = 0; k < 5; ++k)
        std::printf("run: %-8s %5.1f a frame, %6.0f triangles\n",
                    std::string(engine::shapeName(static_cast<engine::PrimitiveShape>(k))).c_str(),
                    shapes[k] / static_cast<double>(frameRun.size()),
                    shapeTriangles[k] / static_cast<double>(frameRun.size()));
    return unreadable || differing > 0 ? 3 : 0;
}
