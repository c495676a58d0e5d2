/*
 * Flattens the active objects that have a rectangle into a list in drawing order, and finds the
 * button under a point from that list. collect rebuilds the list: walk gathers the topmost
 * rectangles, a sort orders them, and emit places each one with what lies below it. buttonAt reads
 * the result backwards, so it answers for the last collect, and the object pointers in it must
 * still be valid.
 */
#include "desktop/UiTree.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace desktop {

using engine::GameObject;
using engine::Rect;

namespace {

// Searches depth first and stops at the first text. Inactive children are skipped with all they
// hold, so a hidden text does not count as a label.
bool hasTextBelow(const GameObject& o) {
    if (o.getComponent<engine::Text>()) return true;
    const engine::Transform& t = o.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        const GameObject& c = t.child(i)->gameObject();
        if (c.activeInHierarchy() && hasTextBelow(c)) return true;
    }
    return false;
}

}  // namespace

void UiTree::collect(const engine::Engine& engine) {
    items_.clear();
    tops_.clear();
    const engine::Screen& s = engine.screen();
    const Rect screen{engine::Vec2(0.0f, 0.0f),
                      engine::Vec2(static_cast<float>(s.width), static_cast<float>(s.height))};
    // First the top-level rectangles (those with no rectangle above them), then each one's tree
    // in their order.
    engine.forEachObject([&](const engine::GameObject& object) {
        if (object.transform().parent() || !object.activeInHierarchy()) return;
        // The tree only reads the objects; walking needs them non-const for the items' buttons.
        walk(const_cast<GameObject&>(object), screen, false);
    });
    // Ties keep creation order; std::sort with the order as a tie-break needs no scratch buffer
    // (a stable sort would allocate one every frame).
    std::sort(tops_.begin(), tops_.end(), [](const Pending& a, const Pending& b) {
        return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.order < b.order;
    });
    for (const Pending& p : tops_)
        emit(*p.object, p.parentRect, 0);
}

// Goes down through objects without a rectangle and stops at the first one that has it; emit
// handles what is below.
void UiTree::walk(GameObject& object, const Rect& parentRect, bool underRect) {
    if (const engine::UiRect* r = object.getComponent<engine::UiRect>(); r && !underRect) {
        tops_.push_back(Pending{&object, parentRect, r->sortOrder, static_cast<int>(tops_.size())});
        return;
    }
    const engine::Transform& t = object.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        GameObject& c = t.child(i)->gameObject();
        if (c.activeInHierarchy()) walk(c, parentRect, underRect);
    }
}

// An object without a rectangle adds no item and hands its parent's rectangle and depth on
// unchanged, so grouping objects do not affect the layout.
void UiTree::emit(GameObject& object, const Rect& parentRect, int depth) {
    Rect rect = parentRect;
    int below = depth;
    if (const engine::UiRect* r = object.getComponent<engine::UiRect>()) {
        rect = r->placeIn(parentRect);
        UiItem item;
        item.object = &object;
        item.rect = rect;
        item.image = object.getComponent<engine::Image>();
        item.text = object.getComponent<engine::Text>();
        item.button = object.getComponent<engine::Button>();
        item.scrollBar = object.getComponent<engine::ScrollBar>();
        if (item.button) item.hasLabel = hasTextBelow(object);
        item.depth = depth;
        items_.push_back(item);
        below = depth + 1;
    }
    const engine::Transform& t = object.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        GameObject& c = t.child(i)->gameObject();
        if (c.activeInHierarchy()) emit(c, rect, below);
    }
}

engine::Button* UiTree::buttonAt(engine::Vec2 point) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        // Text alone does not catch a press, so one on a caption goes through to what is behind
        // it.
        if (!it->image && !it->button && !it->scrollBar) continue;
        if (!it->rect.contains(point)) continue;
        // The search starts at the object itself, then climbs: a press on an icon inside a button
        // reaches that button.
        for (const engine::Transform* t = &it->object->transform(); t; t = t->parent())
            if (engine::Button* b = t->gameObject().getComponent<engine::Button>()) return b;
        return nullptr;
    }
    return nullptr;
}

}  // namespace desktop
