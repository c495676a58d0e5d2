#pragma once
// Finding a song's tempo and first beat from its decoded samples, for songs a player brings.
//
// Pure functions: interleaved float samples in, a result out; no engine, no files, nothing kept
// between calls. The work is linear in the song's length: one pass of three one-pole filters
// over the samples gives an onset envelope of about 2.9 ms frames (about 10 MB for ten minutes),
// and everything after that reads only the envelope, but for a minute from the middle of the
// song read again for its kick and snare.
//
// The method, briefly:
//   1. Onsets: the energy of a low, a middle and a high band per frame, log-compressed against
//      each band's own mean level; the onset strength is the sum of the rises.
//   2. Coarse tempo: the autocorrelation of the envelope (at a quarter of its rate), scored per
//      candidate period over its first four multiples, the fastest pulse that scores nearly as
//      well as the best; its period read again at the peak of its furthest multiple.
//   3. Exact period and phase: the envelope is folded at candidate periods over ever longer
//      stretches of the song, from both readings; the period whose fold is sharpest wins, and its
//      peak gives the phase of the beat.
//   4. Octave: a clear backbeat (kick and snare taking turns on one level's beats and not on the
//      other's) decides; otherwise the faster level while the half-way point of the beat is
//      nearly as strong as the beat.
//   5. First beat: the beat of that grid nearest to where the music starts (the first frame
//      well above the song's noise floor), so an intro without drums still starts on its beat.
//   6. Confidence: how much sharper the fold at the beat's period is than folds a few per cent
//      off it, where a steady beat smears out and a chance peak of noise or speech does not.
//      Too little: "no steady beat found".
// The FFT of the engine's spectrum read-out is not used: three one-pole filters give the bands
// an onset needs at a tenth of its cost and at a frame of 128 samples rather than 1024.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine {
class AudioClip;
}

namespace music {

inline constexpr double kMinBpm = 60.0;
inline constexpr double kMaxBpm = 200.0;

struct TempoResult {
    bool steady = false;      // a beat was found; false: see `problem`
    double bpm = 0.0;         // beats per minute, fractional
    double period = 0.0;      // seconds per beat: 60 / bpm, kept exact for the track
    double firstBeat = 0.0;   // seconds from the start of the file to its first beat
    double seconds = 0.0;     // the song's length
    double confidence = 0.0;  // 0 (no period at all) to 1 (a fold as sharp as the song allows)
    // The half or the double tempo scored nearly as well: the player may want to change it.
    bool octaveDoubt = false;
    // Why no tempo was given: "no steady beat found", "silent", "too short", "no audio".
    std::string problem;
};

// `samples` interleaved with `channels` channels at `rate` frames a second.
TempoResult analyseTempo(std::span<const float> samples, int channels, int rate);
// The same over 16-bit samples (as decoded files are kept), and over a decoded clip in either form.
TempoResult analyseTempo(std::span<const std::int16_t> samples, int channels, int rate);
TempoResult analyseTempo(const engine::AudioClip& clip);

}  // namespace music
