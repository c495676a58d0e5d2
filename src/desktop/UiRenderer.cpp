/*
 * Turns the laid-out interface into one CPU list of coloured quads and sends it to OpenGL in a few
 * draws. A frame runs from begin, which clears the list, through drawTree and the overlay calls,
 * which append to it, to end, which uploads it once and draws it in order. Sizes come in as UI
 * units and are multiplied by scale_ just before they become vertices, and alpha_ fades what is
 * appended while it is set. The order of the list is the painting order, so a quad covers those
 * appended before it. init must have succeeded before a frame is drawn.
 */
#include "desktop/UiRenderer.h"

#include <cctype>
#include <cmath>

#include "desktop/MeshCache.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "presentation/AccessibilityLook.h"

namespace desktop {

using engine::Rect;
using engine::Vec2;
using engine::Vec4;

// Drops a trailing "Button", then copies the rest character by character, putting a space where a
// word starts. "Level2Button" becomes "Level2", and the 2 after a letter gives "Level 2". A name
// that is just "Button" is kept whole, since the size test is strict and the label would otherwise
// be empty.
std::string labelFromName(std::string_view name) {
    constexpr std::string_view kSuffix = "Button";
    if (name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix)
        name.remove_suffix(kSuffix.size());
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '_' || c == '-') {
            // A run of separators gives one space, and leading ones give none: "play_-song" reads
            // "play song".
            if (!out.empty() && out.back() != ' ') out += ' ';
            continue;
        }
        // The character tests are undefined for negative values, which a plain char can hold for
        // bytes above 127, hence the casts.
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
        // Skipped right after a space, so "Level_2" does not get a second one before the digit.
        if (i > 0 && !out.empty() && out.back() != ' ') {
            const char prev = name[i - 1];
            const bool prevLower = std::islower(static_cast<unsigned char>(prev)) != 0;
            const bool prevDigit = std::isdigit(static_cast<unsigned char>(prev)) != 0;
            const bool nextLower =
                i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1])) != 0;
            const bool prevUpper = std::isupper(static_cast<unsigned char>(prev)) != 0;
            // A word starts at a capital after a small letter or digit, at the last capital of
            // a run of capitals followed by a small letter ("URLButton" -> "URL"), at a digit
            // after letters.
            if ((upper && (prevLower || prevDigit)) || (upper && prevUpper && nextLower) ||
                (digit && !prevDigit))
                out += ' ';
        }
        out += c;
    }
    // Removing the suffix can leave a separator at the end: "Play_Button" becomes "Play_", then
    // "Play " and here "Play".
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

float buttonRadius(Vec2 size) {
    // A 200 by 50 button would get 15 and is held to 12; one of 100 by 20 gets 6. The cap takes
    // over once the smaller side reaches 40.
    return std::min(12.0f, std::min(size.x, size.y) * 0.3f);
}

UiRenderer::~UiRenderer() {
    // Both names stay 0 when init never ran or stopped at a program, and then no GL call is made
    // here.
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Needs a current GL context. The font is kept by pointer and not owned, so it must outlive this
// renderer. The programs are built first: if one fails, init returns false before the vertex array
// and buffer exist.
bool UiRenderer::init(FontAtlas& font, std::string* error) {
    font_ = &font;
    for (const UiQuads quads : {UiQuads::Glyphs, UiQuads::Shapes, UiQuads::Icons})
        if (!programs_[static_cast<int>(quads)].build(quads, error)) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // The offsets count the floats of Vertex: position at 0, (u, v) at 2, colour at 4, kind to
    // radius at 8, soft and outline at 12. A change to Vertex must be matched here. Each call also
    // records the buffer bound at that moment, so vbo_ has to be bound before them.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(8 * sizeof(float)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(12 * sizeof(float)));
    glBindVertexArray(0);
    // Room for 4096 quads of six vertices, so ordinary frames need not grow the list.
    vertices_.reserve(6 * 4096);
    labelsDue_.reserve(32);
    views_.reserve(8);
    lines_.reserve(64);
    return true;
}

// Sizes below 1 and a scale of 0 or less are replaced, because drawButton divides by the square of
// the scale. Clearing the vectors keeps their memory for the next frame.
void UiRenderer::begin(int width, int height, float scale) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    scale_ = scale > 0.0f ? scale : 1.0f;
    vertices_.clear();
    views_.clear();
}

