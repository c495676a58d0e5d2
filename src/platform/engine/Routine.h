#pragma once
// Timed routines as C++20 coroutines. A routine is a member function returning Routine that
// awaits waits:
//
//     engine::Routine PowerUps::blink() {
//         co_await engine::WaitSeconds{0.5f};   // game time: slows and stops with the time scale
//         co_await engine::NextFrame{};
//     }
//
// Start it with Behaviour::startRoutine; it runs at once up to its first wait.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace engine {

class Behaviour;
struct FrameClock;

struct WaitSeconds {
    float seconds;
};
struct WaitRealSeconds {  // unscaled time: keeps going at time scale 0
    float seconds;
};
struct NextFrame {};

enum class WaitKind : std::uint8_t { None, GameTime, RealTime, Frame };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0.0f;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        std::suspend_always await_transform(WaitSeconds w) {
            wait = WaitKind::GameTime;
            seconds = w.seconds;
            return {};
        }
        std::suspend_always await_transform(WaitRealSeconds w) {
            wait = WaitKind::RealTime;
            seconds = w.seconds;
            return {};
        }
        std::suspend_always await_transform(NextFrame) {
            wait = WaitKind::Frame;
            seconds = 0.0f;
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    Handle release() { return std::exchange(h_, {}); }

  private:
    explicit Routine(Handle h) : h_(h) {}
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

using RoutineId = std::uint64_t;

// Owns the running routines of one engine and resumes them when their waits are over.
class RoutineScheduler {
  public:
    RoutineScheduler() {
        entries_.reserve(64);
        running_.reserve(8);
    }
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineId start(Behaviour& owner, Routine routine, const FrameClock& clock);
    void stop(RoutineId id);
    void stopAll(const Behaviour& owner);
    // Resume every routine whose wait is over; routines started during this call wait for the
    // next one.
    void tick(const FrameClock& clock);
    std::size_t runningCount() const;
    std::size_t runningCount(const Behaviour& owner) const;

  private:
    struct Entry {
        Routine::Handle handle;
        const Behaviour* owner;
        RoutineId id;
        double wakeAt;       // in game time, or in unscaled time for a real-time wait
        std::int64_t frame;  // the frame it suspended in: it resumes in a later one
        bool realTime;
        bool dead;
    };
    // Resume one entry and schedule its next wait; false when it has finished.
    bool resume(Entry& e, const FrameClock& clock);
    void kill(Entry& e);
    bool isRunning(Routine::Handle h) const;

    std::vector<Entry> entries_;
    // The routines being resumed, innermost last: one may start another, which may stop both.
    std::vector<Routine::Handle> running_;
    RoutineId nextId_ = 1;
};

}  // namespace engine
