#pragma once
// The mixer: named groups with levels in decibels (-80 is silence), some exposed as parameters
// the game sets by name ("Music Volume"). Sources are routed to a group.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer {
public:
    static constexpr float kSilenceDb = -80.0f;

    // Expose a parameter (a group level) under a name, starting at `decibels`.
    void exposeParameter(std::string_view name, float decibels = 0.0f);
    // Set or read an exposed parameter; false (and nothing changes) when no such parameter exists.
    bool setFloat(std::string_view name, float decibels);
    bool getFloat(std::string_view name, float* decibels) const;

    // Linear gain of a level in decibels; -80 dB and below is exactly 0.
    static float gainOf(float decibels);

private:
    struct Parameter {
        std::string name;
        float decibels;
    };
    std::vector<Parameter> parameters_;
};

}  // namespace engine