// Appends two triangles, a-b-d and a-d-e. The y axis points up while v0 belongs to the top of a
// glyph, so v0 goes with y1 and v1 with y0. The zeros at the end set kind 0, by which drawRange
// picks the glyph program.
void UiRenderer::quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                      float v1, const Vec4& c) {
    const float w = c.w * alpha_;
    const Vertex a{x0, y0, u0, v1, c.x, c.y, c.z, w, 0, 0, 0, 0, 0, 0};
    const Vertex b{x1, y0, u1, v1, c.x, c.y, c.z, w, 0, 0, 0, 0, 0, 0};
    const Vertex d{x1, y1, u1, v0, c.x, c.y, c.z, w, 0, 0, 0, 0, 0, 0};
    const Vertex e{x0, y1, u0, v0, c.x, c.y, c.z, w, 0, 0, 0, 0, 0, 0};
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
}

// The (u, v) of each corner is its offset from the centre, so the interpolated value tells the
// shader where a pixel lies in the shape. With hw 50 and pad 1 it runs from -51 to 51, while hw is
// still sent as 50.
void UiRenderer::shapeQuad(float cx, float cy, float hw, float hh, float kind, float radius,
                           float soft, float outline, float pad, const Vec4& c) {
    const float ex = hw + pad;
    const float ey = hh + pad;
    auto at = [&](float dx, float dy) {
        return Vertex{cx + dx,      cy + dy, dx, dy, c.x,    c.y,  c.z,
                      c.w * alpha_, kind,    hw, hh, radius, soft, outline};
    };
    const Vertex a = at(-ex, -ey);
    const Vertex b = at(ex, -ey);
    const Vertex d = at(ex, ey);
    const Vertex e = at(-ex, ey);
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
}

void UiRenderer::shape(const Rect& r, engine::ImageShape kind, const Vec4& color, float radius,
                       float outline) {
    if (color.w <= 0.0f || r.size.x <= 0.0f || r.size.y <= 0.0f) return;
    const Vec2 c = (r.min + r.size * 0.5f) * scale_;
    const Vec2 half = r.size * 0.5f * scale_;
    // One is added to the kind because 0 means a glyph quad. The softness and the padding are 1
    // framebuffer pixel at every scale, unlike the radius and the outline, which grow with it.
    shapeQuad(c.x, c.y, half.x, half.y, 1.0f + static_cast<float>(kind), radius * scale_, 1.0f,
              outline * scale_, 1.0f, color);
}

void UiRenderer::shadow(const Rect& r, float radius) {
    if (r.size.x <= 0.0f || r.size.y <= 0.0f) return;
    // Light from above: the shadow falls a little below, blurred over a fifth of the smaller
    // side (at most 14 units), so small buttons get a small one.
    const float blur = std::clamp(std::min(r.size.x, r.size.y) * 0.2f, 3.0f, 14.0f) * scale_;
    // For a 200 by 50 panel at scale 1 the blur is 10: the shadow moves down by 3, its corner
    // radius grows by 5, its softness is 20 and its quad reaches 11 pixels past the panel's size.
    // The clamp is in UI units, so the scale is applied after it.
    const Vec2 c = (r.min + r.size * 0.5f) * scale_ - Vec2(0.0f, 0.3f * blur);
    const Vec2 half = r.size * 0.5f * scale_;
    shapeQuad(c.x, c.y, half.x, half.y, 1.0f + static_cast<float>(engine::ImageShape::Box),
              radius * scale_ + 0.5f * blur, 2.0f * blur, 0.0f, blur + 1.0f, theme::kShadow);
}

