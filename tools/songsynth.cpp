// velmora_songsynth: writes the bundled songs' audio as OGG Vorbis.
//
//   velmora_songsynth OUTDIR [SONG...]      (no SONG: every song)
//
// The songs are synthesised rather than recorded so that their tempo is known exactly: every
// note sits on a sample computed from the beat grid, the first kick starts at sample 0 and a song
// lasts a whole number of beats. The platforms are laid from that tempo, so a song whose beat
// drifted from its record would put the hops out of step with the music. Everything, the noise
// of the drums included, comes from fixed seeds: every run decodes to the same audio.

#include <sndfile.h>

#include "synth/Instruments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using namespace synth;

constexpr int kBeatsPerBar = 4;

// ---------------------------------------------------------------------------------------------
// Songs

enum class Part { Intro, Verse, Chorus, Break, Outro };

struct Section {
    Part part;
    int bars;
    std::array<int, 4> chords;  // scale degree of each bar's chord, repeated every four bars
};

struct SongPlan {
    std::string_view id;  // file stem
    std::string_view title;
    int bpm;
    int root;  // MIDI note of the key's tonic in the bass octave
    bool minor;
    std::uint64_t seed;
    std::vector<Section> sections;
};

const std::vector<SongPlan>& songPlans() {
    static const std::vector<SongPlan> plans = {
        {"amber_drift",
         "Amber Drift",
         100,
         45,
         true,
         0xA3B1,  // A minor
         {{Part::Intro, 4, {0, 5, 2, 6}},
          {Part::Verse, 8, {0, 5, 2, 6}},
          {Part::Chorus, 8, {3, 5, 6, 0}},
          {Part::Break, 4, {5, 6, 0, 0}},
          {Part::Verse, 8, {0, 5, 2, 6}},
          {Part::Chorus, 8, {3, 5, 6, 0}}}},
        {"neon_steps",
         "Neon Steps",
         120,
         36,
         false,
         0x5E0E,  // C major
         {{Part::Intro, 8, {0, 4, 5, 3}},
          {Part::Verse, 8, {0, 4, 5, 3}},
          {Part::Chorus, 8, {5, 3, 0, 4}},
          {Part::Break, 4, {3, 4, 5, 4}},
          {Part::Verse, 8, {0, 4, 5, 3}},
          {Part::Chorus, 8, {5, 3, 0, 4}},
          {Part::Outro, 4, {0, 4, 5, 0}}}},
        // 128 BPM puts a beat on a whole frame only every eight beats: keep the bars even.
        {"skyline_rush",
         "Skyline Rush",
         128,
         40,
         true,
         0x51C7,  // E minor
         {{Part::Intro, 4, {0, 3, 6, 2}},
          {Part::Verse, 8, {0, 3, 6, 2}},
          {Part::Chorus, 8, {5, 6, 0, 4}},
          {Part::Break, 4, {5, 6, 3, 4}},
          {Part::Verse, 8, {0, 3, 6, 2}},
          {Part::Chorus, 12, {5, 6, 0, 4}},
          {Part::Outro, 4, {0, 3, 6, 0}}}},
    };
    return plans;
}

class Composer {
  public:
    explicit Composer(const SongPlan& plan)
        : plan_(plan), rng_(plan.seed), noise_(plan.seed ^ 0x9E37) {
        for (const Section& s : plan.sections)
            bars_ += s.bars;
    }

    int beats() const { return bars_ * kBeatsPerBar; }
    std::int64_t frameAt(double beat) const {
        return static_cast<std::int64_t>(std::llround(beat * 60.0 * kRate / plan_.bpm));
    }

    Bus render() {
        Bus drums(frameAt(beats())), bass(drums.frames()), pad(drums.frames()),
            lead(drums.frames());
        const std::array<std::vector<int>, 2> motifs = {makeMotif(false), makeMotif(true)};
        int bar = 0;
        for (const Section& s : plan_.sections) {
            for (int b = 0; b < s.bars; ++b) {
                const int chord = s.chords[static_cast<std::size_t>(b % 4)];
                const bool lastBar = b == s.bars - 1;
                const bool songEnd = bar == bars_ - 1;
                playDrums(drums, s.part, bar, b, lastBar && !songEnd);
                playBass(bass, s.part, bar, chord);
                playPad(pad, s.part, bar, chord);
                if (s.part == Part::Verse || s.part == Part::Chorus || s.part == Part::Break)
                    playMelody(lead, s.part, bar, b, chord, motifs[s.part == Part::Chorus ? 1 : 0]);
                ++bar;
            }
        }
        return mix(drums, bass, pad, lead);
    }

