#pragma once
// Draws the interface over the 3D scene: images (with their fill), buttons, scroll bars and
// texts, in the order of the UI tree, and the front end's own overlays. Everything goes into one
// vertex buffer drawn with one texture (the glyph atlas, whose corner is white), rebuilt each
// frame in place.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

#include "desktop/FontAtlas.h"
#include "desktop/Shaders.h"
#include "desktop/TextLayout.h"
#include "platform/engine/Ui.h"
#include "platform/engine/UiTree.h"
#include "scenes/UiLook.h"

namespace desktop {

// The look of what the scene gives no colours of its own, from the game's one palette.
namespace theme {
inline const engine::Vec4 kButton = scenes::look::kCoral;
inline const engine::Vec4 kButtonEdge = scenes::look::kCoralEdge;
inline const engine::Vec4 kButtonDisabled = scenes::look::kOff;
inline const engine::Vec4 kLabel = scenes::look::kText;
inline const engine::Vec4 kScrollTrack{1.0f, 1.0f, 1.0f, 0.18f};
inline const engine::Vec4 kScrollHandle{1.0f, 1.0f, 1.0f, 0.75f};
inline const engine::Vec4 kShade{0.0f, 0.0f, 0.0f, 0.6f};
inline const engine::Vec4 kLock{0.08f, 0.06f, 0.14f, 0.62f};
inline const engine::Vec4 kFocus = scenes::look::kGold;  // the keyboard's focus ring
inline const engine::Vec4 kFocusEdge{0.10f, 0.06f, 0.16f, 0.9f};
inline const engine::Vec4 kShadow{0.0f, 0.0f, 0.0f, 0.45f};
}  // namespace theme

// The corners of a button of this size (and of the lock over it): round, never more than a
// third of its smaller side.
float buttonRadius(engine::Vec2 size);

// The words of a button's object name, for a button that carries no text of its own:
// "PlaySongButton" reads "Play Song", "RateLaterButton" "Rate Later".
std::string labelFromName(std::string_view objectName);

// Draws a second view of the scene (an engine::SceneView) into a rectangle of framebuffer
// pixels, between the interface's items.
class ViewPainter {
  public:
    virtual void paint(const engine::Camera& camera, int x, int y, int width, int height) = 0;

  protected:
    ~ViewPainter() = default;
};

class UiRenderer {
  public:
    UiRenderer() = default;
    // Frees what init made; the window's context must still be current.
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool init(FontAtlas& font, std::string* error);

    // Start a frame of `width` by `height` framebuffer pixels, `scale` of them per UI unit.
    void begin(int width, int height, float scale);
    // The interface; `pressed` is the button under a held pointer (drawn pressed in). Only laid
    // out here, on the CPU: `end` sends it, scene views included.
    void drawTree(const engine::UiTree& tree, const engine::Button* pressed);
    // Shapes of the front end's overlays, in UI units (origin bottom-left).
    void fill(const engine::Rect& r, const engine::Vec4& color);
    void frame(const engine::Rect& r, float thickness, const engine::Vec4& color);
    // A drawn shape filling `r`: `radius` rounds a box's corners, an `outline` above 0 keeps
    // only a border that wide.
    void shape(const engine::Rect& r, engine::ImageShape kind, const engine::Vec4& color,
               float radius = 0.0f, float outline = 0.0f);
    // The soft shadow a panel in `r` with corners of `radius` casts on what is below it.
    void shadow(const engine::Rect& r, float radius);
    void text(std::string_view text, const engine::Rect& r, int fontSize, const engine::Vec4& color,
              engine::TextAlignment alignment = engine::TextAlignment::Center);
    // Draw what was added since begin(), in order, the scene views where they come through
    // `views` (none drawn without one).
    void end(ViewPainter* views = nullptr);

  private:
    void drawItems(const std::vector<engine::UiItem>& items, const engine::Button* pressed);
    // Send the quads of vertices [first, last) with the interface's state.
    void drawRange(std::size_t first, std::size_t last);
    // A scene view between the quads: before the quad at `vertex`, what `camera` sees in the
    // framebuffer rectangle.
    struct ViewMark {
        std::size_t vertex;
        const engine::Camera* camera;
        int x, y, width, height;
    };
    // kind 0 samples the atlas at (u, v); above 0 it is a drawn shape (Shaders.cpp), (u, v)
    // the pixel's offset from its centre, (hw, hh) its half size, all in pixels.
    struct Vertex {
        float x, y, u, v, r, g, b, a;
        float kind, hw, hh, radius;
        float soft, outline;
    };
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              const engine::Vec4& c);
    // A shape of `kind` (1 + ImageShape) centred on (cx, cy) in pixels, its quad grown by `pad`
    // for what spreads beyond its edge.
    void shapeQuad(float cx, float cy, float hw, float hh, float kind, float radius, float soft,
                   float outline, float pad, const engine::Vec4& c);
    void drawImage(const engine::UiItem& item);
    // The button's look; true when it wants its name as a label (drawn after its subtree).
    bool drawButton(const engine::UiItem& item, bool pressed);
    void drawLabel(const engine::UiItem& item, bool pressed);
    void drawScrollBar(const engine::UiItem& item);
    const std::string& labelOf(const engine::GameObject& object);

    FontAtlas* font_ = nullptr;
    UiProgram programs_[3];  // by UiQuads: the glyphs, the plain shapes, the icons
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::size_t capacity_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<ViewMark> views_;
    std::vector<TextLine> lines_;
    std::vector<const engine::UiItem*> labelsDue_;
    std::unordered_map<std::uint64_t, std::string> labels_;
    int width_ = 1;
    int height_ = 1;
    float scale_ = 1.0f;
    float alpha_ = 1.0f;
    float textScale_ = 1.0f;  // the large-text setting's, for the tree being drawn  // the drawn
                              // item's opacity (UiItem::alpha), applied to every quad
};

}  // namespace desktop