void UiRenderer::drawImage(const engine::UiItem& item) {
    const engine::Image& im = *item.image;
    const Rect part = im.filledPart(item.rect);
    // A plain box goes through fill, which uses the glyph program, so it can share a draw with the
    // text around it.
    if (im.shape == engine::ImageShape::Box && im.cornerRadius <= 0.0f && im.outline <= 0.0f &&
        !im.shadow) {
        fill(part, im.color);
        return;
    }
    // The shadow has a colour of its own and would show by itself under a fully transparent image.
    if (im.shadow && im.color.w > 0.0f) shadow(part, im.cornerRadius);
    shape(part, im.shape, im.color, im.cornerRadius, im.outline);
}

// All four corners take the same (u, v), the atlas's white point, so the quad comes out in one
// flat colour.
void UiRenderer::fill(const Rect& r, const Vec4& color) {
    if (color.w <= 0.0f || r.size.x <= 0.0f || r.size.y <= 0.0f) return;
    const float u = font_->whiteU();
    const float v = font_->whiteV();
    quad(r.min.x * scale_, r.min.y * scale_, r.max().x * scale_, r.max().y * scale_, u, v, u, v,
         color);
}

// The two side bars leave out the top and bottom strips: at 100 by 40 with t 2 they are 36 high.
// Overlapping corners would blend twice and look darker with a translucent colour. If the height
// is no more than 2t, fill drops the sides.
void UiRenderer::frame(const Rect& r, float t, const Vec4& color) {
    const Vec2 lo = r.min;
    const Vec2 hi = r.max();
    fill(Rect{lo, Vec2(r.size.x, t)}, color);
    fill(Rect{Vec2(lo.x, hi.y - t), Vec2(r.size.x, t)}, color);
    fill(Rect{Vec2(lo.x, lo.y + t), Vec2(t, r.size.y - 2 * t)}, color);
    fill(Rect{Vec2(hi.x - t, lo.y + t), Vec2(t, r.size.y - 2 * t)}, color);
}

// Settles the font size, breaks the text into lines, then places the block and its glyphs in
// pixels. Text that is too tall is not clipped to the rectangle.
void UiRenderer::text(std::string_view s, const Rect& r, int fontSize, const Vec4& color,
                      engine::TextAlignment alignment) {
    if (s.empty() || color.w <= 0.0f || fontSize <= 0) return;
    FontAtlas& font = *font_;
    const float maxWidth = r.size.x * scale_;
    const auto pixels = [this](int size) {
        return std::clamp(static_cast<int>(std::lround(static_cast<float>(size) * scale_)), 4, 400);
    };
    // Larger text grows only as far as its longest word still fits the rectangle's width.
    for (int larger = game::presentation::drawnFontSize(fontSize, textScale_, r.size.y);
         larger > fontSize; larger -= 2) {
        // The running width restarts at a space, so widest ends as the longest word. From a size
        // of 20 enlarged to 26, the sizes 26, 24 and 22 are tried, and 20 stays if none fits.
        const int lpx = pixels(larger);
        float word = 0.0f;
        float widest = 0.0f;
        std::size_t at = 0;
        while (at < s.size()) {
            const char32_t c = nextCodePoint(s, at);
            word = c == U' ' ? 0.0f : word + static_cast<float>(font.glyph(lpx, c).advance);
            widest = std::max(widest, word);
        }
        if (widest <= maxWidth) {
            fontSize = larger;
            break;
        }
    }
    const int px = pixels(fontSize);
    // lines_ is one scratch list shared with drawLabel, refilled here for the final size. Each
    // line holds byte positions in s and its width.
    breakLines(
        s, maxWidth, [&](char32_t c) { return static_cast<float>(font.glyph(px, c).advance); },
        lines_);
    const float lineHeight = static_cast<float>(font.lineHeight(px));
    const float blockHeight = lineHeight * static_cast<float>(lines_.size());
    const int a = static_cast<int>(alignment);
    // The alignment is a cell of a 3 by 3 grid counted row by row: 5 gives column 2 and row 1,
    // right and middle.
    const int column = a % 3;  // 0 left, 1 centre, 2 right
    const int row = a / 3;     // 0 top, 1 middle, 2 bottom
    const float left = r.min.x * scale_;
    const float right = r.max().x * scale_;
    const float top = r.max().y * scale_;
    const float bottom = r.min.y * scale_;
    // y is the top edge of the current line and goes down from there. With top 100, bottom 40 and
    // a block of 20, the middle row starts at 80 and ends at 60, leaving 20 on both sides.
    float y = row == 0   ? top
              : row == 1 ? (top + bottom + blockHeight) * 0.5f
                         : bottom + blockHeight;
    // Whole pixels, here and for x, keep the glyph bitmaps aligned with the screen's pixels and so
    // sharp.
    y = std::round(y);
    for (const TextLine& line : lines_) {
        float x = column == 0   ? left
                  : column == 1 ? (left + right - line.width) * 0.5f
                                : right - line.width;
        x = std::round(x);
        std::size_t at = line.begin;
        while (at < line.end) {
            const Glyph& g = font.glyph(px, nextCodePoint(s, at));
            // A glyph without a picture, such as a space, only moves x.
            if (g.width > 0)
                quad(x, y - static_cast<float>(g.height), x + static_cast<float>(g.width), y, g.u0,
                     g.v0, g.u1, g.v1, color);
            x += static_cast<float>(g.advance);
        }
        y -= lineHeight;
    }
}

