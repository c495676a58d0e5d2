// A song a player brought keeps its beat: a generated song at a fractional tempo after a 1.3 s
// intro, analysed as an import is, made into a record with its exact period and first beat and
// played over a whole pass and into the next by the bot. At every landing the song's position is
// within a frame of that landing's beat, and those beats are where the song's maker put them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "desktop/AvSync.h"
#include "music/TempoAnalysis.h"
#include "synth/Instruments.h"
#include "synth/ReferenceSongs.h"

namespace {

constexpr double kBpm = 123.7;
constexpr double kFirstBeat = 1.3;

game::SongRef importedSong() {
    synth::ReferenceSong made;
    made.bpm = kBpm;
    made.firstBeat = kFirstBeat;
    made.introBars = 2;  // pads and bass before the drums
    made.groove = synth::Groove::Syncopated;
    made.seconds = 60.0;
    std::vector<float> samples = synth::renderReference(made);
    const music::TempoResult tempo = music::analyseTempo(samples, 2, synth::kRate);
    if (!tempo.steady) return nullptr;
    auto song = std::make_shared<game::Song>();
    song->name = "Imported";
    song->BPM = static_cast<std::int32_t>(std::lround(tempo.bpm));
    song->beatPeriod = tempo.period;
    song->firstBeat = tempo.firstBeat;
    song->song = engine::AudioClip::fromSamples("imported", synth::kRate, 2, std::move(samples));
    return song;
}

TEST(ImportedSongSync, EveryLandingIsOnItsBeatOverAWholePass) {
    const game::SongRef song = importedSong();
    ASSERT_NE(song, nullptr) << "the analysis found no beat";
    // The beats the track uses are the song's own: first and last within a few milliseconds.
    const int last = song->beatCount() - 1;
    EXPECT_NEAR(song->TimeFromBeat(0), kFirstBeat, 0.005);
    EXPECT_NEAR(song->TimeFromBeat(last), kFirstBeat + last * 60.0 / kBpm, 0.005);

    for (const int fps : {60, 300}) {
        const double frameMs = 1000.0 / fps;
        const double toleranceMs = frameMs + 0.05;
        desktop::AvSyncResult r;
        std::string error;
        ASSERT_TRUE(desktop::measureAvSync(song, fps, song->length() + 10.0, &r, &error)) << error;
        EXPECT_EQ(r.misses, 0) << fps;
        EXPECT_GE(r.passes, 1) << fps << ": the run should reach the second pass";
        EXPECT_GE(r.landings, song->beatCount()) << fps;
        EXPECT_LE(r.maxOffsetMs, toleranceMs) << fps << ": worst at landing " << r.worstLanding;
        EXPECT_LE(r.maxDriftMs, 2.0 * toleranceMs) << fps;
    }
}

}  // namespace
