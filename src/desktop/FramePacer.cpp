/*
 * Turns a target rate into a period and steers each sleep toward a running deadline kept in next_.
 */
#include "desktop/FramePacer.h"

#include <algorithm>

namespace desktop {

double framePeriod(int targetFrameRate, bool vsync) {
    if (targetFrameRate > 0) return 1.0 / targetFrameRate;
    return vsync ? 0.0 : 1.0 / 60.0;
}

double FramePacer::sleepAfterFrame(double now, double period) {
    if (period <= 0.0) {
        next_ = -1.0;
        return 0.0;
    }
    // With a period of 0.010 and next_ at 1.000, a frame ending at 1.004 sleeps 0 and moves next_
    // to 1.010, so the next sleep is shorter.
    if (next_ < 0.0 || now > next_ + period) next_ = now;
    const double sleep = std::max(0.0, next_ - now);
    next_ += period;
    return sleep;
}

}  // namespace desktop