  private:
    // MIDI note of a scale degree (may be negative or above 6) counted from the key's tonic.
    int note(int degree, int octave) const {
        static constexpr std::array<int, 7> major = {0, 2, 4, 5, 7, 9, 11};
        static constexpr std::array<int, 7> minor = {0, 2, 3, 5, 7, 8, 10};
        const auto& scale = plan_.minor ? minor : major;
        const int wrapped = ((degree % 7) + 7) % 7;
        const int octaves = (degree - wrapped) / 7;
        return plan_.root + 12 * (octave + octaves) + scale[static_cast<std::size_t>(wrapped)];
    }

    void playDrums(Bus& bus, Part part, int bar, int inSection, bool fill) {
        const double b0 = bar * kBeatsPerBar;
        if (inSection == 0 && (part == Part::Chorus || (part == Part::Verse && bar > 0)))
            crash(bus, frameAt(b0), 0.22, noise_);
        for (int beat = 0; beat < kBeatsPerBar; ++beat) {
            // The kick holds the beat everywhere; the break drops it to half time.
            const bool halfTime = part == Part::Break;
            if (!halfTime || beat % 2 == 0) kick(bus, frameAt(b0 + beat), 0.95, noise_);
            const bool backbeat = beat % 2 == 1;
            if (part != Part::Intro && !halfTime && backbeat && !(fill && beat == 3))
                snare(bus, frameAt(b0 + beat), 0.5, noise_);
            if (part != Part::Break && (part != Part::Intro || inSection > 0)) {
                hat(bus, frameAt(b0 + beat), 0.07, false, noise_);
                const bool open = part == Part::Chorus && beat == 3;
                hat(bus, frameAt(b0 + beat + 0.5), open ? 0.13 : 0.16, open, noise_);
                if (part == Part::Chorus) {
                    hat(bus, frameAt(b0 + beat + 0.25), 0.04, false, noise_);
                    hat(bus, frameAt(b0 + beat + 0.75), 0.05, false, noise_);
                }
            }
        }
        if (fill) {  // a roll into the next section over the last two beats
            for (int i = 0; i < 6; ++i)
                snare(bus, frameAt(b0 + 2.0 + i * (2.0 / 6.0)), 0.18 + 0.05 * i, noise_);
        }
    }

    void playBass(Bus& bus, Part part, int bar, int chord) {
        const double b0 = bar * kBeatsPerBar;
        const double eighth = 0.5;
        const int root = note(chord, 0);
        const int fifth = note(chord + 4, 0);
        switch (part) {
            case Part::Intro:
                return;
            case Part::Verse:  // off-beat eighths, leaving the beat to the kick
                for (int beat = 0; beat < kBeatsPerBar; ++beat)
                    bassNote(bus, frameAt(b0 + beat + eighth), frameAt(0.42),
                             beat == 3 ? fifth : root, 0.45);
                return;
            case Part::Chorus: {
                static constexpr std::array<int, 8> pattern = {0, 12, 0, 12, 7, 12, 0, 7};
                for (int i = 1; i < 8; ++i) {
                    const int p = pattern[static_cast<std::size_t>(i)];
                    const int midi = p == 7 ? fifth : root + p;
                    bassNote(bus, frameAt(b0 + i * eighth), frameAt(0.4), midi, 0.42);
                }
                return;
            }
            case Part::Break:
                bassNote(bus, frameAt(b0), frameAt(3.8), root, 0.35);
                return;
            case Part::Outro:
                for (int beat = 0; beat < kBeatsPerBar; ++beat)
                    bassNote(bus, frameAt(b0 + beat + eighth), frameAt(0.42), root, 0.4);
                return;
        }
    }

    void playPad(Bus& bus, Part part, int bar, int chord) {
        const double b0 = bar * kBeatsPerBar;
        const std::array<int, 3> tones = {note(chord, 2), note(chord + 2, 2), note(chord + 4, 2)};
        const double gain = part == Part::Chorus ? 0.26 : part == Part::Verse ? 0.14 : 0.2;
        if (part == Part::Chorus) {  // stabs on every beat push the chorus along
            for (int beat = 0; beat < kBeatsPerBar; ++beat)
                padChord(bus, frameAt(b0 + beat), frameAt(0.55), tones, gain);
        } else {
            padChord(bus, frameAt(b0), frameAt(kBeatsPerBar - 0.05), tones, gain);
        }
    }

