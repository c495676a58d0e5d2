#pragma once
// Animator parameters: booleans, integers and triggers by name, plus an enabled flag. What they
// look like is up to the scene's presentation behaviours, which read them and consume triggers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class Animator : public Component {
  public:
    bool enabled = true;

    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;
    // Read and clear a trigger, as a transition that fires on it would.
    bool consumeTrigger(std::string_view name);
    // How often the trigger has been set since the animator was made (for tests and tools).
    std::uint32_t triggerCount(std::string_view name) const;
    // Whether a parameter of that name was declared or set.
    bool hasParameter(std::string_view name) const { return find(name) != nullptr; }

    // Declare parameters up front so that setting them never allocates during play.
    void declareBool(std::string_view name, bool value = false) { param(name).value = value; }
    void declareInteger(std::string_view name, int value = 0) { param(name).value = value; }
    void declareTrigger(std::string_view name) { param(name); }

  private:
    struct Param {
        std::string name;
        int value = 0;  // bool as 0/1, integer, or trigger set as 1
        std::uint32_t sets = 0;
    };
    Param& param(std::string_view name);
    const Param* find(std::string_view name) const;
    std::vector<Param> params_;
};

}  // namespace engine
