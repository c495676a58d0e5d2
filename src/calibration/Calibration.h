#pragma once
// Offset calibration: the player taps along to a steady click track, and the median of how far
// each tap lands from its click is the device's latency as this player hears it. Pure arithmetic
// (no engine), so the rules below are tested on their own and the screen only feeds it taps.
//
// Sign: a positive offset means the player hears late and so taps late (a tap after its click).
// The game makes up for it by playing the song that much ahead of the track.

#include <array>
#include <cstdint>
#include <string>

namespace engine {
class Log;
class Store;
}  // namespace engine

namespace game {

namespace calibration {

inline constexpr int kTaps = 16;              // taps a calibration takes
inline constexpr int kIgnoredTaps = 4;        // the first ones, while the player finds the beat
inline constexpr int kMinUsableTaps = 8;      // fewer than this is refused
inline constexpr double kMaxSpreadMs = 80.0;  // latest minus earliest usable offset
inline constexpr int kMaxOffsetMs = 500;      // a stored offset is kept within this either way
inline constexpr int kNudgeMs = 5;            // one press of a nudge button
inline constexpr int kClickBpm = 80;          // the click track's tempo: offsets of ±375 ms read
inline constexpr double kClickPeriod = 60.0 / kClickBpm;

// Where a tap at `seconds` on the click track (the first click at 0) lands from its nearest
// click, in milliseconds, within half a period either way.
double tapOffsetMs(double seconds, double period = kClickPeriod);

// What a finished calibration says.
struct Outcome {
    bool accepted = false;
    int offsetMs = 0;  // the median, rounded, when accepted
    int usableTaps = 0;
    double spreadMs = 0.0;
    std::string message;  // for the player and the log
};

// One calibration in progress. Taps go in in order; a tap on a click already tapped (a double
// tap) counts as a tap but is not usable.
class TapSession {
  public:
    explicit TapSession(double period = kClickPeriod) : period_(period) {}

    void reset();
    // Records a tap at `seconds` on the click track; returns its offset in milliseconds.
    double tap(double seconds);

    int taps() const { return taps_; }
    bool complete() const { return taps_ >= kTaps; }
    int usableTaps() const { return usable_; }
    double period() const { return period_; }
    // The median of the usable taps, or a refusal saying why.
    Outcome finish() const;

  private:
    double period_;
    int taps_ = 0;
    int usable_ = 0;
    std::int64_t lastClick_ = -1;  // the click the last tap went to
    std::array<double, kTaps> offsets_{};
};

// A stored offset within ±kMaxOffsetMs; one outside is brought to the nearest end, with a
// warning in `log` (when given).
int clampOffsetMs(std::int64_t ms, engine::Log* log);

// The stored offset ("audioOffsetMs", 0 when absent), clamped as above.
int storedOffsetMs(engine::Store& store, engine::Log* log);
// Stores `ms`, clamped; returns what was stored.
int storeOffsetMs(engine::Store& store, std::int64_t ms, engine::Log* log);

// "+40 ms", "-5 ms", "0 ms"
std::string msText(double ms);

}  // namespace calibration

}  // namespace game
