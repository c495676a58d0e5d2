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
    if (focus_ && !paused)
        if (const engine::UiItem* item = tree_.itemOf(focus_->gameObject())) {
            // A gold ring just outside the control with a dark edge, seen on any colour.
            constexpr float kGap = 4.0f;
            constexpr float kRing = 3.0f;
            const engine::Rect ring{item->rect.min - engine::Vec2(kGap + kRing),
                                    item->rect.size + engine::Vec2(2.0f * (kGap + kRing))};
            const engine::Rect edge{ring.min - engine::Vec2(1.5f), ring.size + engine::Vec2(3.0f)};
            ui_.frame(edge, 1.5f, theme::kFocusEdge);
            ui_.frame(ring, kRing, theme::kFocus);
        }
    overlays_.refresh();
    overlays_.draw(
        ui_,
        engine::Vec2(static_cast<float>(e.screen().width), static_cast<float>(e.screen().height)),
        paused);
    ui_.end();
}

}  // namespace desktop
