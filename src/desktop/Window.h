#pragma once
// The SDL2 window with its OpenGL 3.3 core context. Opening it checks every part it needs and
// says clearly what is missing: a display, OpenGL 3.3.

#include <memory>
#include <string>

#include <SDL.h>

namespace desktop {

struct WindowSettings {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    std::string title = "Velmora";
};

class Window {
  public:
    // Null with the message for the player in `error`.
    static std::unique_ptr<Window> open(const WindowSettings& settings, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    void windowSize(int* w, int* h) const;
    void pixelSize(int* w, int* h) const;
    void toggleFullscreen();
    void swap();
    // Vertical sync took (it is refused under Xvfb and by some drivers, which is fine).
    bool vsync() const { return vsync_; }
    const std::string& rendererName() const { return renderer_; }
    const std::string& versionText() const { return version_; }

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool vsync_ = false;
    bool fullscreen_ = false;
    std::string renderer_;
    std::string version_;
};

// The message for a machine with no display to open a window on.
std::string noDisplayMessage(const std::string& detail);

}  // namespace desktop
