/*
 * Keeps calls and object removals until their game time comes. Calls stay sorted by due time and
 * then by sequence number, while removals are in no order and are scanned whole. Each tick runs
 * the due calls first, then the removals, and looks every object up by id so that one already gone
 * is skipped.
 */
#include "platform/engine/DelayedCalls.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace engine {

void DelayedCalls::add(Behaviour& target, Behaviour::Method method, double dueAt) {
    const Call call{&target, target.gameObject().id(), method, dueAt, nextSeq_++};
    // The sequence number breaks ties, so calls due at the same time run in the order they were
    // added.
    auto at =
        std::upper_bound(calls_.begin(), calls_.end(), call, [](const Call& a, const Call& b) {
            return a.dueAt < b.dueAt || (a.dueAt == b.dueAt && a.seq < b.seq);
        });
    calls_.insert(at, call);
}

void DelayedCalls::cancel(const Behaviour& target, Behaviour::Method method) {
    std::erase_if(calls_, [&](const Call& c) {
        return c.target == &target && (method == nullptr || c.method == method);
    });
}

bool DelayedCalls::pending(const Behaviour& target, Behaviour::Method method) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.target == &target && (method == nullptr || c.method == method);
    });
}

void DelayedCalls::addRemoval(ObjectId object, double dueAt) {
    removals_.push_back(Removal{object, dueAt});
}

void DelayedCalls::tick(double now, Engine& engine) {
    // Calls added during this tick get this number or a higher one and are passed over, so a call
    // that re-adds itself with no delay cannot loop forever.
    const std::uint64_t limit = nextSeq_;
    // Calls run one at a time from the front; a call may add or cancel others, so the vector is
    // searched again after each one.
    for (;;) {
        auto it = std::find_if(calls_.begin(), calls_.end(),
                               [&](const Call& c) { return c.dueAt <= now && c.seq < limit; });
        if (it == calls_.end() || it->dueAt > now) break;
        const Call call = *it;
        // Copied and erased before it runs, since the call may change the vector and invalidate
        // the iterator.
        calls_.erase(it);
        // The target pointer is followed only if its object is still found.
        if (engine.findById(call.object)) (call.target->*call.method)();
    }
    for (std::size_t i = 0; i < removals_.size();) {
        if (removals_[i].dueAt <= now) {
            const ObjectId id = removals_[i].object;
            // The last entry fills the gap, so `i` stays put to examine it next. The entry is gone
            // before destroy() runs.
            removals_[i] = removals_.back();
            removals_.pop_back();
            if (GameObject* obj = engine.findById(id)) engine.destroy(*obj);
        } else {
            ++i;
        }
    }
}

}  // namespace engine
