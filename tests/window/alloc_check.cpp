// Counts the heap allocations of the window's frames during a bot run, after a warm-up: the
// engine's step and the drawing, as the window makes each frame. Any frame that allocates is
// reported with its number and fails the check. Then the renderer goes, and every GL object it
// made must have gone with it. Run under a display: tests/window/smoke.sh runs it under Xvfb.
//
//   velmora_window_alloc_check

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include <epoxy/gl.h>

#include "GameInWindow.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"

namespace {
std::atomic<long> allocations{0};

// The GL objects still alive in the window's context, each reported. Mesa hands out names of
// each kind from 1 upward, so the first thousand cover everything a renderer makes.
int glObjectsLeft() {
    int left = 0;
    for (GLuint n = 1; n <= 1024; ++n) {
        const struct {
            const char* kind;
            GLboolean alive;
        } kinds[] = {{"buffer", glIsBuffer(n)},
                     {"vertex array", glIsVertexArray(n)},
                     {"texture", glIsTexture(n)},
                     {"program", glIsProgram(n)},
                     {"shader", glIsShader(n)}};
        for (const auto& k : kinds)
            if (k.alive) {
                std::fprintf(stderr, "a %s (GL name %u) outlived the renderer\n", k.kind, n);
                ++left;
            }
    }
    return left;
}
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

int main() {
    windowcheck::GameInWindow game;
    if (!windowcheck::openGameInWindow(game)) return 1;
    desktop::FrameRenderer& painter = *game.painter;
    const desktop::ScreenMapping& mapping = game.mapping;
    engine::Engine& e = *game.engine;
    std::string error;
    const char* kScript =
        "wait scene 1 timeout 30\nadvance 10 frames\nclick ButtonCloseWindow\nadvance 30 frames\n"
        "click PlaySongButton\nadvance 10 frames\nbot on\nwait hits 8 timeout 60\n"
        "advance 100000 frames\n";
    app::Script script = app::parseScript(kScript, &error);
    app::ScriptRunner runner(std::move(script), app::ScriptRunner::Options{});

    constexpr int kWarmFrames = 900;  // into the run: every glyph, buffer and shader variant made
    constexpr int kCountedFrames = 900;
    int inRun = 0;
    long counted = 0;
    int framesThatAllocated = 0;
    for (int frame = 0; frame < 20000 && inRun < kWarmFrames + kCountedFrames; ++frame) {
        if (!runner.beforeFrame(e)) {
            std::fprintf(stderr, "the script stopped: %s\n", runner.error().c_str());
            return 1;
        }
        const long before = allocations.load();
        e.step(1.0f / 60.0f);
        const long stepped = allocations.load();
        if (runner.framesStepped() > 0 && e.find("PlaySongButton") == nullptr) ++inRun;
        painter.draw(e, mapping, nullptr, false);
        game.window->swap();
        const long made = allocations.load() - before;
        if (inRun > kWarmFrames && made > 0) {
            counted += made;
            std::fprintf(
                stderr,
                "frame %d of the run allocated %ld times: %ld in its step, %ld drawing it\n", inRun,
                made, stepped - before, allocations.load() - stepped);
            ++framesThatAllocated;
        }
    }
    if (inRun < kWarmFrames + kCountedFrames) {
        std::fprintf(stderr, "the run did not last %d frames\n", kWarmFrames + kCountedFrames);
        return 1;
    }
    std::printf(
        "stepping and drawing %d frames of a bot run: %ld allocations; %d frames allocated\n",
        kCountedFrames, counted, framesThatAllocated);
    game.painter.reset();
    const int left = glObjectsLeft();
    std::printf("GL objects left once the renderer is gone: %d\n", left);
    return framesThatAllocated == 0 && left == 0 ? 0 : 1;
}
