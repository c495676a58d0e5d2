/*
 * Turns taps against a steady click into one latency figure. TapSession measures each tap through
 * tapOffsetMs and keeps the usable ones, and finish reduces them to a median or a refusal without
 * writing to the store. storeOffsetMs does the writing; it and storedOffsetMs both go through
 * clampOffsetMs, so the limit holds in either direction.
 */
#include "calibration/Calibration.h"

#include <algorithm>
#include <cmath>

#include "menu/StoredProgress.h"
#include "platform/engine/Log.h"
#include "platform/engine/Store.h"

namespace game {

namespace calibration {

// With a period of 0.75 s, a tap at 1.54 s rounds to click 2 at 1.5 s and gives +40 ms, while one
// at 1.46 s gives -40 ms.
double tapOffsetMs(double seconds, double period) {
    if (!(period > 0.0) || !std::isfinite(seconds)) return 0.0;
    const double nearest = std::round(seconds / period) * period;
    // Kept to the microsecond: no tap is timed finer, and the rounding of seconds to
    // milliseconds must not tip a median or a spread over its limit.
    return std::round((seconds - nearest) * 1.0e6) / 1000.0;
}

void TapSession::reset() {
    taps_ = 0;
    usable_ = 0;
    lastClick_ = -1;
}

double TapSession::tap(double seconds) {
    const double offset = tapOffsetMs(seconds, period_);
    const auto click = static_cast<std::int64_t>(std::llround(seconds / period_));
    const bool fresh = click != lastClick_;
    // Updated during the ignored taps too, so a double of the fourth tap is not taken as the first
    // usable one.
    lastClick_ = click;
    ++taps_;
    if (taps_ > kIgnoredTaps && fresh && usable_ < kTaps) offsets_[usable_++] = offset;
    return offset;
}

Outcome TapSession::finish() const {
    Outcome out;
    out.usableTaps = usable_;
    if (usable_ < kMinUsableTaps) {
        out.message = "Calibration refused: " + std::to_string(usable_) +
                      " usable taps, at least " + std::to_string(kMinUsableTaps) +
                      " are needed. Nothing was stored.";
        return out;
    }
    // Only the first usable_ entries count: reset leaves old offsets in the array, so the sort and
    // the spread must stop there.
    std::array<double, kTaps> sorted = offsets_;
    const auto end = sorted.begin() + usable_;
    std::sort(sorted.begin(), end);
    out.spreadMs = sorted[static_cast<std::size_t>(usable_ - 1)] - sorted[0];
    if (out.spreadMs > kMaxSpreadMs) {
        out.message = "Calibration refused: the taps spread over " +
                      std::to_string(std::lround(out.spreadMs)) + " ms (at most " +
                      std::to_string(static_cast<int>(kMaxSpreadMs)) + " ms). Nothing was stored.";
        return out;
    }
    const auto n = static_cast<std::size_t>(usable_);
    // An even count has no middle entry, so 12 taps average the sixth and seventh.
    const double median = n % 2 == 1 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
    out.accepted = true;
    out.offsetMs = clampOffsetMs(std::llround(median), nullptr);
    out.message = "Offset stored: " + msText(out.offsetMs);
    return out;
}

int clampOffsetMs(std::int64_t ms, engine::Log* log) {
    // Clamped while still 64 bits wide, so a huge value cannot wrap when narrowed to int.
    const std::int64_t kept = std::clamp<std::int64_t>(ms, -kMaxOffsetMs, kMaxOffsetMs);
    if (kept != ms && log)
        log->warning("audio offset " + std::to_string(ms) + " ms is outside " +
                     std::to_string(-kMaxOffsetMs) + " to " + std::to_string(kMaxOffsetMs) +
                     " ms; using " + std::to_string(kept) + " ms");
    return static_cast<int>(kept);
}

int storedOffsetMs(engine::Store& store, engine::Log* log) {
    return clampOffsetMs(store.getInt(StoredProgress::kAudioOffsetMs, 0), log);
}

int storeOffsetMs(engine::Store& store, std::int64_t ms, engine::Log* log) {
    const int kept = clampOffsetMs(ms, log);
    store.setInt(StoredProgress::kAudioOffsetMs, kept);
    return kept;
}

std::string msText(double ms) {
    const long rounded = std::lround(ms);
    std::string out = std::to_string(rounded);
    // Tested after rounding, so 0.4 reads as 0 ms without a sign.
    if (rounded > 0) out.insert(out.begin(), '+');
    out += " ms";
    return out;
}

}  // namespace calibration

}  // namespace game
