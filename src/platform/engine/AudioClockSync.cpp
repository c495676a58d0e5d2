#include "platform/engine/AudioClockSync.h"

#include <algorithm>
#include <cmath>

namespace engine {

float AudioClockSync::correct(float rawDelta, bool following, double heard, float maximumDelta) {
    const double raw = std::max(0.0, static_cast<double>(rawDelta));
    const double cap = std::max(0.0, static_cast<double>(maximumDelta));
    if (!following || !std::isfinite(heard)) {
        following_ = false;
        difference_ = 0.0;
        return rawDelta;
    }
    if (!following_) {
        // The song has just started (or come back): this frame is as measured, and from here the
        // clock keeps to the heard timeline.
        following_ = true;
        followed_ = heard - std::min(raw, cap);
    }
    const double error = heard - (followed_ + raw);  // what this frame would leave
    const double snapAt = std::max(kMinSnapSeconds, kSnapFrames * raw);
    double delta;
    if (std::fabs(error) > snapAt) {
        // Off by more than a couple of frames: straight to the heard position, never back. A long
        // frame beyond the cap catches up over the next frames, the song having played on.
        delta = std::max(0.0, heard - followed_);
        ++snaps_;
    } else {
        const double bound = kMaxRateCorrection * raw;
        delta = raw + std::clamp(kPullPerFrame * error, -bound, bound);
    }
    delta = std::min(delta, cap);
    followed_ += delta;
    difference_ = heard - followed_;
    return static_cast<float>(delta);
}

}  // namespace engine