    // A two-bar phrase as 16 eighth slots: -1 rests, -2 holds the previous note, otherwise a
    // scale step above the bar's chord root. Sung over new chords, the same steps become a
    // sequence, which is what makes the melody recognisable from bar to bar.
    std::vector<int> makeMotif(bool busy) {
        static constexpr std::array<std::array<int, 16>, 3> calm = {{
            {1, -2, 1, 1, 1, -2, 1, -2, 1, -2, -2, 1, 1, -2, -2, -2},
            {1, -2, -2, 1, -2, 1, 1, -2, 1, -2, -2, -2, 1, 1, 1, -2},
            {-1, -1, 1, 1, 1, -2, 1, -2, 1, -2, 1, 1, 1, -2, -2, -1},
        }};
        static constexpr std::array<std::array<int, 16>, 3> lively = {{
            {1, 1, 1, -2, 1, 1, 1, -2, 1, 1, 1, 1, 1, -2, 1, -2},
            {1, -2, 1, 1, -2, 1, 1, 1, 1, -2, 1, 1, -2, 1, 1, -2},
            {1, 1, -2, 1, 1, -2, 1, 1, 1, 1, -2, 1, 1, 1, -2, -2},
        }};
        const auto& rhythm = busy ? lively[static_cast<std::size_t>(rng_.below(3))]
                                  : calm[static_cast<std::size_t>(rng_.below(3))];
        std::vector<int> steps(16);
        int previous = busy ? 4 : 2;
        for (std::size_t i = 0; i < 16; ++i) {
            if (rhythm[i] != 1) {
                steps[i] = rhythm[i];
                continue;
            }
            int step;
            if (i % 4 == 0) {  // on the beat: a chord tone near the last note
                static constexpr std::array<int, 4> chordTones = {0, 2, 4, 7};
                step = chordTones[static_cast<std::size_t>(rng_.below(4))];
                if (std::abs(step - previous) > 4)
                    step = chordTones[static_cast<std::size_t>(rng_.below(3))];
            } else {  // between beats: a step up or down
                step = previous + (rng_.below(2) ? 1 : -1);
            }
            step = std::clamp(step, -2, 9);
            steps[i] = previous = step;
        }
        return steps;
    }

    void playMelody(Bus& bus, Part part, int bar, int inSection, int chord,
                    const std::vector<int>& motif) {
        const double b0 = bar * kBeatsPerBar;
        const int octave = part == Part::Chorus ? 3 : 2;
        const std::size_t half = static_cast<std::size_t>(inSection % 2) * 8;
        const bool phraseEnd = inSection % 4 == 3;
        const double gain = part == Part::Break ? 0.14 : 0.2;
        for (std::size_t i = 0; i < 8; ++i) {
            int step = motif[half + i];
            if (step < 0) continue;
            std::size_t held = 1;
            while (i + held < 8 && motif[half + i + held] == -2)
                ++held;
            // Every fourth bar lands home: its last note becomes the chord's root.
            bool last = true;
            for (std::size_t k = i + held; k < 8; ++k)
                if (motif[half + k] >= 0) last = false;
            if (phraseEnd && last) step = 0;
            const double start = b0 + 0.5 * static_cast<double>(i);
            const std::int64_t from = frameAt(start);
            const std::int64_t to = frameAt(start + 0.5 * static_cast<double>(held) - 0.06);
            leadNote(bus, from, to - from, note(chord + step, octave), gain);
        }
    }

    // Mixes the buses: the pad ducks under every kick, the lead gets a dotted-eighth echo, and
    // the sum is limited softly. The last beat fades out so the song ends without a click.
    Bus mix(const Bus& drums, const Bus& bass, const Bus& pad, const Bus& lead) const {
        Bus out(drums.frames());
        const std::int64_t beatFrames = frameAt(1.0);
        const std::int64_t echo = frameAt(0.75);
        std::vector<float> echoL(lead.left), echoR(lead.right);
        for (std::int64_t i = echo; i < out.frames(); ++i) {
            const auto k = static_cast<std::size_t>(i), j = static_cast<std::size_t>(i - echo);
            echoL[k] += 0.35f * echoR[j];  // ping-pong between the sides
            echoR[k] += 0.35f * echoL[j];
        }
        const std::int64_t fadeFrom = out.frames() - beatFrames;
        for (std::int64_t i = 0; i < out.frames(); ++i) {
            const auto k = static_cast<std::size_t>(i);
            const double sinceBeat =
                static_cast<double>(
                    i - frameAt(std::floor(static_cast<double>(i) * plan_.bpm / (60.0 * kRate)))) /
                kRate;
            const double duck = 1.0 - 0.55 * std::exp(-sinceBeat / 0.09);
            double l = drums.left[k] + bass.left[k] + duck * pad.left[k] + echoL[k];
            double r = drums.right[k] + bass.right[k] + duck * pad.right[k] + echoR[k];
            double fade = 1.0;
            if (i >= fadeFrom)
                fade = 1.0 - static_cast<double>(i - fadeFrom) / static_cast<double>(beatFrames);
            out.left[k] = static_cast<float>(fade * std::tanh(0.9 * l));
            out.right[k] = static_cast<float>(fade * std::tanh(0.9 * r));
        }
        return out;
    }

