#pragma once
// Small fixtures shared by the engine tests: a behaviour that writes every hook it receives to a
// shared journal (and can act from inside any hook), and a quiet engine.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helpers/QuietEngine.h"
#include "platform/engine/Engine.h"

namespace enginetest {

using Journal = std::vector<std::string>;

using testhelp::quietOptions;

// Writes "<label>.<hook>" for each hook. The `when...` actions run after the entry is written.
class Recorder : public engine::Behaviour {
  public:
    using Action = std::function<void(Recorder&)>;

    std::string label = "?";
    Journal* journal = nullptr;
    Action whenCreated, whenEnabled, whenStarted, whenUpdated, whenLateUpdated, whenDisabled,
        whenDestroyed, whenTriggered;

    int updates = 0;
    int triggers = 0;
    engine::Collider* lastOther = nullptr;
    float lastDelta = -1.0f;

    void onCreate() override { note("create", whenCreated); }
    void onEnable() override { note("enable", whenEnabled); }
    void onStart() override { note("start", whenStarted); }
    void update() override {
        ++updates;
        lastDelta = engine().clock().deltaTime;
        note("update", whenUpdated);
    }
    void lateUpdate() override { note("late", whenLateUpdated); }
    void onDisable() override { note("disable", whenDisabled); }
    void onDestroy() override { note("destroy", whenDestroyed); }
    void onTriggerEnter(engine::Collider& other) override {
        ++triggers;
        lastOther = &other;
        note("trigger", whenTriggered);
    }
    void onFocusChanged(bool hasFocus) override { write(hasFocus ? "focus" : "blur"); }

    // Targets for delayed calls.
    void ping() { write("ping"); }
    void pong() { write("pong"); }

    void write(std::string_view what) {
        if (journal) journal->push_back(label + "." + std::string(what));
    }

  private:
    void note(std::string_view hook, const Action& action) {
        write(hook);
        if (action) action(*this);
    }
};

// Adds a recorder whose label, journal and actions are in place before its creation hook, the way
// a scene would wire it.
inline Recorder& addRecorder(engine::GameObject& o, Journal& journal, std::string label,
                             const std::function<void(Recorder&)>& wire = {}) {
    engine::Engine::Construction scope(o.engine());
    auto& r = o.addComponent<Recorder>();
    r.label = std::move(label);
    r.journal = &journal;
    if (wire) wire(r);
    return r;
}

inline void stepFrames(engine::Engine& e, int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        e.step(dt);
}

// The entries of a journal that start with a prefix, e.g. one label's hooks.
inline Journal only(const Journal& journal, std::string_view prefix) {
    Journal out;
    for (const std::string& s : journal)
        if (std::string_view(s).substr(0, prefix.size()) == prefix) out.push_back(s);
    return out;
}

}  // namespace enginetest
