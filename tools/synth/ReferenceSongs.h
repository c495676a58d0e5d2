#pragma once
// Songs of known tempo and first beat, to measure the tempo analysis against.
//
// Each is made from a few bars' patterns at an exact, often fractional, tempo: silence before the
// first beat, an intro without drums on some, straight, syncopated, swung, four-on-the-floor and
// half-time drum patterns, and on some a bed of noise. Everything comes from fixed seeds, so a
// song is the same on every run and every machine.

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

enum class Groove { Straight, Syncopated, Swing, FourOnTheFloor, HalfTimeBridge };

struct ReferenceSong {
    std::string id;
    double bpm = 120.0;
    double firstBeat = 0.0;  // seconds of silence before the first note, which is on the beat
    Groove groove = Groove::Straight;
    int introBars = 0;      // bars of pads and bass before the drums come in
    double noise = 0.0;     // amplitude of white noise under the whole file, silence included
    double seconds = 40.0;  // length, to the nearest whole beat
    std::uint64_t seed = 1;
};

const char* grooveName(Groove groove);

// The full reference set: 120 songs over 60 to 200 BPM. Variants 1, 2, … are sets made the same
// way with other tempos, first beats, seeds and pairings of groove, intro and noise: songs the
// analysis was never adjusted on, to check that what holds on the set holds beyond it.
std::vector<ReferenceSong> referenceSet(int variant = 0);

// Interleaved stereo at kRate (44100 Hz).
std::vector<float> renderReference(const ReferenceSong& song);

// Sounds with no steady beat, which the analysis must refuse: white noise, clicks at random
// moments, and speech-like bursts (syllables of uneven length and gaps, pauses between phrases).
enum class NoBeat { Noise, RandomClicks, Speechlike };
const char* noBeatName(NoBeat kind);
std::vector<float> renderNoBeat(NoBeat kind, double seconds, std::uint64_t seed);

}  // namespace synth
