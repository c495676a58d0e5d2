#include "desktop/FrameRenderer.h"

#include "platform/engine/Engine.h"

namespace desktop {

bool FrameRenderer::init(std::string* error) {
    font_ = FontAtlas::open(error);
    return font_ && scene_.init(error) && ui_.init(*font_, error);
}

void FrameRenderer::draw(const engine::Engine& e, const ScreenMapping& mapping,
                         const engine::Button* pressed, bool paused) {
    const int w = mapping.pixelWidth;
    const int h = mapping.pixelHeight;
    scene_.draw(e, w, h);
    tree_.collect(e);
    ui_.begin(w, h, mapping.pixelsPerUnit());
    ui_.drawTree(tree_, pressed);
    overlays_.refresh(e.clock().unscaledTime);
    overlays_.draw(
        ui_,
        engine::Vec2(static_cast<float>(e.screen().width), static_cast<float>(e.screen().height)),
        paused);
    ui_.end();
}

}  // namespace desktop
