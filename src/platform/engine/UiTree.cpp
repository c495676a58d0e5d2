#include "platform/engine/UiTree.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace engine {

namespace {

bool hasTextBelow(const GameObject& o) {
    if (o.getComponent<Text>()) return true;
    const Transform& t = o.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        const GameObject& c = t.child(i)->gameObject();
        if (c.activeInHierarchy() && hasTextBelow(c)) return true;
    }
    return false;
}

}  // namespace

void UiTree::collect(const Engine& engine) {
    items_.clear();
    tops_.clear();
    const Screen& s = engine.screen();
    const Rect screen{Vec2(0.0f, 0.0f),
                      Vec2(static_cast<float>(s.width), static_cast<float>(s.height))};
    // First the top-level rectangles (those with no rectangle above them), then each one's tree
    // in their order.
    engine.forEachObject([&](const GameObject& object) {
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
        emit(*p.object, p.parentRect, 0, 1.0f);
}

void UiTree::walk(GameObject& object, const Rect& parentRect, bool underRect) {
    if (const UiRect* r = object.getComponent<UiRect>(); r && !underRect) {
        tops_.push_back(Pending{&object, parentRect, r->sortOrder, static_cast<int>(tops_.size())});
        return;
    }
    const Transform& t = object.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        GameObject& c = t.child(i)->gameObject();
        if (c.activeInHierarchy()) walk(c, parentRect, underRect);
    }
}

void UiTree::emit(GameObject& object, const Rect& parentRect, int depth, float alpha) {
    Rect rect = parentRect;
    int below = depth;
    if (const UiRect* r = object.getComponent<UiRect>()) {
        rect = r->placeIn(parentRect);
        UiItem item;
        item.object = &object;
        item.rect = rect;
        item.image = object.getComponent<Image>();
        item.text = object.getComponent<Text>();
        item.button = object.getComponent<Button>();
        item.scrollBar = object.getComponent<ScrollBar>();
        if (item.button) item.hasLabel = hasTextBelow(object);
        item.depth = depth;
        alpha *= engine::clamp01(r->alpha);
        item.alpha = alpha;
        items_.push_back(item);
        below = depth + 1;
    }
    const Transform& t = object.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        GameObject& c = t.child(i)->gameObject();
        if (c.activeInHierarchy()) emit(c, rect, below, alpha);
    }
}

UiHit UiTree::hitAt(Vec2 point) const {
    UiHit hit;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (!it->image && !it->button && !it->scrollBar) continue;
        if (!it->rect.contains(point)) continue;
        hit.catcher = &*it;
        for (const Transform* t = &it->object->transform(); t; t = t->parent())
            if (Button* b = t->gameObject().getComponent<Button>()) {
                hit.control = b;
                break;
            }
        return hit;
    }
    return hit;
}

const UiItem* UiTree::itemOf(const GameObject& object) const {
    for (const UiItem& item : items_)
        if (item.object == &object) return &item;
    return nullptr;
}

}  // namespace engine
