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
    // A frame kept in flight: `send` hands the driver everything drawn so far to rasterise and
    // marks where it ends; `swapSent` shows it once it is drawn. The wait asks the driver
    // whether the frame is done and yields the processor between the questions, so that no
    // thread sleeps on the frame. Under llvmpipe a sleeping thread is woken once by each
    // rasteriser thread as it finishes, one after another under a lock: that adds about a
    // fifth of a millisecond to every frame on a 15-core machine (bench/README.md).
    void send();
    void swapSent();
    // The wait alone: true once the driver says the frame sent is drawn (or none is in flight),
    // false if it gave up on a driver whose fence never comes (the swap then waits its own way).
    bool waitSent();
    // Vertical sync took (it is refused under Xvfb and by some drivers, which is fine).
    bool vsync() const { return vsync_; }
    const std::string& rendererName() const { return renderer_; }
    const std::string& versionText() const { return version_; }

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    void* sent_ = nullptr;  // the GLsync of the frame in flight
    bool vsync_ = false;
    bool fullscreen_ = false;
    std::string renderer_;
    std::string version_;
};

// The message for a machine with no display to open a window on.
std::string noDisplayMessage(const std::string& detail);

}  // namespace desktop
