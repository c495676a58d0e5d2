#pragma once
// The beat detector: while the music plays it folds the spectrum into twelve octave bands once
// for every `framePeriod` of the source's played audio, whatever the game's frame rate, measures
// the onset strength (how much the bands rose), tracks the beat period with a weighted leaky
// autocorrelation and picks beats with a cumulative score over the last `colmax` frames. It
// publishes the bands on every analysed frame (onSpectrum) and each beat (onBeat). The track and
// the hops do not depend on it: they follow the song's stored tempo.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "audio/Autoco.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"

namespace game {

class AudioProcessor : public engine::Behaviour {
  public:
    using OnBeatEventHandler = engine::Event<>;
    // Listeners get the detector's own `averages`, which the next analysed frame overwrites.
    using OnSpectrumEventHandler = engine::Event<std::span<float>>;

    engine::Ref<engine::AudioSource> audioSource;  // replaced by the source on this object
    std::int64_t lastT = 0;  // tap tempo: the last tap (or the start), in milliseconds
    std::int64_t nowT = 0;
    std::int64_t diff = 0;
    std::int64_t entries = 0;
    std::int64_t sum = 0;
    std::int32_t bufferSize = 1024;     // spectrum bins read per frame
    std::int32_t samplingRate = 44100;  // replaced by the clip's rate at start
    std::int32_t nBand = 12;            // bands summed into the onset strength
    float gThresh = 0.1f;               // strength of the tempo-deviation penalty
    std::int32_t blipDelayLen = 16;
    std::vector<std::int32_t> blipDelay = std::vector<std::int32_t>(16, 0);  // [0] = 1 on a beat
    std::int32_t sinceLast = 0;  // frames since the last beat
    float framePeriod = 0.0f;    // seconds one analysis frame stands for: bufferSize / samplingRate
    std::int32_t colmax = 120;   // frames of history
    std::vector<float> spectrum;        // this frame's spectrum, linear magnitudes
    std::vector<float> averages;        // this frame's octave bands
    std::vector<float> acVals;          // this frame's autocorrelation, in reverse lag order
    std::vector<float> onsets;          // onset strength per history slot
    std::vector<float> scorefun;        // cumulative beat score per history slot
    std::vector<float> dobeat;          // 1 where a beat fired in that slot
    std::int32_t now = 0;               // current history slot
    std::vector<float> previousLevels;  // each band's scaled level of the previous frame
    std::int32_t maxlag = 100;          // autocorrelation lags, in frames
    float decay = 0.997f;               // smoothing of the autocorrelation
    std::optional<Autoco> auco;         // made at start
    float alph = 100.0f * 0.1f;         // weight of the tempo-deviation penalty: 100 * gThresh
    OnBeatEventHandler onBeat;
    OnSpectrumEventHandler onSpectrum;

    // Width of one spectrum bin in Hz, as the game maps bins (bufferSize bins up to the rate).
    float getBandWidth() const;
    // The bin of a frequency in Hz, from 0 to bufferSize / 2.
    int freqToIndex(int freq) const;
    // Fills `averages` with the twelve octave bands of `data` (bufferSize bins).
    void computeAverages(std::span<const float> data);
    float constrain(float value, float inclusiveMinimum, float inlusiveMaximum) const;
    // Bound in the scene: logs the mean time between taps (the first from the start).
    void tapTempo();
    // Bound in the scene (for example to onBeat): a random opaque clear colour.
    void changeCameraColor();

    // Everything an analysis frame does after reading the spectrum, on `spectrum` as it holds
    // now: the bands, onSpectrum, the onset, the period, the score and the beat, then the next
    // slot.
    void analyseSpectrum();

    // The detector has its source, its clip's rate and its arrays, and analyses while it plays.
    bool running() const { return started_; }

    void onStart() override;
    void update() override;

  private:
    // Takes the source and its clip's rate and makes the tempo tracker; false while this
    // object has no source holding a clip.
    bool begin();
    // The device clock's local date and time, in milliseconds.
    std::int64_t wallClockMilliseconds() const;

    bool arrays_ = false;   // the arrays are made: bufferSize is one the read-out gives
    bool started_ = false;  // begin() succeeded
    bool waitingReported_ = false;
    // Where in the source's clip, in sample frames, the next analysis frame falls; the play
    // position and play count seen last, to tell a restart, rewind or loop from playing on.
    double nextAnalysis_ = 0.0;
    double lastPosition_ = 0.0;
    std::uint32_t lastPlayCount_ = 0;
    bool positionKnown_ = false;
    // The tempo penalty's squared log of i / period for the period they were worked out for.
    std::vector<float> logRatioSquares_;
    std::int32_t squaresPeriod_ = -1;
};

}  // namespace game