// The generation fills the upper 32 bits of the key and the index the lower, so an object that
// reuses an index does not get the old one's label. The cache is emptied before the new entry goes
// in, so the returned reference holds until a later call empties it.
const std::string& UiRenderer::labelOf(const engine::GameObject& object) {
    const engine::ObjectId id = object.id();
    const std::uint64_t key = (static_cast<std::uint64_t>(id.generation) << 32) | id.index;
    auto it = labels_.find(key);
    if (it == labels_.end()) {
        if (labels_.size() > 4096) labels_.clear();  // removed objects' names do not pile up
        it = labels_.emplace(key, labelFromName(object.name())).first;
    }
    return it->second;
}

bool UiRenderer::drawButton(const engine::UiItem& item, bool pressed) {
    const engine::Button& b = *item.button;
    Rect r = item.rect;
    // A bare button over most of the screen is a touch surface (the tap that starts a run),
    // not something to look at.
    const float screenArea =
        static_cast<float>(width_) * static_cast<float>(height_) / (scale_ * scale_);
    if (!item.image && r.size.x * r.size.y >= 0.6f * screenArea) return false;
    // A lock over a control the player has not bought yet: the control shows through, dimmed.
    const float radius = buttonRadius(r.size);
    if (!item.image && b.look == engine::ButtonLook::Lock) {
        shape(r, engine::ImageShape::Box, theme::kLock, radius);
        if (item.hasLabel) return false;  // it says itself what it costs
        // The padlock is a centred square: on a 100 by 60 control its side is 30, with 35 free at
        // the left and right and 15 above and below.
        const float side = std::min(std::min(r.size.x, r.size.y) * 0.5f, 40.0f);
        shape(Rect{r.min + (r.size - Vec2(side)) * 0.5f, Vec2(side)}, engine::ImageShape::Lock,
              theme::kLabel);
        return false;
    }
    if (!item.image) {
        const Vec4 body = b.interactable ? theme::kButton : theme::kButtonDisabled;
        // A drop edge below the button, which a press closes, over a soft shadow.
        const float lift = pressed ? 0.0f : 5.0f;
        if (!pressed) shadow(r, radius);
        shape(r, engine::ImageShape::Box,
              b.interactable ? theme::kButtonEdge : theme::kButtonDisabled * 0.7f, radius);
        // The edge was drawn over the full rectangle; the face now leaves its lowest 5 units
        // showing. r stays reduced, so the sheen covers the face alone.
        r.min.y += lift;
        r.size.y -= lift;
        shape(r, engine::ImageShape::Box, pressed ? body * Vec4(0.85f, 0.85f, 0.85f, 1.0f) : body,
              radius);
        // A sheen on the upper half, as light on a raised face.
        shape(Rect{Vec2(r.min.x, r.min.y + r.size.y * 0.5f), Vec2(r.size.x, r.size.y * 0.5f)},
              engine::ImageShape::Box, Vec4(1.0f, 1.0f, 1.0f, 0.10f), radius);
    } else if (pressed) {
        // A button with its own picture is only darkened while pressed, with the picture's corner
        // radius so the shade follows its corners.
        shape(r, engine::ImageShape::Box, Vec4(0.0f, 0.0f, 0.0f, 0.2f), item.image->cornerRadius);
    }
    return !item.hasLabel;
}

