#pragma once
// A component with game logic. The engine calls its hooks in the frame order written at the top
// of Engine.h.

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace engine {

class Collider;

class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an object active in the hierarchy, and created.
    bool isActiveAndEnabled() const;

    // Timed routines: run at once up to their first wait, then resumed in game time. They end
    // when this behaviour's object is deactivated or removed.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Delayed calls of one of this behaviour's own operations, in game time.
    template <class T>
    void invoke(void (T::*method)(), float delaySeconds) {
        invokeImpl(static_cast<Method>(method), delaySeconds);
    }
    template <class T>
    void cancelInvoke(void (T::*method)()) {
        cancelInvokeImpl(static_cast<Method>(method));
    }
    void cancelInvoke() { cancelInvokeImpl(nullptr); }
    template <class T>
    bool isInvoking(void (T::*method)()) const {
        return isInvokingImpl(static_cast<Method>(method));
    }

    // Hooks. Field values given by the scene or template are in place before onCreate.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    // Most behaviours have no update or late update: these mark that once, and the frame then
    // passes them by without a call.
    virtual void update() { noUpdate_ = true; }
    virtual void lateUpdate() { noLateUpdate_ = true; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onFocusChanged(bool /*hasFocus*/) {}
    virtual void onPauseChanged(bool /*paused*/) {}

    using Method = void (Behaviour::*)();

  private:
    friend class Engine;
    void invokeImpl(Method method, float delaySeconds);
    void cancelInvokeImpl(Method method);
    bool isInvokingImpl(Method method) const;

    bool enabled_ = true;
    bool created_ = false;  // onCreate has run
    bool live_ = false;     // onEnable was the last of onEnable/onDisable to run
    bool started_ = false;  // onStart has run
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool deferred_ = false;  // built inside a construction that has not ended yet
    bool noUpdate_ = false;  // the hooks above were not given: the frame skips them
    bool noLateUpdate_ = false;
    std::size_t slot_ = 0;  // index in the engine's behaviour list
};

}  // namespace engine
