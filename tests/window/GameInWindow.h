#pragma once
// The window, the frame's renderer and the game at its start scene, set up as the window program
// sets them up, for the check programs that draw the game's own frames at a fixed step.

#include <cstdio>
#include <memory>
#include <string>

#include "desktop/FrameRenderer.h"
#include "desktop/ScreenMapping.h"
#include "desktop/Window.h"
#include "platform/engine/Engine.h"
#include "scenes/GameScenes.h"

namespace windowcheck {

struct GameInWindow {
    std::unique_ptr<desktop::Window> window;
    std::unique_ptr<desktop::FrameRenderer> painter;  // goes before the window's context
    desktop::ScreenMapping mapping;
    std::unique_ptr<engine::Engine> engine;
};

// False, with the reason printed, when the window or the renderer cannot start.
inline bool openGameInWindow(GameInWindow& g) {
    std::string error;
    g.window = desktop::Window::open({}, &error);
    if (!g.window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    g.painter = std::make_unique<desktop::FrameRenderer>();
    if (!g.painter->init(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    g.window->windowSize(&g.mapping.windowWidth, &g.mapping.windowHeight);
    g.window->pixelSize(&g.mapping.pixelWidth, &g.mapping.pixelHeight);
    engine::EngineOptions eo;
    eo.echoLog = false;
    g.engine = std::make_unique<engine::Engine>(eo);
    g.engine->screen().width = g.mapping.gameWidth();
    g.engine->screen().height = g.mapping.gameHeight();
    scenes::registerGameScenes(*g.engine);
    g.engine->scenes().loadNow(scenes::kStartSceneIndex);
    return true;
}

}  // namespace windowcheck
