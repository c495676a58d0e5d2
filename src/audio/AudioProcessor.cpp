#include "audio/AudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrequencyAnalyser.h"
#include "platform/engine/GameObject.h"

namespace game {

namespace {

std::size_t at(std::int32_t i) {
    return static_cast<std::size_t>(i);
}

// More analysis frames than this due at once (a stall of about a third of a second at
// 44100 Hz and 1024 bins) are not caught up: the analysis starts again from the position.
constexpr double kMostSlotsCaughtUp = 16.0;

}  // namespace

float AudioProcessor::getBandWidth() const {
    return (2.0f / static_cast<float>(bufferSize)) * (static_cast<float>(samplingRate) * 0.5f);
}

int AudioProcessor::freqToIndex(int freq) const {
    const float bw = getBandWidth();
    const auto f = static_cast<float>(freq);
    if (bw / 2.0f > f) return 0;
    if (static_cast<float>(samplingRate / 2) - bw / 2.0f < f) return bufferSize / 2;
    const float fraction = f / static_cast<float>(samplingRate);
    // Halves go to the even neighbour: the default rounding mode.
    return static_cast<int>(std::nearbyint(fraction * static_cast<float>(bufferSize)));
}

void AudioProcessor::computeAverages(std::span<const float> data) {
    const int n = samplingRate / 2;
    for (int i = 0; i < 12; ++i) {
        const int low =
            i == 0 ? 0 : static_cast<int>(static_cast<float>(n) / std::ldexp(1.0f, 12 - i));
        const int high = static_cast<int>(static_cast<float>(n) / std::ldexp(1.0f, 11 - i));
        const int a = freqToIndex(low);
        const int b = freqToIndex(high);
        float total = 0.0f;
        for (int k = a; k <= b; ++k)
            total += data[at(k)];
        averages[at(i)] = total / static_cast<float>(b - a + 1);
    }
}

float AudioProcessor::constrain(float value, float inclusiveMinimum, float inlusiveMaximum) const {
    if (value < inclusiveMinimum) return inclusiveMinimum;
    if (value <= inlusiveMaximum) return value;
    return inlusiveMaximum;
}

void AudioProcessor::tapTempo() {
    const std::int64_t t = wallClockMilliseconds();
    diff = t - lastT;
    entries = entries + 1;
    sum = sum + diff;
    lastT = t;
    nowT = t;
    engine().log().info("average = " + std::to_string(static_cast<std::int32_t>(sum / entries)));
}

void AudioProcessor::changeCameraColor() {
    engine::Random& random = engine().random();
    const float r = random.value();
    const float g = random.value();
    const float b = random.value();
    const engine::Vec4 colour(r, g, b, 1.0f);
    // This object's camera is to clear with a solid colour; the engine's cameras always clear
    // with their clearColor, so there is nothing to switch. Without a main camera there is
    // nothing to colour.
    if (engine::Camera* main = engine().mainCamera()) main->clearColor = colour;
}

void AudioProcessor::onStart() {
    if (!engine::FrequencyAnalyser::validBinCount(
            static_cast<std::size_t>(std::max(0, bufferSize)))) {
        engine().log().error("[AudioProcessor] bufferSize " + std::to_string(bufferSize) +
                             " is not a spectrum size (a power of two from 64 to 8192): \"" +
                             gameObject().name() + "\" detects no beats");
        return;
    }
    blipDelay.assign(at(blipDelayLen), 0);
    onsets.assign(at(colmax), 0.0f);
    scorefun.assign(at(colmax), 0.0f);
    dobeat.assign(at(colmax), 0.0f);
    spectrum.assign(at(bufferSize), 0.0f);
    averages.assign(12, 0.0f);
    acVals.assign(at(maxlag), 0.0f);
    logRatioSquares_.assign(at(colmax), 0.0f);
    squaresPeriod_ = -1;
    alph = gThresh * 100.0f;
    arrays_ = true;
    begin();
}

bool AudioProcessor::begin() {
    audioSource = gameObject().getComponent<engine::AudioSource>();
    engine::AudioSource* source = audioSource.get();
    if (!source || !source->clip || source->clip->frequency <= 0) {
        // The rate comes from the clip: wait for one rather than divide by nothing.
        if (!waitingReported_)
            engine().log().warning("[AudioProcessor] \"" + gameObject().name() +
                                   "\" has no audio source holding a clip: the beat detector "
                                   "waits for one");
        waitingReported_ = true;
        return false;
    }
    samplingRate = source->clip->frequency;
    framePeriod = static_cast<float>(bufferSize) / static_cast<float>(samplingRate);
    previousLevels.assign(at(nBand), 100.0f);
    auco.emplace(maxlag, decay, framePeriod, getBandWidth());
    lastT = wallClockMilliseconds();
    started_ = true;
    return true;
}

void AudioProcessor::update() {
    if (!arrays_) return;
    if (!started_ && !begin()) return;
    engine::AudioSource* source = audioSource.get();
    if (!source || !source->isPlaying()) return;

    // The history's slots, the lags and the tempo weights all count analysis frames of
    // framePeriod, so analysis follows the audio played, not the game's frames: at 300 frames a
    // second most frames analyse nothing, at 30 some analyse twice.
    const double position = static_cast<double>(source->time()) * static_cast<double>(samplingRate);
    const auto slot = static_cast<double>(bufferSize);
    if (!positionKnown_ || source->playCount() != lastPlayCount_ || position < lastPosition_ ||
        position - nextAnalysis_ > kMostSlotsCaughtUp * slot) {
        // A start, a restart, a rewind or loop, or a jump or stall too long to fill: the
        // analysis goes on from here (the history carries over).
        nextAnalysis_ = position;
        lastPlayCount_ = source->playCount();
        positionKnown_ = true;
    }
    lastPosition_ = position;
    // Half a slot of slack: a frame of one framePeriod may render a sample fewer or more.
    bool read = false;
    while (position + 0.5 * slot >= nextAnalysis_) {
        // A second slot in one frame sees the same output, so it adds no onset but keeps the
        // slots in step with the audio.
        if (!read) source->getSpectrumData(spectrum, 0, engine::FftWindow::BlackmanHarris);
        read = true;
        analyseSpectrum();
        nextAnalysis_ += slot;
    }
}

void AudioProcessor::analyseSpectrum() {
    computeAverages(spectrum);
    onSpectrum.invoke(std::span<float>(averages));

    // Onset strength: how much the scaled log levels rose since the last frame.
    float dfx = 0.0f;
    for (int i = 0; i < nBand; ++i) {
        const auto lg = static_cast<float>(std::log10(static_cast<double>(averages[at(i)])));
        const float level = std::max(-100.0f, 20.0f * lg + 160.0f);
        const float scaled = 0.025f * level;
        dfx = dfx + (scaled - previousLevels[at(i)]);
        previousLevels[at(i)] = scaled;
    }
    onsets[at(now)] = dfx;
    auco->newVal(dfx);

    // Beat period: the lag of the weighted autocorrelation's peak. A negative value gives no
    // number and never wins; the smallest lag wins a tie.
    float peak = 0.0f;
    int period = 0;
    for (int i = 0; i < maxlag; ++i) {
        // The root of a negative value is NaN either way; so it skips the library's error path.
        const float a = auco->autoco(i);
        const float v = a >= 0.0f ? std::sqrt(a) : std::numeric_limits<float>::quiet_NaN();
        if (v > peak) {
            peak = v;
            period = i;
        }
        acVals[at(maxlag - 1 - i)] = v;
    }

    alph = 100.0f * gThresh;

    // Cumulative score: the best earlier score about one period back, less the penalty for
    // straying from the period.
    // The squared log ratios depend on the period alone, which seldom changes.
    const int last = std::min(colmax, 2 * period);
    if (period != squaresPeriod_) {
        for (int i = period / 2; i < last; ++i) {
            const float ratio = static_cast<float>(i) / static_cast<float>(period);
            const double ln = std::log(static_cast<double>(ratio));
            logRatioSquares_[at(i)] = static_cast<float>(ln * ln);
        }
        squaresPeriod_ = period;
    }
    float best = -999999.0f;
    for (int i = period / 2; i < last; ++i) {
        int k = now - i;  // (now - i) mod colmax: both lie in 0 .. colmax - 1
        if (k < 0) k += colmax;
        const float s = dfx + scorefun[at(k)] - alph * logRatioSquares_[at(i)];
        if (s > best) best = s;
    }
    scorefun[at(now)] = best;

    const float smallest = *std::min_element(scorefun.begin(), scorefun.end());
    for (float& s : scorefun)
        s -= smallest;

    int leader = 0;
    for (int i = 1; i < colmax; ++i)
        if (scorefun[at(i)] > scorefun[at(leader)]) leader = i;

    dobeat[at(now)] = 0.0f;
    sinceLast = sinceLast + 1;
    if (sinceLast > period / 4 && leader == now) {
        onBeat.invoke();
        blipDelay[0] = 1;
        dobeat[at(now)] = 1.0f;
        sinceLast = 0;
    }

    now = now + 1;
    if (now >= colmax) now = 0;
}

std::int64_t AudioProcessor::wallClockMilliseconds() const {
    // The device's local date-time ticks of 100 ns, in milliseconds.
    return engine().deviceClock().now().localTicks() / 10000;
}

}  // namespace game
