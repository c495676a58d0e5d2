#pragma once
// Pointer input (mouse or one finger). The front end reports raw events as they come; the engine
// samples them once per frame, so a behaviour sees "went down" and "went up" for exactly one frame.
// Screen positions are in pixels with the origin at the bottom-left corner, y up. A press carries
// the control the touch router found under it, so a behaviour can tell a touch on itself from one
// on a control drawn over it.

#include <array>
#include <cstddef>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace engine {

class PointerInput {
  public:
    // Raw events. Front ends, scripts and the bot press through Engine::touch(), which fills in
    // `control`; a bare press (tests of the steering) lands on no control.
    void press(Vec2 at, ObjectId control = {}) { queue(Kind::Press, at, control); }
    void move(Vec2 at) { queue(Kind::Move, at, {}); }
    void release(Vec2 at) { queue(Kind::Release, at, {}); }

    // Frame step 2: fold the events of this frame into the state.
    void sample();

    Vec2 position() const { return position_; }
    bool isHeld() const { return held_; }
    bool wentDown() const { return wentDown_; }
    bool wentUp() const { return wentUp_; }
    // The control that took the latest press that went down (null when it landed on none); it
    // stays until the next press goes down.
    ObjectId pressedControl() const { return pressedControl_; }

  private:
    enum class Kind { Press, Move, Release };
    struct RawEvent {
        Kind kind;
        Vec2 at;
        ObjectId control;
    };
    void queue(Kind kind, Vec2 at, ObjectId control);

    static constexpr std::size_t kMaxEvents = 64;
    std::array<RawEvent, kMaxEvents> events_{};
    std::size_t eventCount_ = 0;
    Vec2 position_{0, 0};
    bool held_ = false;
    bool wentDown_ = false;
    bool wentUp_ = false;
    ObjectId pressedControl_{};
};

}  // namespace engine
