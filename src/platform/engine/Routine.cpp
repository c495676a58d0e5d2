#include "platform/engine/Routine.h"

#include <algorithm>

#include "platform/engine/Clock.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() {
    for (Entry& e : entries_)
        kill(e);
}

void RoutineScheduler::kill(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    // A routine that stops itself (by deactivating its own object, say) is destroyed once it
    // has suspended again, never while it runs, nor while a routine it started runs.
    if (e.handle && !isRunning(e.handle)) {
        e.handle.destroy();
        e.handle = {};
    }
}

bool RoutineScheduler::isRunning(Routine::Handle h) const {
    return std::find(running_.begin(), running_.end(), h) != running_.end();
}

bool RoutineScheduler::resume(Entry& e, const FrameClock& clock) {
    Routine::Handle h = e.handle;
    running_.push_back(h);
    h.promise().wait = WaitKind::None;
    h.resume();
    running_.pop_back();
    if (e.dead || h.done()) {
        h.destroy();
        e.handle = {};
        e.dead = true;
        return false;
    }
    auto& p = h.promise();
    e.realTime = p.wait == WaitKind::RealTime;
    const double wait =
        (p.wait == WaitKind::GameTime || e.realTime) ? std::max(0.0f, p.seconds) : 0.0;
    e.wakeAt = (e.realTime ? clock.unscaledTime : clock.gameTime) + wait;
    e.frame = clock.frameCount;
    return true;
}

RoutineId RoutineScheduler::start(Behaviour& owner, Routine routine, const FrameClock& clock) {
    Routine::Handle h = routine.release();
    if (!h) return 0;
    const RoutineId id = nextId_++;
    entries_.push_back(Entry{h, &owner, id, 0.0, clock.frameCount, false, false});
    // The vector may grow while the routine runs, so work on a copy and write it back by id.
    Entry e = entries_.back();
    const bool alive = resume(e, clock);
    for (Entry& slot : entries_)
        if (slot.id == id) {
            if (slot.dead && alive) {
                // Stopped from inside its own first run.
                e.handle.destroy();
                e.handle = {};
                e.dead = true;
            }
            slot = e;
            if (!alive) slot.dead = true;
            break;
        }
    return alive ? id : 0;
}

void RoutineScheduler::stop(RoutineId id) {
    for (Entry& e : entries_)
        if (e.id == id) kill(e);
}

void RoutineScheduler::stopAll(const Behaviour& owner) {
    for (Entry& e : entries_)
        if (e.owner == &owner) kill(e);
}

void RoutineScheduler::tick(const FrameClock& clock) {
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].dead) continue;
        const Entry& pending = entries_[i];
        // Started or suspended during this frame (from an update, say): not before the next.
        const bool due = pending.frame < clock.frameCount &&
                         (pending.realTime ? clock.unscaledTime : clock.gameTime) >= pending.wakeAt;
        if (!due) continue;
        Entry e = entries_[i];
        const bool alive = resume(e, clock);
        // Stopped from inside (entries_[i].dead set by kill while running): the handle was kept
        // for us to destroy.
        if (alive && entries_[i].dead) {
            e.handle.destroy();
            e.handle = {};
            e.dead = true;
        }
        entries_[i] = e;
        if (!alive) entries_[i].dead = true;
    }
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
        entries_.end());
}

std::size_t RoutineScheduler::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

std::size_t RoutineScheduler::runningCount(const Behaviour& owner) const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [&](const Entry& e) { return !e.dead && e.owner == &owner; }));
}

}  // namespace engine
