#pragma once
// One frame's picture: the 3D scene, then the interface and the services' overlays over it.
// Owns the GPU resources and the buffers they are drawn from, made once; drawing a frame after
// the first few allocates nothing (tests/window/alloc_check.cpp counts it).

#include <memory>
#include <string>

#include "desktop/FontAtlas.h"
#include "desktop/Overlays.h"
#include "desktop/SceneRenderer.h"
#include "desktop/ScreenMapping.h"
#include "desktop/UiRenderer.h"
#include "platform/engine/UiTree.h"

namespace engine {
class Button;
class Engine;
}  // namespace engine

namespace desktop {

class FrameRenderer {
  public:
    // Needs the window's OpenGL context current. False with the message for the player.
    bool init(std::string* error);
    // `prepare` then `submit`.
    void draw(const engine::Engine& engine, const ScreenMapping& mapping,
              const engine::Button* pressed, bool paused);
    // A frame in two halves. `prepare` reads the game and lays the frame out on the CPU: the
    // main view's shapes placed, the interface's quads and texts (a glyph seen for the first
    // time goes into the atlas texture, which OpenGL orders after any frame still drawn from
    // it). `submit` sends it to OpenGL, the interface's scene views drawn then, from the game
    // as it is then; the game must not step in between.
    void prepare(const engine::Engine& engine, const ScreenMapping& mapping,
                 const engine::Button* pressed, bool paused);
    void submit(const engine::Engine& engine);

    // The control the keyboard would press, outlined in the next frames drawn (null: none).
    void setFocus(const engine::Button* focus) { focus_ = focus; }

    // The interface as last drawn.
    const engine::UiTree& tree() const { return tree_; }
    Overlays& overlays() { return overlays_; }
    const SceneRenderer& scene() const { return scene_; }

  private:
    std::unique_ptr<FontAtlas> font_;
    SceneRenderer scene_;
    UiRenderer ui_;
    engine::UiTree tree_;
    Overlays overlays_;
    const engine::Button* focus_ = nullptr;
};

}  // namespace desktop