    const SongPlan& plan_;
    Rng rng_;    // the melodies' choices
    Rng noise_;  // the drums' noise
    int bars_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Output

bool writeOgg(const std::filesystem::path& file, const Bus& bus, std::string* error) {
    // Written beside the target and renamed into place, so an interrupted build never leaves a
    // half-written song that looks finished.
    std::filesystem::path part = file;
    part += ".part";
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* sf = sf_open(part.c_str(), SFM_WRITE, &info);
    if (!sf) {
        *error = "cannot create " + part.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    double quality = 0.3;  // libsndfile's 0..1 scale: about 96 kbit/s, plenty for these sounds
    sf_command(sf, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    std::vector<float> chunk;
    constexpr std::int64_t kChunk = 8192;
    bool ok = true;
    for (std::int64_t at = 0; at < bus.frames() && ok; at += kChunk) {
        const std::int64_t n = std::min(kChunk, bus.frames() - at);
        chunk.resize(static_cast<std::size_t>(2 * n));
        for (std::int64_t i = 0; i < n; ++i) {
            chunk[static_cast<std::size_t>(2 * i)] = bus.left[static_cast<std::size_t>(at + i)];
            chunk[static_cast<std::size_t>(2 * i + 1)] =
                bus.right[static_cast<std::size_t>(at + i)];
        }
        ok = sf_writef_float(sf, chunk.data(), n) == n;
    }
    if (!ok) *error = "cannot write " + part.string() + ": " + sf_strerror(sf);
    if (sf_close(sf) != 0 && ok) {
        *error = "cannot finish " + part.string();
        ok = false;
    }
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(part, file, ec);
        if (ec) {
            *error =
                "cannot rename " + part.string() + " to " + file.string() + ": " + ec.message();
            ok = false;
        }
    }
    if (!ok) std::filesystem::remove(part, ec);
    return ok;
}

void usage(std::FILE* to) {
    std::fprintf(to, "usage: velmora_songsynth OUTDIR [SONG...]\nsongs:");
    for (const SongPlan& p : songPlans())
        std::fprintf(to, " %.*s", static_cast<int>(p.id.size()), p.id.data());
    std::fprintf(to, "\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) == "--help") {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::filesystem::path outDir = argv[1];
    std::vector<const SongPlan*> chosen;
    for (int i = 2; i < argc; ++i) {
        const auto it = std::find_if(songPlans().begin(), songPlans().end(),
                                     [&](const SongPlan& p) { return p.id == argv[i]; });
        if (it == songPlans().end()) {
            std::fprintf(stderr, "velmora_songsynth: no song named \"%s\"\n", argv[i]);
            usage(stderr);
            return 2;
        }
        chosen.push_back(&*it);
    }
    if (chosen.empty())
        for (const SongPlan& p : songPlans())
            chosen.push_back(&p);

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "velmora_songsynth: cannot create %s: %s\n", outDir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    for (const SongPlan* plan : chosen) {
        Composer composer(*plan);
        const Bus audio = composer.render();
        const std::filesystem::path file = outDir / (std::string(plan->id) + ".ogg");
        std::string error;
        if (!writeOgg(file, audio, &error)) {
            std::fprintf(stderr, "velmora_songsynth: %s\n", error.c_str());
            return 1;
        }
        std::printf("velmora_songsynth: %s: \"%.*s\", %d BPM, %d beats, %.2f s\n",
                    file.filename().c_str(), static_cast<int>(plan->title.size()),
                    plan->title.data(), plan->bpm, composer.beats(),
                    static_cast<double>(audio.frames()) / kRate);
    }
    return 0;
}
