#include "platform/engine/Input.h"

namespace engine {

void PointerInput::queue(Kind kind, Vec2 at, ObjectId control) {
    // A move only sets the position, which the sample leaves at the last event's: fold it into
    // the event before it, so a hitch full of moves never crowds out a press or a release.
    if (kind == Kind::Move && eventCount_ > 0) {
        events_[eventCount_ - 1].at = at;
        return;
    }
    if (eventCount_ == kMaxEvents) {
        // Dozens of presses in one frame: the latest replaces the last one kept.
        events_[eventCount_ - 1] = RawEvent{kind, at, control};
        return;
    }
    events_[eventCount_++] = RawEvent{kind, at, control};
}

void PointerInput::sample() {
    wentDown_ = false;
    wentUp_ = false;
    for (std::size_t i = 0; i < eventCount_; ++i) {
        const RawEvent& e = events_[i];
        position_ = e.at;
        if (e.kind == Kind::Press && !held_) {
            held_ = true;
            wentDown_ = true;
            pressedControl_ = e.control;
        } else if (e.kind == Kind::Release && held_) {
            held_ = false;
            wentUp_ = true;
        }
    }
    eventCount_ = 0;
}

}  // namespace engine
