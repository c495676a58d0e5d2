/*
 * Opens the SDL window with its GL context and presents frames to it, either directly or with a
 * fence between drawing and showing. Opening gives a complete window, or null with a message in
 * `error`. For a fenced frame the order is drawing, `send`, then `swapSent`, which waits and
 * swaps. These calls share the fence in `sent_`, which is null while no frame is in flight. The GL
 * calls need this window's context to be current on the calling thread.
 */
#include "desktop/Window.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <epoxy/gl.h>

#include "desktop/GlVersion.h"

namespace desktop {

std::string noDisplayMessage(const std::string& detail) {
    return "velmora: there is no display to open the game's window on (" + detail +
           ").\n  Play without a window:      velmora --headless --demo   (or --headless)\n"
           "  or in a virtual display:    xvfb-run -a velmora";
}

namespace {

// SDL falls back to drivers that show nothing when no display can be reached; we only accept
// them when asked for by name (tests pin the driver).
bool showsNothing(const char* driver) {
    // SDL names no driver when video has not been initialised.
    if (!driver) return true;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
        std::strcmp(driver, "evdev") != 0)
        return false;
    // The whole value must match: with SDL_VIDEODRIVER=offscreen the offscreen driver is accepted,
    // but unset or with a list such as x11,offscreen it still counts as showing nothing.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !(asked && std::strcmp(asked, driver) == 0);
}

const char* glString(GLenum name) {
    const GLubyte* s = glGetString(name);
    // A null from GL becomes an empty string, because a std::string must not be built from null.
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowSettings& settings, std::string* error) {
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // A mouse press is the pointer and a touch is the pointer: neither should arrive twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = noDisplayMessage(SDL_GetError());
        return nullptr;
    }
    // Made only once the video subsystem has started, because the destructor quits it. From here
    // on every early return releases, through the destructor, just what has been created so far.
    std::unique_ptr<Window> w(new Window());
    if (showsNothing(SDL_GetCurrentVideoDriver())) {
        *error =
            noDisplayMessage(std::string("only SDL's \"") +
                             (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?") +
                             "\" video driver is available; is DISPLAY set?");
        return nullptr;
    }
    // The attributes have to be set before the window is created, since SDL picks the window's
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->fullscreen_ = settings.fullscreen;
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (!w->window_) {
        *error = noDisplayMessage(SDL_GetError());
        return nullptr;
    }
    // The same 9:16 shape as the default 540 by 960.
    SDL_SetWindowMinimumSize(w->window_, 180, 320);
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        // Find out what the driver does offer, for the message.
        const std::string why = SDL_GetError();
        // Drops the request for 3.3 core, so the second try takes whatever context the driver
        // gives by default. That context serves only to read its version and renderer for the
        // message.
        SDL_GL_ResetAttributes();
        std::string found = "no OpenGL context at all (" + why + ")";
        std::string renderer;
        if (SDL_GLContext any = SDL_GL_CreateContext(w->window_)) {
            found = glString(GL_VERSION);
            renderer = glString(GL_RENDERER);
            SDL_GL_DeleteContext(any);
        }
        *error = glVersionProblem(GlVersion{}, found, renderer);
        return nullptr;
    }
    w->version_ = glString(GL_VERSION);
    w->renderer_ = glString(GL_RENDERER);
    // A context that was created is still checked by the version it reports; an empty problem
    // means it will do.
    const std::string problem =
        glVersionProblem(parseGlVersion(w->version_), w->version_, w->renderer_);
    if (!problem.empty()) {
        *error = problem;
        return nullptr;
    }
    // Adaptive sync first, then plain; neither is required.
    w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    return w;
}

Window::~Window() {
    // The fence is deleted first because that needs the context, and the context goes before the
    // window it was made for.
    if (sent_) glDeleteSync(static_cast<GLsync>(sent_));
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::windowSize(int* w, int* h) const {
    SDL_GetWindowSize(window_, w, h);
}
// Differs from `windowSize` on a high-DPI display: at a scale of 2, a 540 by 960 window has 1080
// by 1920 pixels, and GL viewports are measured in these.
void Window::pixelSize(int* w, int* h) const {
    SDL_GL_GetDrawableSize(window_, w, h);
}

void Window::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::send() {
    // A fence nobody waited for is replaced, so only the newest frame is tracked and the old sync
    // object does not leak.
    if (sent_) glDeleteSync(static_cast<GLsync>(sent_));
    sent_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

bool Window::waitSent() {
    auto* fence = static_cast<GLsync>(sent_);
    if (!fence) return true;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    // `send` flushed the fence with the frame, so asking needs no flush of its own.
    GLenum state = GL_TIMEOUT_EXPIRED;
    // With a timeout of 0 each call only asks and returns, so the 250 ms limit is what ends the
    // loop if the fence never signals. GL_WAIT_FAILED leaves it at once and also gives false.
    while ((state = glClientWaitSync(fence, 0, 0)) == GL_TIMEOUT_EXPIRED &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    glDeleteSync(fence);
    // Cleared whatever the outcome, so a second call finds no fence and returns true at once.
    sent_ = nullptr;
    return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
}

void Window::swapSent() {
    // The result is ignored: after a timeout the frame is swapped all the same.
    waitSent();
    swap();
}

}  // namespace desktop
