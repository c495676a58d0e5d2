/*
 * Turns anchors, pivots and sizes into screen rectangles, and keeps widget values within their
 * ranges before listeners hear of them. A rectangle is resolved from its nearest ancestor
 * rectangle, or from the screen when there is none, so a change higher up shows at the next call.
 * Buttons join a process-wide list when attached and leave it when detached; lookup by name falls
 * back on that list, and a click found that way goes through the same checks as a direct one.
 */
#include "platform/engine/Ui.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"

namespace engine {

namespace {

// Every live button of every engine in the process, in the order they were added, so a button
// can be found by its object's name without walking the scene. Main thread only, like objects.
std::vector<Button*>& buttons() {
    // Built on first use. The pointers are not owned: attached() and detached() keep the list in
    // step with the live buttons.
    static std::vector<Button*> list;
    return list;
}

}  // namespace

// ----------------------------------------------------------------------------- rectangles

bool Rect::contains(Vec2 point) const {
    // Both edges count as inside, so a point on the border shared by two touching rectangles is in
    // both.
    const Vec2 hi = max();
    return point.x >= min.x && point.x <= hi.x && point.y >= min.y && point.y <= hi.y;
}

void UiRect::stretch() {
    anchorMin = Vec2(0.0f, 0.0f);
    anchorMax = Vec2(1.0f, 1.0f);
    anchoredPosition = Vec2(0.0f, 0.0f);
    size = Vec2(0.0f, 0.0f);
}

Rect UiRect::placeIn(const Rect& parent) const {
    const Vec2 lo = parent.min + parent.size * anchorMin;
    const Vec2 hi = parent.min + parent.size * anchorMax;
    const Vec2 span = hi - lo;
    const Vec2 fullSize = span + size;
    // In a parent 200 wide starting at 0, anchors 0 and 1, pivot 0.5 and size -20 give span 200,
    // full width 180 and pivot point 100, so the left edge is 100 - 90 = 10: a margin of 10 on
    // each side.
    const Vec2 pivotPoint = lo + span * pivot + anchoredPosition;
    return Rect{pivotPoint - fullSize * pivot, fullSize};
}

Rect UiRect::screenRect() const {
    // Ancestors without a rectangle are skipped, and the recursion resolves the one found against
    // its own ancestors first. Active state plays no part.
    for (const Transform* p = transform().parent(); p; p = p->parent())
        if (const UiRect* r = p->gameObject().getComponent<UiRect>())
            return placeIn(r->screenRect());
    const Screen& s = engine().screen();
    return placeIn(
        Rect{Vec2(0.0f, 0.0f), Vec2(static_cast<float>(s.width), static_cast<float>(s.height))});
}

// ----------------------------------------------------------------------------- image

void Image::setFillAmount(float amount) {
    // NaN is tested first because every ordered comparison with it is false, so clamping cannot be
    // relied on to remove it.
    fillAmount_ = std::isnan(amount) ? 0.0f : clamp01(amount);
}

Rect Image::filledPart(const Rect& full) const {
    Rect part = full;
    switch (fillDirection) {
        case FillDirection::LeftToRight:
            part.size.x = full.size.x * fillAmount_;
            break;
        case FillDirection::RightToLeft:
            part.size.x = full.size.x * fillAmount_;
            // Keeps the right edge fixed: from x 10, width 200 at fill 0.25 leaves 50, starting at
            // 210 - 50 = 160.
            part.min.x = full.max().x - part.size.x;
            break;
        case FillDirection::BottomToTop:
            part.size.y = full.size.y * fillAmount_;
            break;
        case FillDirection::TopToBottom:
            part.size.y = full.size.y * fillAmount_;
            part.min.y = full.max().y - part.size.y;
            break;
    }
    return part;
}

// ----------------------------------------------------------------------------- button

bool Button::click() {
    if (!interactable || !gameObject().activeInHierarchy()) return false;
    clicked.invoke();
    return true;
}

void Button::attached() {
    buttons().push_back(this);
}
void Button::detached() {
    // Must happen before the button is gone, as findButton dereferences the entries it walks.
    std::erase(buttons(), this);
}

// ----------------------------------------------------------------------------- scroll bar

float ScrollBar::snapped(float value) const {
    const float v = std::isnan(value) ? 0.0f : clamp01(value);
    // Also keeps a single step from dividing by zero below.
    if (steps_ < 2) return v;
    const float last = static_cast<float>(steps_ - 1);
    // With 5 steps, 0.6 becomes round(2.4) / 4 = 0.5.
    return std::round(v * last) / last;
}

void ScrollBar::setValue(float value) {
    const float next = snapped(value);
    if (next == value_) return;
    // Stored before the event, so a handler reading value() sees the new one, and one setting the
    // same value again stops at the check above.
    value_ = next;
    valueChanged.invoke(value_);
}

void ScrollBar::setValueWithoutNotify(float value) {
    value_ = snapped(value);
}

void ScrollBar::setHandleSize(float size) {
    handleSize_ = std::isnan(size) ? 0.0f : clamp01(size);
}

void ScrollBar::setNumberOfSteps(int steps) {
    steps_ = std::max(0, steps);
    setValue(value_);
}

// ----------------------------------------------------------------------------- grid

Vec2 GridLayout::cellOffset(int index) const {
    const int perRow = std::max(1, columns);
    const int i = std::max(0, index);
    const float column = static_cast<float>(i % perRow);
    const float row = static_cast<float>(i / perRow);
    // Rows go down while y goes up, hence the minus. With 3 columns, cells 100 by 50 and spacing
    // 10 by 5, index 4 is column 1, row 1: (110, -55).
    return Vec2(column * (cellSize.x + spacing.x), -row * (cellSize.y + spacing.y));
}

void GridLayout::arrange() const {
    const Transform& self = transform();
    int index = 0;
    for (std::size_t k = 0; k < self.childCount(); ++k) {
        GameObject& child = self.child(k)->gameObject();
        // The child's own flag is what counts, so a grid under an inactive parent is still laid
        // out. Skipped children use up no index and leave no gap.
        if (!child.activeSelf()) continue;
        UiRect* r = child.getComponent<UiRect>();
        if (!r) continue;
        r->anchorMin = Vec2(0.0f, 1.0f);
        r->anchorMax = Vec2(0.0f, 1.0f);
        r->pivot = Vec2(0.0f, 1.0f);
        r->anchoredPosition = cellOffset(index++);
        r->size = cellSize;
    }
}

// ----------------------------------------------------------------------------- clicking by name

const char* describe(ClickResult result) {
    switch (result) {
        case ClickResult::Clicked:
            return "clicked";
        case ClickResult::NoSuchButton:
            return "no active object with that name has a button";
        case ClickResult::NotInteractable:
            return "the button is not interactable";
    }
    return "?";
}

Button* findButton(Engine& engine, std::string_view objectName) {
    Button* target = nullptr;
    // The first active object of that name wins when it has a button; otherwise the earliest
    // button added to an active object of that name.
    if (GameObject* first = engine.find(objectName)) target = first->getComponent<Button>();
    if (!target) {
        for (Button* b : buttons()) {
            GameObject& o = b->gameObject();
            // The list spans all engines, so a button of the same name in another one has to be
            // ruled out.
            if (&o.engine() == &engine && o.activeInHierarchy() && o.name() == objectName) {
                target = o.getComponent<Button>();
                break;
            }
        }
    }
    return target;
}

ClickResult clickButton(Engine& engine, std::string_view objectName) {
    Button* target = findButton(engine, objectName);
    if (!target) return ClickResult::NoSuchButton;
    return target->click() ? ClickResult::Clicked : ClickResult::NotInteractable;
}

}  // namespace engine
