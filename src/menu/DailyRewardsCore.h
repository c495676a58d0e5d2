#pragma once
// The base of the daily-reward calendar: its own clock (the device's local time, moved on by each
// frame's unscaled time) and its single instance, which survives scene loads.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"

namespace game {

namespace DailyRewardsText {
// "{0:D2}:{1:D2}:{2:D2}": hours, minutes and seconds, each at least two digits. The hours are the
// whole hours of the span, so a wait of more than a day reads as 29:00:00, not 05:00:00; a
// negative span has a leading minus.
std::string formattedTime(engine::TimeSpan span);
}  // namespace DailyRewardsText

template <class T>
class DailyRewardsCore : public engine::Behaviour {
  public:
    bool isSingleton = true;
    engine::DateTime now{};
    engine::Event<bool, std::string> onInitialize;
    bool isInitialized = false;
    // The calendar's single instance; reads as absent once it is removed.
    static inline engine::Ref<T> _instance;

    void TickTime() {
        if (!isInitialized) return;
        now = now.plus(engine::TimeSpan::fromSeconds(engine().clock().unscaledDeltaTime));
    }
    void RefreshTime() { now = engine().deviceClock().now(); }
    static std::string GetFormattedTime(engine::TimeSpan span) {
        return DailyRewardsText::formattedTime(span);
    }

    void onCreate() override {
        if (isSingleton) engine().keepAcrossLoads(gameObject());
        if (_instance && _instance.get() != this) {
            // The calendar of an earlier load goes on. Switch the copy off at once so none of
            // its hooks (nor those of its panel) runs before its removal at the end of the frame.
            gameObject().setActive(false);
            engine().destroy(gameObject());
            return;
        }
        _instance = engine::Ref<T>(static_cast<T*>(this));
    }
    void onStart() override {
        RefreshTime();
        isInitialized = true;
    }
    void onDestroy() override {
        if (_instance.get() == this) _instance = engine::Ref<T>();
    }
};

}  // namespace game
