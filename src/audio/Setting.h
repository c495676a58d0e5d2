#pragma once
// A settings switch of the menu. Its name is both the stored key and what it controls: "Sound"
// mutes or unmutes the music; any other name (the menu's other switch is "Tutorial") sets
// whether the mode tutorials show.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"

namespace game {

class Setting : public engine::Behaviour {
  public:
    std::string settingName;
    engine::ObjectRef on;   // the picture of the on state
    engine::ObjectRef off;  // the picture of the off state
    bool isOn = true;

    // Shows the stored state (on when absent). Applying it is left to those who read the key.
    void onCreate() override;
    // The switch's button: flips, shows, stores 1 or 0, and applies the new state.
    void ChangeSetting();

  private:
    void show();
};

}  // namespace game
