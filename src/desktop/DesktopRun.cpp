#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <SDL.h>
#include <epoxy/gl.h>

#include "app/ExitStatus.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/ServiceSetup.h"
#include "audio/SongLibrary.h"
#include "desktop/AudioDevice.h"
#include "desktop/Autopilot.h"
#include "desktop/AvSync.h"
#include "desktop/Desktop.h"
#include "desktop/FontAtlas.h"
#include "desktop/FramePacer.h"
#include "desktop/FrameRenderer.h"
#include "desktop/InputRouter.h"
#include "desktop/KeyboardControl.h"
#include "desktop/ScreenMapping.h"
#include "desktop/Screenshot.h"
#include "desktop/Window.h"
#include "platform/engine/DataDirectory.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SqliteStore.h"
#include "platform/engine/TouchRouter.h"
#include "platform/services/AppLifetime.h"
#include "platform/services/ServiceCovers.h"
#include "platform/services/ServiceSimulation.h"
#include "run/GameManager.h"
#include "scenes/GameScenes.h"

namespace desktop {

namespace {

double seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Closing the window or the menu's quit button both end the loop.
class WindowLifetime : public services::AppLifetime {
  public:
    void requestQuit() override { quit = true; }
    bool quitRequested() const override { return quit; }
    bool quit = false;
};

struct Session {
    std::unique_ptr<Window> window;
    FrameRenderer painter;
    InputRouter input;
    KeyboardControl keys;
    ScreenMapping mapping;
    FramePacer pacer;
    bool paused = false;  // by Esc or by minimising
    bool cursorHidden = false;
};

void updateMapping(Session& s, engine::Engine& e) {
    s.window->windowSize(&s.mapping.windowWidth, &s.mapping.windowHeight);
    s.window->pixelSize(&s.mapping.pixelWidth, &s.mapping.pixelHeight);
    e.screen().width = s.mapping.gameWidth();
    e.screen().height = s.mapping.gameHeight();
}

void setPaused(Session& s, engine::Engine& e, bool paused) {
    if (s.paused == paused) return;
    s.paused = paused;
    if (paused) s.keys.releaseAll(e);
    // What a phone does when the game goes to the background and comes back.
    if (paused) {
        e.setPaused(true);
        e.setFocus(false);
    } else {
        e.setFocus(true);
        e.setPaused(false);
    }
}

void handleKey(Session& s, engine::Engine& e, const SDL_KeyboardEvent& key) {
    const KeyAction action = keyAction(key.keysym.sym, (key.keysym.mod & KMOD_SHIFT) != 0);
    if (key.type == SDL_KEYUP) {
        s.keys.keyUp(action, e);
        return;
    }
    if (key.repeat) return;
    if (key.keysym.sym == SDLK_F11) s.window->toggleFullscreen();
    if (action == KeyAction::Back) {
        // Back out of the open panel or card; with none, pause (or resume) as before.
        if (s.paused || s.input.held() || !s.keys.back(e)) setPaused(s, e, !s.paused);
        return;
    }
    if (s.paused) return;
    const bool steer = action == KeyAction::SteerLeft || action == KeyAction::SteerRight;
    // The mouse or a finger holds the pointer: no second touch of the keyboard's cuts in.
    if ((steer || action == KeyAction::Press) && s.input.held()) return;
    s.keys.keyDown(action, e);
}

// The cursor is in the way of a run (nothing to point at); everywhere else it is the mouse's.
void showCursorFor(Session& s, engine::Engine& e) {
    const game::GameManager* gm = game::GameManager::Instance();
    const bool hide = !s.paused && e.scenes().activeScene() == scenes::kGameSceneIndex && gm &&
                      gm->CurrentGameState() == game::GameState::Gameplay;
    if (hide == s.cursorHidden) return;
    s.cursorHidden = hide;
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
}

// False when the window was closed.
bool pollEvents(Session& s, engine::Engine& e) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) return false;
        if (ev.type == SDL_WINDOWEVENT) {
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    s.keys.releaseAll(e);  // the keys let go elsewhere are never heard here
                    if (!s.paused) e.setFocus(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    // A full-screen ad holds the app's focus until it closes, window or not.
                    if (!s.paused && !services::adSimulation().fullScreen().showing)
                        e.setFocus(true);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    setPaused(s, e, true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    setPaused(s, e, false);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    updateMapping(s, e);
                    break;
                default:
                    break;
            }
            continue;
        }
        if (ev.type == SDL_DROPFILE || ev.type == SDL_DROPTEXT) {
            // A song file dropped onto the window joins the picker; SDL hands over the text.
            if (ev.drop.file) {
                if (ev.type == SDL_DROPFILE)
                    game::SongLibrary::addDroppedFile(std::filesystem::path(ev.drop.file), e.log());
                SDL_free(ev.drop.file);
            }
            continue;
        }
        if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) {
            handleKey(s, e, ev.key);
            continue;
        }
        if (s.paused) continue;
        // The mouse or a finger going down takes the pointer from the keyboard's drag.
        if ((ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_FINGERDOWN) && s.keys.steering())
            s.keys.releaseAll(e);
        // What covers the game takes the presses (a drag begun before still ends in the game);
        // the overlay's close button closes it.
        s.input.handle(ev, s.mapping, e, &s.painter.overlays());
    }
    return true;
}

