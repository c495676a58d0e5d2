#include "platform/engine/AudioMixer.h"

#include <cmath>

namespace engine {

void AudioMixer::exposeParameter(std::string_view name, float decibels) {
    for (Parameter& p : parameters_)
        if (p.name == name) {
            p.decibels = decibels;
            return;
        }
    parameters_.push_back(Parameter{std::string(name), decibels});
}

bool AudioMixer::setFloat(std::string_view name, float decibels) {
    for (Parameter& p : parameters_)
        if (p.name == name) {
            p.decibels = decibels;
            return true;
        }
    return false;
}

bool AudioMixer::getFloat(std::string_view name, float* decibels) const {
    for (const Parameter& p : parameters_)
        if (p.name == name) {
            if (decibels) *decibels = p.decibels;
            return true;
        }
    return false;
}

float AudioMixer::gainOf(float decibels) {
    if (decibels <= kSilenceDb) return 0.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

}  // namespace engine
