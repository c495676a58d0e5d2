#pragma once
// Operations of behaviours run after a delay, and objects removed after a delay, in game time.

#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Handle.h"

namespace engine {

class Engine;

class DelayedCalls {
  public:
    DelayedCalls() {
        calls_.reserve(64);
        removals_.reserve(64);
    }

    void add(Behaviour& target, Behaviour::Method method, double dueAt);
    // method == nullptr cancels every call of the target.
    void cancel(const Behaviour& target, Behaviour::Method method);
    bool pending(const Behaviour& target, Behaviour::Method method) const;
    void addRemoval(ObjectId object, double dueAt);

    // Run what is due at `now`, earliest first; what is added meanwhile waits for the next tick.
    void tick(double now, Engine& engine);
    std::size_t pendingCount() const { return calls_.size() + removals_.size(); }

  private:
    struct Call {
        Behaviour* target;
        ObjectId object;
        Behaviour::Method method;
        double dueAt;
        std::uint64_t seq;
    };
    struct Removal {
        ObjectId object;
        double dueAt;
    };
    std::vector<Call> calls_;  // sorted by (dueAt, seq)
    std::vector<Removal> removals_;
    std::uint64_t nextSeq_ = 1;
};

}  // namespace engine