void UiRenderer::drawLabel(const engine::UiItem& item, bool pressed) {
    // Labels are drawn late, when alpha_ may belong to another item. drawItems sets it again
    // before it draws the next one.
    alpha_ = item.alpha;
    const engine::Button& b = *item.button;
    Rect r = item.rect;
    if (!item.image && !pressed) {  // the face of the default look sits above its drop edge
        r.min.y += 5.0f;
        r.size.y -= 5.0f;
    }
    const std::string& label = labelOf(*item.object);
    const float maxWidth = r.size.x * scale_ * 0.9f;
    // A height of 50 without enlargement starts at 17 and tries 17, 15, 13 and 11; if none fits, 9
    // is used.
    int size =
        static_cast<int>(std::clamp(r.size.y * 0.34f * textScale_, 12.0f, 34.0f * textScale_));
    // Smaller until no word is cut and the lines fit in the button.
    for (; size > 10; size -= 2) {
        const int px =
            std::max(4, static_cast<int>(std::lround(static_cast<float>(size) * scale_)));
        float word = 0.0f;
        float widest = 0.0f;
        std::size_t at = 0;
        while (at < label.size()) {
            const char32_t c = nextCodePoint(label, at);
            word = c == U' ' ? 0.0f : word + static_cast<float>(font_->glyph(px, c).advance);
            widest = std::max(widest, word);
        }
        breakLines(
            label, maxWidth,
            [&](char32_t c) { return static_cast<float>(font_->glyph(px, c).advance); }, lines_);
        const float height =
            static_cast<float>(lines_.size()) * static_cast<float>(font_->lineHeight(px));
        if (widest <= maxWidth && height <= r.size.y * scale_ * 0.95f) break;
    }
    Vec4 color = theme::kLabel;
    if (!b.interactable) color.w = 0.6f;
    // The size is fitted already, larger text included.
    const float scaleBefore = textScale_;
    textScale_ = 1.0f;
    // The same 90 percent of the width that the fit was measured against, centred in the button.
    text(label, Rect{r.min + Vec2(r.size.x * 0.05f, 0.0f), Vec2(r.size.x * 0.9f, r.size.y)}, size,
         color);
    textScale_ = scaleBefore;
}

void UiRenderer::drawScrollBar(const engine::UiItem& item) {
    const engine::ScrollBar& s = *item.scrollBar;
    const Rect& r = item.rect;
    fill(r, theme::kScrollTrack);
    // The handle keeps at least a twentieth of the track, so it stays visible on very long
    // content.
    const float handle = std::clamp(s.handleSize(), 0.05f, 1.0f);
    Rect h = r;
    if (r.size.y >= r.size.x) {
        // Vertical: value 0 is the bottom, as the engine's origin is.
        h.size.y = r.size.y * handle;
        // The value moves the handle over the space it leaves free: on a track of 200 with a
        // handle of 50, value 0.5 puts its lower end at 75.
        h.min.y = r.min.y + (r.size.y - h.size.y) * s.value();
    } else {
        h.size.x = r.size.x * handle;
        h.min.x = r.min.x + (r.size.x - h.size.x) * s.value();
    }
    fill(h, theme::kScrollHandle);
}

void UiRenderer::drawTree(const engine::UiTree& tree, const engine::Button* pressed) {
    textScale_ = game::AccessibilityLook::textScaleNow();
    drawItems(tree.items(), pressed);
    // Panels that have just closed, over what they uncover, as they fade out.
    drawItems(tree.fading(), nullptr);
    // Back to neutral, so overlays added after the tree are neither faded nor enlarged.
    alpha_ = 1.0f;
    textScale_ = 1.0f;
}

