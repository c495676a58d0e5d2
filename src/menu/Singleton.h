#pragma once
// The single-instance base of the scene managers. A manager registers itself when it is created
// and unregisters when it is removed; everyone else asks Singleton<T>::Instance() for it. A
// second live manager of the same type is refused (and logged), not removed.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"

namespace game {

template <class T>
class Singleton : public engine::Behaviour {
  public:
    // The registered instance; null before any registration and once it has been removed.
    static T* Instance() { return instance.get(); }
    static bool IsInitialized() { return instance.get() != nullptr; }

    void onCreate() override {
        if (instance.get() != nullptr) {
            engine().log().error(
                "[Singleton] Trying to instantiate a second instance of a singleton class");
            return;
        }
        instance = engine::Ref<T>(static_cast<T*>(this));
    }

    void onDestroy() override {
        if (instance.get() == this) instance = engine::Ref<T>();
    }

  private:
    static inline engine::Ref<T> instance;
};

}  // namespace game
