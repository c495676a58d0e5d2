#include "platform/engine/UiTree.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace engine {

namespace {

// A text, or a glyph that says what the control does (an arrow, a gear): a button with one
// needs no label from its name.
// `bySelf`: a child counts when it is active of itself (inside a closed rectangle that fades).
bool hasLabelBelow(const GameObject& o, bool bySelf) {
    if (o.getComponent<Text>()) return true;
    if (const Image* i = o.getComponent<Image>();
        i && i->shape != ImageShape::Box && i->shape != ImageShape::Circle)
        return true;
    const Transform& t = o.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        const GameObject& c = t.child(i)->gameObject();
        if ((bySelf ? c.activeSelf() : c.activeInHierarchy()) && hasLabelBelow(c, bySelf))
            return true;
    }
    return false;
}

}  // namespace

void UiTree::collect(const Engine& engine) {
    items_.clear();
    fading_.clear();
    tops_.clear();
    now_ = engine.clock().unscaledTime;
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
        emit(*p.object, p.parentRect, 0, 1.0f, items_);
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

float UiTree::fadingAlpha(const GameObject& object) const {
    const UiRect* r = object.getComponent<UiRect>();
    if (!r || r->fadeOut <= 0.0f || r->closedAt < 0.0) return 0.0f;
    const double since = now_ - r->closedAt;
    if (since < 0.0 || since >= r->fadeOut) return 0.0f;
    const float left = 1.0f - static_cast<float>(since) / r->fadeOut;
    return left * left;  // quick at first, then gently out
}

void UiTree::emit(GameObject& object, const Rect& parentRect, int depth, float alpha,
                  std::vector<UiItem>& into) {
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
        item.view = object.getComponent<SceneView>();
        if (item.button) item.hasLabel = hasLabelBelow(object, &into == &fading_);
        item.depth = depth;
        alpha *= engine::clamp01(r->alpha);
        item.alpha = alpha;
        into.push_back(item);
        below = depth + 1;
    }
    // Inside a fading rectangle everything is inactive in the hierarchy: what was showing in it
    // is what is active of itself.
    const bool inFading = &into == &fading_;
    const Transform& t = object.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        GameObject& c = t.child(i)->gameObject();
        if (inFading ? c.activeSelf() : c.activeInHierarchy()) {
            emit(c, rect, below, alpha, into);
        } else if (!inFading) {
            if (const float left = fadingAlpha(c); left > 0.0f)
                emit(c, rect, below, alpha * left, fading_);
        }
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