// Relies on parents coming before their children in the list. labelsDue_ works as a stack of
// pointers into items, which must not change during the loop.
void UiRenderer::drawItems(const std::vector<engine::UiItem>& items,
                           const engine::Button* pressed) {
    // A button's own label goes over its pictures, so it waits until its subtree is drawn.
    labelsDue_.clear();
    for (const engine::UiItem& item : items) {
        // An item at the same depth or higher up ends the waiting button's subtree. A button at
        // depth 1 with a picture at depth 2 gets its label when the next depth 1 item arrives,
        // before that item is drawn.
        while (!labelsDue_.empty() && labelsDue_.back()->depth >= item.depth) {
            drawLabel(*labelsDue_.back(), labelsDue_.back()->button == pressed);
            labelsDue_.pop_back();
        }
        // A lock goes over its control's label too.
        if (item.button && item.button->look == engine::ButtonLook::Lock)
            while (!labelsDue_.empty()) {
                drawLabel(*labelsDue_.back(), labelsDue_.back()->button == pressed);
                labelsDue_.pop_back();
            }
        alpha_ = item.alpha;
        if (item.image) drawImage(item);
        if (item.view)
            if (const engine::Camera* camera = item.view->camera.get();
                camera && camera->gameObject().activeInHierarchy()) {
                const Rect& r = item.rect;
                // The mark holds the vertex count so far, so the item's own image lies behind the
                // view and later items over it. The camera pointer is used in end and must stay
                // valid until then.
                views_.push_back(ViewMark{vertices_.size(), camera,
                                          static_cast<int>(std::lround(r.min.x * scale_)),
                                          static_cast<int>(std::lround(r.min.y * scale_)),
                                          static_cast<int>(std::lround(r.size.x * scale_)),
                                          static_cast<int>(std::lround(r.size.y * scale_))});
            }
        if (item.scrollBar) drawScrollBar(item);
        if (item.button && drawButton(item, item.button == pressed)) labelsDue_.push_back(&item);
        if (item.text)
            text(item.text->text, item.rect, item.text->fontSize, item.text->color,
                 item.text->alignment);
    }
    while (!labelsDue_.empty()) {
        drawLabel(*labelsDue_.back(), labelsDue_.back()->button == pressed);
        labelsDue_.pop_back();
    }
}

// Uploads everything first, then alternates between the quads up to a mark and the view at that
// mark. Views in a row share a vertex position, and the empty range between them draws nothing.
void UiRenderer::end(ViewPainter* views) {
    if (!vertices_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        fillStreamBuffer(GL_ARRAY_BUFFER, vertices_.data(), vertices_.size() * sizeof(Vertex),
                         capacity_);
    }
    std::size_t first = 0;
    if (views)
        for (const ViewMark& v : views_) {
            drawRange(first, v.vertex);
            first = v.vertex;
            views->paint(*v.camera, v.x, v.y, v.width, v.height);
        }
    drawRange(first, vertices_.size());
}

void UiRenderer::drawRange(std::size_t first, std::size_t last) {
    if (first >= last) return;
    // The state is set anew for each range, because a view painted in between may have changed it.
    // Without a depth test the order of the quads alone decides what covers what.
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font_->texture());
    glBindVertexArray(vao_);
    // In order, a draw for each run of quads of one shader's kinds (0 the glyphs, 1 and 2 the
    // plain shapes, above 2 the icons; a quad's vertices share their kind).
    const auto quadsOf = [](float kind) { return kind < 0.5f ? 0 : kind > 2.5f ? 2 : 1; };
    while (first < last) {
        const int quads = quadsOf(vertices_[first].kind);
        std::size_t end = first + 3;
        // Extends the run a triangle at a time while the program stays the same. One glyph quad
        // followed by two boxes gives a draw of 6 vertices and one of 12. Runs are not regrouped
        // by program, as that would change what covers what.
        while (end < last && quadsOf(vertices_[end].kind) == quads)
            end += 3;
        end = std::min(end, last);
        const UiProgram& p = programs_[quads];
        glUseProgram(p.id);
        glUniform2f(p.screenSize, static_cast<float>(width_), static_cast<float>(height_));
        glUniform1i(p.atlas, 0);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
        first = end;
    }
    // Only the vertex array and blending are undone; the depth test stays off and the last program
    // stays in use.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace desktop
