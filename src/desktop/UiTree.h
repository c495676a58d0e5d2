#pragma once
// The interface as the window sees it in one frame: every active object with a rectangle, in
// drawing order (a parent before its children, siblings in order, top-level rectangles by their
// sort order and then creation order), each with its place on the screen. Presses are hit-tested
// against it topmost first. It keeps its buffers, so collecting allocates nothing once warm.

#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ui.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace desktop {

struct UiItem {
    engine::GameObject* object = nullptr;
    engine::Rect rect;
    const engine::Image* image = nullptr;
    const engine::Text* text = nullptr;
    engine::Button* button = nullptr;
    const engine::ScrollBar* scrollBar = nullptr;
    bool hasLabel = false;  // a text on this object or below it (a button shows its own then)
    int depth = 0;          // rectangles above it
};

class UiTree {
  public:
    void collect(const engine::Engine& engine);
    const std::vector<UiItem>& items() const { return items_; }

    // The button a press at `point` (screen pixels, origin bottom-left) lands on: the topmost
    // image or button under the point catches the press, and the nearest button at or above it in
    // the hierarchy takes it. Null when the press lands on nothing or on a picture outside any
    // button; panels with an image block what lies beneath them.
    engine::Button* buttonAt(engine::Vec2 point) const;

  private:
    struct Pending {
        engine::GameObject* object;
        engine::Rect parentRect;
        int sortOrder;
        int order;
    };
    void walk(engine::GameObject& object, const engine::Rect& parentRect, bool underRect);
    void emit(engine::GameObject& object, const engine::Rect& parentRect, int depth);

    std::vector<UiItem> items_;
    std::vector<Pending> tops_;
};

}  // namespace desktop