// The script of --script, read and checked whole before the window opens.
bool loadScript(const std::string& file, app::Script* script, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "velmora: cannot read the script " + file;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    *script = app::parseScript(text, &why);
    if (!why.empty()) {
        *error = "velmora: " + why;
        return false;
    }
    return true;
}

// Frames per second, then the mean milliseconds of a frame's step and of its drawing.
// Frames a second, the mean step and drawing of a frame, and the longest step of the second: a
// frame that waited on something (a decode, a file) shows there, not in the mean.
void writeFpsLine(std::FILE* out, int frames, double span, double step, double draw,
                  double longestStep) {
    std::fprintf(out, "%.1f %.3f %.3f %.3f\n", frames / span, 1000.0 * step / frames,
                 1000.0 * draw / frames, 1000.0 * longestStep);
    std::fflush(out);
}

// The cheapest frame the window can show: what the driver, the display and the swap cost alone.
int runEmptyFrames(const DesktopOptions& o, Window& window) {
    std::FILE* fpsOut = o.fpsReport.empty() ? nullptr : std::fopen(o.fpsReport.c_str(), "w");
    const double lasts = o.quitAfter >= 0.0 ? o.quitAfter : 10.0;
    int width = 0;
    int height = 0;
    window.pixelSize(&width, &height);
    const double start = seconds();
    double windowStart = start;
    double drawn = 0.0;
    int frames = 0;
    SDL_Event ev;
    bool open = true;
    while (open) {
        while (SDL_PollEvent(&ev))
            if (ev.type == SDL_QUIT) open = false;
        const double before = seconds();
        glViewport(0, 0, width, height);
        glClearColor(0.05f, 0.05f, 0.10f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window.swap();
        ++frames;
        const double after = seconds();
        drawn += after - before;
        if (fpsOut && after - windowStart >= 1.0) {
            writeFpsLine(fpsOut, frames, after - windowStart, 0.0, drawn, 0.0);
            frames = 0;
            drawn = 0.0;
            windowStart = after;
        }
        if (after - start >= lasts) break;
    }
    if (fpsOut) std::fclose(fpsOut);
    return 0;
}

}  // namespace

