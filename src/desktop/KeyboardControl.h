#pragma once
// The keyboard as a second hand on the same screen: the arrow keys (and A, D) drag the one
// finger sideways as a steering drag would, Space or Enter taps the control in focus (the
// screen's main button until Tab moves the focus), Esc taps the open panel's way back. Every tap
// and drag goes through the engine's touch router, so the keyboard reaches only what a finger
// could and the game's rules see an ordinary pointer. No SDL here: the window maps its keys.

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace engine {
class Button;
class Engine;
struct UiItem;
}  // namespace engine

namespace desktop {

enum class KeyAction { None, SteerLeft, SteerRight, Press, Back, FocusNext, FocusPrevious };

// What a key (an SDL keycode) does; Shift turns Tab around.
KeyAction keyAction(int keycode, bool shift);

// Taps the middle of a showing control as a finger would, when a finger there would reach it;
// whether that clicked it.
bool tapControl(engine::Engine& engine, const engine::Button& control);

class KeyboardControl {
  public:
    // Sideways speed of the keyboard's drag, in screen pixels per second of real time: a
    // neighbouring platform's width in about a fifth of a second.
    static constexpr float kSteerSpeed = 700.0f;
    // Height of the keyboard's drag, as a fraction of the screen (low, clear of the HUD).
    static constexpr float kSteerHeight = 0.3f;

    // A key went down or up. Back is the caller's (see back()). A key down of a steering key
    // starts the drag only where a bare touch would land (never on a control); the caller keeps
    // steering keys from it while the mouse or a finger holds the pointer.
    void keyDown(KeyAction action, engine::Engine& engine);
    void keyUp(KeyAction action, engine::Engine& engine);
    // Taps the topmost reachable way back (a panel's close or back button); false when there is
    // none, so Esc pauses instead.
    bool back(engine::Engine& engine);
    // Lifts the keyboard's finger (the window pauses, or a real pointer takes over).
    void releaseAll(engine::Engine& engine);
    // Before each frame: the held steering keys move the drag by `realDelta` seconds' worth.
    void beforeFrame(engine::Engine& engine, float realDelta);

    // The control Space would tap now: the focused one while it can be reached, else the
    // screen's main button; null when nothing but a touch surface can be tapped.
    const engine::Button* target(engine::Engine& engine);
    // target() as the window shows it at `now` (seconds): asked again ten times a second and
    // after every key, since it hit-tests every control against the screen's covers.
    const engine::Button* shownTarget(engine::Engine& engine, double now);
    // The controls Tab walks through, in drawing order: every reachable one but the touch
    // surfaces (a full-screen tap has no place to show a focus). As of the last call.
    const std::vector<const engine::Button*>& order() const { return order_; }
    bool steering() const { return dragging_; }

  private:
    void collect(engine::Engine& engine);
    const engine::Button* mainButton() const;
    void moveFocus(engine::Engine& engine, int step);

    std::vector<const engine::Button*> order_;
    std::vector<const engine::Button*> reachable_;  // touch surfaces included
    engine::Ref<engine::Button> focused_;
    engine::Ref<engine::Button> shown_;
    double shownAt_ = -1.0;
    bool left_ = false;
    bool right_ = false;
    bool dragging_ = false;
    engine::Vec2 at_{0.0f, 0.0f};
};

}  // namespace desktop
