#pragma once
// The interface of one frame: every active object with a rectangle, in drawing order (a parent
// before its children, siblings in order, top-level rectangles by their sort order and then
// creation order), each with its place on the screen. The window draws it, and every press —
// the window's, a script's, the bot's — is hit-tested against it, so a test presses exactly
// what a finger would. It keeps its buffers, so collecting allocates nothing once warm.

#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ui.h"

namespace engine {

class GameObject;

struct UiItem {
    GameObject* object = nullptr;
    Rect rect;
    const Image* image = nullptr;
    const Text* text = nullptr;
    Button* button = nullptr;
    const ScrollBar* scrollBar = nullptr;
    const SceneView* view = nullptr;
    // A text or a glyph on this object or below (a button shows its own then).
    bool hasLabel = false;
    int depth = 0;       // rectangles above it
    float alpha = 1.0f;  // its own and every rectangle's above it, multiplied
};

// Where a press lands in the interface.
struct UiHit {
    // The topmost image, button or scroll bar under the point: what catches the press. Null when
    // the press falls through the whole interface.
    const UiItem* catcher = nullptr;
    // The nearest button at or above the catcher in the hierarchy: the control that takes the
    // press. Null when nothing catches it or a picture outside any button does.
    Button* control = nullptr;
};

class UiTree {
  public:
    void collect(const Engine& engine);
    const std::vector<UiItem>& items() const { return items_; }
    // Rectangles that have closed and are fading out (UiRect::fadeOut), with what is inside
    // them, in the same order: drawn over the items, and nothing else.
    const std::vector<UiItem>& fading() const { return fading_; }

    // What a press at `point` (screen pixels, origin bottom-left) lands on; panels with an image
    // block what lies beneath them.
    UiHit hitAt(Vec2 point) const;
    // The button a press at `point` goes to, or null.
    Button* buttonAt(Vec2 point) const { return hitAt(point).control; }
    // The item drawn for this object, or null when it is not part of the interface now.
    const UiItem* itemOf(const GameObject& object) const;

  private:
    struct Pending {
        GameObject* object;
        Rect parentRect;
        int sortOrder;
        int order;
    };
    void walk(GameObject& object, const Rect& parentRect, bool underRect);
    void emit(GameObject& object, const Rect& parentRect, int depth, float alpha,
              std::vector<UiItem>& into);
    // What is left of a closed rectangle's alpha now, 0 when it is not fading.
    float fadingAlpha(const GameObject& object) const;

    double now_ = 0.0;
    std::vector<UiItem> items_;
    std::vector<UiItem> fading_;
    std::vector<Pending> tops_;
};

}  // namespace engine
