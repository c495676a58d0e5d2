/*
 * Builds each picture in layers: the scene, the interface tree, a ring round the focused control,
 * then the overlays. The prepare step fills the renderers and the submit step flushes them, so the
 * two must alternate. The tree collected while preparing also serves to find the focused control's
 * rectangle.
 */
#include "desktop/FrameRenderer.h"

#include "platform/engine/Engine.h"

namespace desktop {

bool FrameRenderer::init(std::string* error) {
    // The font comes first because the interface renderer is given a reference to it; the chain
    // stops at the first failure, leaving that step's message in error.
    font_ = FontAtlas::open(error);
    return font_ && scene_.init(error) && ui_.init(*font_, error);
}

namespace {

// The interface's scene views, drawn by the scene's renderer where the interface says.
class SceneViews final : public ViewPainter {
  public:
    SceneViews(SceneRenderer& scene, const engine::Engine& e) : scene_(scene), e_(e) {}
    void paint(const engine::Camera& camera, int x, int y, int width, int height) override {
        scene_.drawView(e_, camera, x, y, width, height);
    }

  private:
    SceneRenderer& scene_;
    const engine::Engine& e_;
};

}  // namespace

void FrameRenderer::draw(const engine::Engine& e, const ScreenMapping& mapping,
                         const engine::Button* pressed, bool paused) {
    prepare(e, mapping, pressed, paused);
    submit(e);
}

void FrameRenderer::submit(const engine::Engine& e) {
    scene_.submit();
    // The painter holds only references and lives on the stack, so it is usable only during this
    // call to end.
    SceneViews views(scene_, e);
    ui_.end(&views);
}

void FrameRenderer::prepare(const engine::Engine& e, const ScreenMapping& mapping,
                            const engine::Button* pressed, bool paused) {
    const int w = mapping.pixelWidth;
    const int h = mapping.pixelHeight;
    scene_.prepare(e, w, h);
    tree_.collect(e);
    ui_.begin(w, h, mapping.pixelsPerUnit());
    ui_.drawTree(tree_, pressed);
    // focus_ is a raw pointer read here, so the button must still exist; one missing from the tree
    // gets no ring.
    if (focus_ && !paused)
        if (const engine::UiItem* item = tree_.itemOf(focus_->gameObject())) {
            // A gold ring just outside the control with a dark edge, seen on any colour; its
            // corners round about the control's own, the gap and the ring further out.
            constexpr float kGap = 4.0f;
            constexpr float kRing = 3.0f;
            constexpr float kEdge = 1.5f;
            const engine::Rect ring{item->rect.min - engine::Vec2(kGap + kRing),
                                    item->rect.size + engine::Vec2(2.0f * (kGap + kRing))};
            // A 100 by 40 control gets a 114 by 54 ring inside a 117 by 57 edge.
            const engine::Rect edge{ring.min - engine::Vec2(kEdge),
                                    ring.size + engine::Vec2(2.0f * kEdge)};
            const float radius = buttonRadius(item->rect.size) + kGap + kRing;
            ui_.shape(edge, engine::ImageShape::Box, theme::kFocusEdge, radius + kEdge, kEdge);
            ui_.shape(ring, engine::ImageShape::Box, theme::kFocus, radius, kRing);
        }
    overlays_.refresh();
    overlays_.draw(
        ui_,
        engine::Vec2(static_cast<float>(e.screen().width), static_cast<float>(e.screen().height)),
        paused);
}

}  // namespace desktop
