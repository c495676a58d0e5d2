#include "platform/engine/Input.h"

namespace engine {

void PointerInput::queue(Kind kind, Vec2 at) {
    if (eventCount_ == kMaxEvents) {
        // More events in one frame than we keep: fold moves together, keep presses and releases.
        if (kind == Kind::Move && events_[eventCount_ - 1].kind == Kind::Move) {
            events_[eventCount_ - 1].at = at;
        } else {
            events_[eventCount_ - 1] = RawEvent{kind, at};
        }
        return;
    }
    events_[eventCount_++] = RawEvent{kind, at};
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
        } else if (e.kind == Kind::Release && held_) {
            held_ = false;
            wentUp_ = true;
        }
    }
    eventCount_ = 0;
}

}  // namespace engine