int run(const DesktopOptions& o) {
    std::string error;
    std::unique_ptr<app::ScriptRunner> script;
    if (!o.script.empty()) {
        app::Script parsed;
        if (!loadScript(o.script, &parsed, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return app::kExitBadUsage;
        }
        app::ScriptRunner::Options ro;
        ro.fps = 60;         // the nominal rate of a scripted tap's frame
        ro.realTime = true;  // seconds and timeouts count the time the uneven frames stood for
        ro.output = [](const std::string& line) {
            std::fputs(line.c_str(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        };
        script = std::make_unique<app::ScriptRunner>(std::move(parsed), ro);
    }
    // The font is checked before a window flashes up and goes.
    if (findFont("DejaVuSans.ttf").empty()) {
        std::fprintf(stderr, "%s\n", missingFontMessage().c_str());
        return app::kExitCannotStart;
    }
    Session s;
    WindowSettings ws;
    ws.width = o.width;
    ws.height = o.height;
    ws.fullscreen = o.fullscreen;
    s.window = Window::open(ws, &error);
    if (!s.window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        SDL_Quit();
        return app::kExitCannotStart;
    }
    // The swap interval stays as the game has it, so the two are measured alike.
    if (o.emptyFrame) return runEmptyFrames(o, *s.window);
    if (!s.painter.init(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return app::kExitCannotStart;
    }

    engine::Log startupLog;
    std::unique_ptr<engine::SqliteStore> store;
    const std::filesystem::path dir = engine::dataDirectory(o.dataDir, startupLog);
    if (!dir.empty()) store = engine::SqliteStore::open(dir / engine::kStoreFileName, startupLog);
    game::SongLibrary::useMusic(o.music, dir);
    // The window keeps drawing while new songs are analysed: the menu shows the progress.
    game::SongLibrary::setImportInBackground(true);
    // No frame waits for a song to decode: the run's start waits for its song instead.
    game::Song::setFramesWaitForDecodes(false);
    // Analytics and leaderboards beside the store; web pages open in the desktop's browser.
    app::ServiceOptions serviceOptions;
    serviceOptions.desktopUrlOpener = true;
    app::installServices(dir, startupLog, serviceOptions);

    engine::EngineOptions eo;
    eo.seed = o.seed;
    engine::Engine e(eo);
    if (store) e.setStore(store.get());
    e.touch().setCovers(&services::serviceCovers());
    engine::RealDeviceClock realClock;
    e.setDeviceClock(&realClock);
    e.log().info("[window] OpenGL " + s.window->versionText() + " on " + s.window->rendererName() +
                 (s.window->vsync() ? ", vertical sync on" : ", vertical sync unavailable"));
    updateMapping(s, e);

    WindowLifetime lifetime;
    services::setAppLifetime(&lifetime);

    // The device opens before any scene plays a sound, so the mixer knows who renders.
    AudioDevice audio;
    if (audio.open(e.mixer(), e.log())) e.setHeardPosition(&audio);

    scenes::registerGameScenes(e, {.testBuild = o.testBuild});
    if (o.avsync) {
        constexpr int kAvSyncScene = 1000;
        o.avsync->deviceOpened = audio.isOpen();
        if (!registerAvSyncScene(e, kAvSyncScene, o.avsync->song, &o.avsync->recording, &error)) {
            std::fprintf(stderr, "velmora: %s\n", error.c_str());
            e.setHeardPosition(nullptr);
            return app::kExitBadUsage;
        }
        e.scenes().loadNow(kAvSyncScene);
    } else {
        e.scenes().loadNow(scenes::kStartSceneIndex);
    }

    Autopilot autopilot;
    std::FILE* fpsOut = nullptr;
    if (!o.fpsReport.empty()) fpsOut = std::fopen(o.fpsReport.c_str(), "w");
    double last = seconds();
    double fpsWindowStart = last;
    int fpsFrames = 0;
    double stepSeconds = 0.0;  // of the frames counted in this second
    double drawSeconds = 0.0;
    double longestStep = 0.0;
    int status = 0;
    // With nothing pacing the frames (--uncapped, no vertical sync) one frame is kept in flight:
    // once sent it is flushed, and llvmpipe's threads rasterise it while this thread steps the
    // game and prepares the next; it is swapped just before the next is sent, once the driver
    // says it is drawn (`Window::swapSent`, which asks rather than sleeps). The picture shown
    // is then older by that step and preparation (a fraction of a millisecond), and frames come
    // that much more often. A paced frame has time to spare and is drawn fresh, swapped at once.
    bool inFlight = false;
    while (true) {
        if (!pollEvents(s, e) || lifetime.quit) break;
        s.keys.beforeFrame(e, static_cast<float>(seconds() - last));
        if (o.autoplay) autopilot.beforeFrame(e);
        // A script drives the frames it needs; once it is over the window closes (a screenshot
        // still to come is taken of its last frame).
        bool scriptOver = false;
        if (script && !script->beforeFrame(e)) {
            if (script->failed()) {
                std::fprintf(stderr, "velmora: %s\n", script->error().c_str());
                status = 1;
                break;
            }
            scriptOver = true;
        }
        const double now = seconds();
        if (!scriptOver) e.step(static_cast<float>(now - last));
        const double stepped = seconds();
        stepSeconds += stepped - now;
        longestStep = std::max(longestStep, stepped - now);
        last = now;
        if (lifetime.quit) break;
        showCursorFor(s, e);
        // In a run nothing takes a focus (and the screen's covers need no reading).
        s.painter.setFocus(s.paused || s.cursorHidden ? nullptr : s.keys.shownTarget(e, now));
        s.painter.prepare(e, s.mapping, e.touch().pressedControl(), s.paused);
        if (inFlight) s.window->swapSent();
        inFlight = false;
        s.painter.submit(e);
        const double gameTime = e.clock().gameTime;
        if (scriptOver && o.screenshotAfter < 0.0) break;
        if (o.screenshotAfter >= 0.0 && (gameTime >= o.screenshotAfter || scriptOver)) {
            if (!saveScreenshot(o.screenshotFile, s.mapping.pixelWidth, s.mapping.pixelHeight,
                                &error)) {
                std::fprintf(stderr, "velmora: the screenshot failed: %s\n", error.c_str());
                status = 1;
            } else {
                e.log().info("[window] Screenshot " + o.screenshotFile + " at " +
                             std::to_string(gameTime) + " s of game time");
            }
            break;
        }
        const double period =
            o.uncapped ? 0.0 : framePeriod(e.clock().targetFrameRate, s.window->vsync());
        if (period <= 0.0 && !s.window->vsync()) {
            s.window->send();
            inFlight = true;
        } else {
            s.window->swap();
        }
        ++fpsFrames;
        const double after = seconds();
        drawSeconds += after - stepped;
        if (fpsOut && after - fpsWindowStart >= 1.0) {
            writeFpsLine(fpsOut, fpsFrames, after - fpsWindowStart, stepSeconds, drawSeconds,
                         longestStep);
            stepSeconds = 0.0;
            longestStep = 0.0;
            drawSeconds = 0.0;
            fpsFrames = 0;
            fpsWindowStart = after;
        }
        if (o.quitAfter >= 0.0 && gameTime >= o.quitAfter) break;
        if (o.avsync && o.avsync->stallAt >= 0.0 && o.avsync->stallEnd < 0.0 &&
            gameTime >= o.avsync->stallAt) {
            // The hitch: nothing runs while the song plays on.
            o.avsync->stallEnd = gameTime + o.avsync->stallSeconds;
            SDL_Delay(static_cast<Uint32>(o.avsync->stallSeconds * 1000.0));
        }
        const double sleep = s.pacer.sleepAfterFrame(after, period);
        if (sleep >= 0.001) SDL_Delay(static_cast<Uint32>(sleep * 1000.0));
    }
    if (fpsOut) std::fclose(fpsOut);
    e.setHeardPosition(nullptr);
    if (store) store->flush();
    services::setAppLifetime(nullptr);
    app::uninstallServices();
    return status;
}

}  // namespace desktop
