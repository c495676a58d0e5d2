// The mixer and the sources: levels and routing, resampling, loops, positions, one-shots,
// headless rendering in step with the clock, and pulling from another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Recorder.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"

namespace enginetest {
namespace {

using engine::AudioClip;
using engine::AudioClipRef;
using engine::AudioMixer;
using engine::AudioSource;
using engine::Engine;

// A mono clip whose frame i holds (i + 1) / 100, so every sample tells where it came from.
AudioClipRef ramp(std::size_t frames, int frequency = 44100) {
    // Counting from one makes the first frame 0.01, so it can't be mistaken for silence. Frame 500
    // reads 5.01, far outside the usual sample range, which is harmless because the tests compare
    // raw mixer output.
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = static_cast<float>(i + 1) / 100.0f;
    return AudioClip::fromSamples("ramp", frequency, 1, std::move(s));
}

// The count passed to the vector is in samples, so stereo needs twice as many as mono for the same
// length. At 44100 Hz the clip is not resampled at the rate the mixer starts with.
AudioClipRef constant(float value, std::size_t frames, int channels = 1) {
    return AudioClip::fromSamples(
        "constant", 44100, channels,
        std::vector<float>(frames * static_cast<std::size_t>(channels), value));
}

// Expects interleaved pairs, as pull() returns them, and takes every second value starting from
// index 0. Whatever the right side holds goes unchecked by tests that use this.
std::vector<float> left(const std::vector<float>& stereo) {
    std::vector<float> l;
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        l.push_back(stereo[i]);
    return l;
}

// The device's side is played by the test: update() as the frame would, then one pull.
class Mixing : public ::testing::Test {
  protected:
    // With the device in charge, e.step() does not render, so positions advance only through
    // pull() and each test knows exactly how many frames have passed.
    Mixing() : e(quietOptions()) { e.mixer().setDeviceDriven(true); }

    // Every call makes a new object, even for a repeated name. The engine owns it, so the
    // reference is good only until the object is destroyed and a step has removed it.
    AudioSource& source(const char* name = "Source") {
        return e.createObject(name).addComponent<AudioSource>();
    }
    // The update comes first so that plays, stops and field changes made since the last pull are
    // heard in this block. The buffer starts at -1 so that a sample the mixer leaves unwritten
    // shows up instead of passing for silence.
    std::vector<float> pull(std::size_t frames) {
        e.mixer().update();
        std::vector<float> out(2 * frames, -1.0f);
        e.mixer().render(out);
        return out;
    }

    Engine e;
};

// ----------------------------------------------------------------------------- levels

struct LevelCase {
    const char* name;
    float volume;
    bool mute;
    float groupDb;
    float masterDb;
    float gain;  // expected, on a sample of 0.8
};

// Mixing is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class Levels : public Mixing, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(Levels, VolumeGroupAndMasterMultiply) {
    const LevelCase& c = GetParam();
    auto music = e.mixer().addGroup("Music");
    ASSERT_TRUE(music);
    AudioSource& s = source();
    s.clip = constant(0.8f, 64);
    s.volume = c.volume;
    s.mute = c.mute;
    s.outputGroup = *music;
    ASSERT_TRUE(e.mixer().setLevel(*music, c.groupDb));
    ASSERT_TRUE(e.mixer().setLevel(AudioMixer::kMaster, c.masterDb));
    s.play();
    // Sixteen frames of a 64-frame clip keep its end out of the block, so a zero here can come
    // only from the levels. Both sides are checked.
    const std::vector<float> out = pull(16);
    for (float v : out) {
        if (c.gain == 0.0f)
            ASSERT_EQ(v, 0.0f) << "silence is exact";
        else
            ASSERT_FLOAT_EQ(v, 0.8f * c.gain);
    }
}

// Decibels become gains as 10^(dB/20): -20 gives 0.1 and 6 gives about 1.995, so allThree expects
// 0.5 * 0.1 * 1.995, about 0.0998. By that formula -80 dB would still leave 0.0001, yet the silent
// cases demand exactly zero: -80 and below is a cut-off, not a small gain. A negative volume
// counts as zero and does not invert the wave.
INSTANTIATE_TEST_SUITE_P(
    Mixer, Levels,
    ::testing::Values(LevelCase{"unity", 1.0f, false, 0.0f, 0.0f, 1.0f},
                      LevelCase{"halfVolume", 0.5f, false, 0.0f, 0.0f, 0.5f},
                      LevelCase{"groupMinus20", 1.0f, false, -20.0f, 0.0f, 0.1f},
                      LevelCase{"masterMinus20", 1.0f, false, 0.0f, -20.0f, 0.1f},
                      LevelCase{"allThree", 0.5f, false, -20.0f, 6.0f, 0.5f * 0.1f * 1.9952623f},
                      LevelCase{"groupSilent", 1.0f, false, -80.0f, 0.0f, 0.0f},
                      LevelCase{"belowSilence", 1.0f, false, -120.0f, 0.0f, 0.0f},
                      LevelCase{"masterSilent", 1.0f, false, 0.0f, -80.0f, 0.0f},
                      LevelCase{"muted", 1.0f, true, 0.0f, 0.0f, 0.0f},
                      LevelCase{"negativeVolume", -2.0f, false, 0.0f, 0.0f, 0.0f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Mixing, MusicVolumeIsAnExposedGroupLevelOnlyItsSourcesFollow) {
    // Exposing a name that has no group yet is enough to create the group, which findGroup() then
    // returns under the same name.
    e.mixer().exposeParameter("Music Volume");
    auto music = e.mixer().findGroup("Music Volume");
    ASSERT_TRUE(music);
    AudioSource& track = source("Track");
    AudioSource& effect = source("Effect");
    track.clip = constant(0.5f, 64);
    track.outputGroup = *music;
    effect.clip = constant(0.25f, 64);
    track.play();
    effect.play();
    EXPECT_FLOAT_EQ(pull(4)[0], 0.75f) << "two sources sum";

    ASSERT_TRUE(e.mixer().setFloat("Music Volume", AudioMixer::kSilenceDb));
    float db = 0.0f;
    ASSERT_TRUE(e.mixer().getFloat("Music Volume", &db));
    EXPECT_EQ(db, -80.0f);
    EXPECT_EQ(pull(4)[0], 0.25f) << "the music is silent, the effect is not in its group";

    e.mixer().exposeParameter("Music Volume", -6.0f);  // exposing again sets the level
    // gainOf(-6) is about 0.501, so the sum is 0.5 * 0.501 + 0.25, about 0.5006. The effect stays
    // at 0.25 throughout because it plays outside this group.
    EXPECT_FLOAT_EQ(pull(4)[0], 0.5f * AudioMixer::gainOf(-6.0f) + 0.25f);
}

TEST_F(Mixing, BadParametersAndLevelsChangeNothing) {
    // Starts at a value no level here has, so the check after the failed getFloat() proves that
    // the output was left untouched.
    float db = 1.0f;
    EXPECT_FALSE(e.mixer().setFloat("Nope", 0.0f));
    EXPECT_FALSE(e.mixer().getFloat("Nope", &db));
    EXPECT_EQ(db, 1.0f);
    // Index 7 must be tried before the loop below adds groups, while the master is the only one
    // there is.
    EXPECT_FALSE(e.mixer().exposeParameter("Ghost", engine::MixerGroup{7}));
    EXPECT_FALSE(e.mixer().setLevel(engine::MixerGroup{7}, 0.0f));
    // NaN compares false with everything, so a plain range check could let it through and spoil
    // every later mix. It has to be refused, leaving the master at 0 dB.
    EXPECT_FALSE(e.mixer().setLevel(AudioMixer::kMaster, std::nanf("")));
    EXPECT_EQ(e.mixer().level(AudioMixer::kMaster), 0.0f);
    EXPECT_EQ(e.mixer().addGroup("Master")->index, 0) << "the master is there from the start";
    // Starts at 1 because the master already takes one of the kMaxMixerGroups places. After the
    // loop the table is full and the next new name must fail.
    for (int i = 1; i < engine::kMaxMixerGroups; ++i) {
        // Appended, not "g" + ...: GCC 12 warns falsely (-Wrestrict) on that in a release build.
        std::string name = "g";
        name += std::to_string(i);
        ASSERT_TRUE(e.mixer().addGroup(name));
    }
    EXPECT_FALSE(e.mixer().addGroup("one too many"));
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Error, "one too many"));
}

// ----------------------------------------------------------------------------- samples

TEST_F(Mixing, MonoGoesToBothSidesStereoKeepsItsSidesMoreChannelsFold) {
    struct Case {
        int channels;
        std::vector<float> frame;
        float left;
        float right;
    };
    // In the four-channel case the left side is (0.2 + 0.4) / 2 = 0.3 and the right is (0.1 + 0.3)
    // / 2 = 0.2. Averaging instead of summing keeps the fold within the range of its inputs.
    const Case cases[] = {
        {1, {0.3f}, 0.3f, 0.3f},
        {2, {0.3f, -0.2f}, 0.3f, -0.2f},
        {4, {0.2f, 0.1f, 0.4f, 0.3f}, 0.3f, 0.2f},  // even channels left, odd right, averaged
    };
    for (const Case& c : cases) {
        AudioSource& s = source();
        s.clip = AudioClip::fromSamples("frame", 44100, c.channels, c.frame);
        s.play();
        // One frame more than the clip holds, so the same block also shows the silence after its
        // end.
        const std::vector<float> out = pull(2);
        EXPECT_FLOAT_EQ(out[0], c.left) << c.channels << " channels";
        EXPECT_FLOAT_EQ(out[1], c.right) << c.channels << " channels";
        EXPECT_EQ(out[2], 0.0f) << "the one-frame clip has ended";
        // Destroying only marks the object; the step carries out the removal. Without both, this
        // case's source would still be there when the next one is measured.
        e.destroy(s.gameObject());
        e.step(0.0f);
    }
}

TEST_F(Mixing, AClipAtAnotherRateIsResampledLinearly) {
    struct Case {
        int frequency;
        std::vector<float> expected;  // left, of a ramp 0.01 0.02 0.03 0.04
    };
    // The position moves by clip rate over output rate for each output frame. At 22050 Hz that is
    // 0.5, so output frame 1 is halfway between 0.01 and 0.02. Output frame 7 sits at 3.5, between
    // the last sample and silence, and gives 0.02. At 88200 Hz the step is 2, so frames 0 and 2
    // are heard and position 4 is past the end.
    const Case cases[] = {
        {44100, {0.01f, 0.02f, 0.03f, 0.04f, 0.0f}},
        {22050, {0.01f, 0.015f, 0.02f, 0.025f, 0.03f, 0.035f, 0.04f, 0.02f, 0.0f}},
        {88200, {0.01f, 0.03f, 0.0f}},
    };
    for (const Case& c : cases) {
        AudioSource& s = source();
        s.clip = ramp(4, c.frequency);
        s.play();
        // The two spare frames carry the position past the end at every rate, so the checks on
        // isPlaying() and time() below see a finished clip.
        const std::vector<float> out = left(pull(c.expected.size() + 2));
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.frequency << " Hz, frame " << i;
        EXPECT_FALSE(s.isPlaying()) << c.frequency << " Hz: a clip that does not loop ends";
        EXPECT_EQ(s.time(), 0.0f);
        e.destroy(s.gameObject());
        e.step(0.0f);
    }
}

TEST_F(Mixing, ALoopWrapsToItsStartAndKeepsTheRemainder) {
    AudioSource& s = source();
    s.clip = ramp(4);
    s.loop = true;
    s.play();
    const std::vector<float> out = left(pull(10));
    const std::vector<float> expected{0.01f, 0.02f, 0.03f, 0.04f, 0.01f,
                                      0.02f, 0.03f, 0.04f, 0.01f, 0.02f};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    EXPECT_TRUE(s.isPlaying());
    // Ten frames of a four-frame loop are two full rounds and two frames more, so the position is
    // 2 and not 10.
    EXPECT_FLOAT_EQ(s.time(), 2.0f / 44100.0f);

    // At half the rate a wrap falls between the last frame and the first: interpolate across it.
    s.stop();
    // The first source has to be stopped before this one plays, since pull() returns the sum of
    // all sources.
    AudioSource& slow = source();
    slow.clip = ramp(2, 22050);
    slow.loop = true;
    slow.play();
    // The step is half a frame. Output frame 3 is at position 1.5, between the last sample 0.02
    // and the first 0.01, hence 0.015. Fading towards silence there, as a clip that doesn't loop
    // does, would give 0.01 and an audible dip on each round.
    const std::vector<float> wrapped = left(pull(6));
    const std::vector<float> halfway{0.01f, 0.015f, 0.02f, 0.015f, 0.01f, 0.015f};
    for (std::size_t i = 0; i < halfway.size(); ++i)
        EXPECT_FLOAT_EQ(wrapped[i], halfway[i]) << "frame " << i;
}

TEST_F(Mixing, SixteenBitClipsMixAsTheirSamplesReadInEveryLayout) {
    struct Case {
        int channels;
        bool loop;
        std::vector<std::int16_t> pcm;  // three frames
        std::vector<float> left;        // expected, in steps of 1 / 32767
        std::vector<float> right;
    };
    // Five frames are expected from three-frame clips, so each case also covers the end or the
    // wrap. With three channels the left side averages channels 0 and 2, (100 + 300) / 2 = 200,
    // while the right is channel 1 alone, -100.
    const Case cases[] = {
        {1, false, {100, 200, 300}, {100, 200, 300, 0, 0}, {100, 200, 300, 0, 0}},
        {2,
         false,
         {100, -100, 200, -200, 300, -300},
         {100, 200, 300, 0, 0},
         {-100, -200, -300, 0, 0}},
        {2,
         true,
         {100, -100, 200, -200, 300, -300},
         {100, 200, 300, 100, 200},
         {-100, -200, -300, -100, -200}},
        {3,
         false,
         {100, -100, 300, 200, -200, 400, 300, -300, 500},
         {200, 300, 400, 0, 0},
         {-100, -200, -300, 0, 0}},
    };
    for (const Case& c : cases) {
        AudioSource& s = source();
        s.clip = AudioClip::fromPcm16("pcm", 44100, c.channels,
                                      engine::Pcm16Samples(c.pcm.begin(), c.pcm.end()));
        s.loop = c.loop;
        s.play();
        const std::vector<float> out = pull(c.left.size());
        for (std::size_t f = 0; f < c.left.size(); ++f) {
            // Expected values stay in whole 16-bit steps and are scaled here, so the mix must
            // agree with the scale AudioClip itself uses: 100 becomes 100 / 32767.
            EXPECT_FLOAT_EQ(out[2 * f], c.left[f] / AudioClip::kPcm16Scale)
                << c.channels << " channels, loop " << c.loop << ", frame " << f;
            EXPECT_FLOAT_EQ(out[2 * f + 1], c.right[f] / AudioClip::kPcm16Scale)
                << c.channels << " channels, loop " << c.loop << ", frame " << f;
        }
        EXPECT_EQ(s.isPlaying(), c.loop);
        e.destroy(s.gameObject());
        e.step(0.0f);
    }
}

TEST_F(Mixing, AClipPlayedFromItsVeryEndEndsAtOnceOrLoopsFromItsStart) {
    struct Case {
        int frequency;  // 22050: resampled
        bool loop;
        float first;  // the first frame heard
    };
    for (const Case c : {Case{44100, false, 0.0f}, Case{44100, true, 0.01f},
                         Case{22050, false, 0.0f}, Case{22050, true, 0.01f}}) {
        AudioSource& s = source();
        s.clip = ramp(4, c.frequency);
        s.loop = c.loop;
        // The clip's length is a legal position, one past its last frame: for four frames that is
        // index 4, where no sample exists. The mixer must end or wrap before it reads there.
        s.setTime(s.clip->length());
        s.play();
        const std::vector<float> out = left(pull(4));
        EXPECT_FLOAT_EQ(out[0], c.first) << c.frequency << " Hz, loop " << c.loop;
        EXPECT_EQ(s.isPlaying(), c.loop) << c.frequency << " Hz, loop " << c.loop;
        e.destroy(s.gameObject());
        e.step(0.0f);
    }
}

// ----------------------------------------------------------------------------- positions

TEST_F(Mixing, PlayPauseUnPauseStopAndSetTimeMoveThePositionAsTheGameExpects) {
    AudioSource& s = source();
    s.clip = ramp(1000, 1000);      // one frame a millisecond at 1 kHz...
    e.mixer().setSampleRate(1000);  // ...and the output at the clip's own rate

    s.play();
    // Ten frames at 1 kHz are 10 ms, so the position in seconds can be read straight off the
    // frames pulled.
    EXPECT_FLOAT_EQ(left(pull(10))[0], 0.01f) << "from the start";
    EXPECT_FLOAT_EQ(s.time(), 0.010f);

    s.pause();
    EXPECT_TRUE(s.isPaused());
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(left(pull(5))[4], 0.0f) << "paused is silent";
    EXPECT_FLOAT_EQ(s.time(), 0.010f) << "and holds the position";

    s.unPause();
    // The ten frames heard before the pause were 0 to 9, and the five silent ones did not count,
    // so frame 10 follows with (10 + 1) / 100 = 0.11.
    EXPECT_FLOAT_EQ(left(pull(1))[0], 0.11f) << "frame 10 comes next";
    EXPECT_FLOAT_EQ(s.time(), 0.011f);

    s.setTime(0.5f);
    EXPECT_FLOAT_EQ(s.time(), 0.5f) << "at once, before the render side has seen it";
    // 0.5 s is frame 500 at this rate, which holds 5.01.
    EXPECT_FLOAT_EQ(left(pull(1))[0], 5.01f) << "a seek while playing moves now";

    // Moves on from frame 501 to 601, so that the restart below can be told from simply playing
    // on.
    pull(100);
    // play() on a source that is already playing starts it again from the last position set, here
    // 0.5 s, and not from zero.
    s.play();
    EXPECT_FLOAT_EQ(s.time(), 0.5f);
    EXPECT_FLOAT_EQ(left(pull(1))[0], 5.01f) << "play restarts from the set position";

    // Unlike play(), stop() drops the set position, which is why the next play() begins at frame
    // 0.
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_EQ(left(pull(3))[2], 0.0f);
    s.play();
    EXPECT_FLOAT_EQ(left(pull(1))[0], 0.01f) << "stop rewinds, and forgets the set position";

    s.setTime(99.0f);
    // The clip has 1000 frames at 1000 Hz, so its length is 1 s; a negative time is held at 0 in
    // the same way.
    EXPECT_FLOAT_EQ(s.time(), 1.0f) << "clamped to the clip's length";
    s.setTime(-1.0f);
    EXPECT_EQ(s.time(), 0.0f);
}

TEST_F(Mixing, ANewClipStopsTheSourceAndRewindsIt) {
    AudioSource& s = source();
    s.clip = ramp(100);
    s.play();
    pull(10);
    s.clip = constant(0.5f, 100);
    // The change shows at once, with no pull in between. The new clip stays silent until play() is
    // called, although the old one was playing.
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_EQ(pull(4)[0], 0.0f);
    s.play();
    EXPECT_EQ(pull(4)[0], 0.5f);
}

// While the frame clock follows a sound device, a tap is measured against what the listener
// hears at the frame's moment, not against the blocks rendered ahead of it.
TEST_F(Mixing, ThePositionAsHeardComesFromTheDeviceWhileOneIsHeard) {
    // A device that has taken what was rendered and is heard `latency` behind it.
    struct Device : engine::HeardPosition {
        // Seconds of audio the device has taken so far. The test advances it by hand to match each
        // pull.
        double rendered = 0.0;
        double latency = 0.02;
        // Remembers the position given at the last reading, so asHeard() can tell how much was
        // rendered since. It is mutable because the interface's methods are const.
        mutable double lastHeard = 0.0;
        bool heardSeconds(double* seconds) const override {
            *seconds = lastHeard = rendered - latency;
            return true;
        }
        // The reported position runs ahead by everything rendered after the sound heard at the
        // last reading, so that difference is taken off.
        double asHeard(const std::function<double()>& reported) const override {
            return reported() - (rendered - lastHeard);
        }
    } device;
    AudioSource& s = source();
    s.clip = AudioClip::lengthOnly("song", 10.0f);
    s.play();
    // 4410 frames are 0.1 s at 44100 Hz, the amount entered as rendered on the next line.
    pull(4410);
    device.rendered = 0.1;
    EXPECT_DOUBLE_EQ(s.heardTime(), s.time()) << "no frame has read the device yet";
    // The engine is given a pointer to a local variable, while the fixture's engine outlives this
    // test body. It is therefore detached again before the end.
    e.setHeardPosition(&device);
    e.step(1.0f / 60.0f);
    pull(512);  // the device takes a block during the frame
    device.rendered += 512.0 / 44100.0;
    // The step read 0.1 - 0.02 = 0.08 s as heard. The 512-frame block then moves both time() and
    // rendered on by about 0.0116 s, and the two cancel out in asHeard(), leaving 0.08.
    EXPECT_NEAR(s.time(), 0.1 + 512.0 / 44100.0, 1e-5);
    EXPECT_NEAR(s.heardTime(), 0.08, 1e-5) << "heard at the frame's moment";
    e.setHeardPosition(nullptr);
    e.step(1.0f / 60.0f);
    EXPECT_DOUBLE_EQ(s.heardTime(), s.time());
}

TEST_F(Mixing, ALengthOnlyClipAdvancesInSilenceEndsAndLoops) {
    AudioSource& s = source();
    s.clip = AudioClip::lengthOnly("beat", 1.0f);
    s.play();
    const std::vector<float> out = pull(22050);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
    EXPECT_FLOAT_EQ(s.time(), 0.5f);
    // The second half second reaches the length exactly; the source must stop in this block and
    // not one frame into the next.
    pull(22050);
    EXPECT_FALSE(s.isPlaying()) << "it ends at its length";
    s.loop = true;
    s.play();
    // 1.1 s of a one-second loop leaves 0.1 s. A clip without samples has to wrap by the same
    // arithmetic as one with them.
    pull(44100 + 4410);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0.1f);
}

// ----------------------------------------------------------------------------- one-shots

TEST_F(Mixing, OneShotsOverlapOverTheClipAndEachEndsAtItsLength) {
    AudioSource& s = source();
    s.clip = constant(0.5f, 1000);
    s.play();
    // A one-shot is mixed on top of the source's own clip and starts at the next pull: 0.5 + 0.01,
    // then 0.5 + 0.02.
    s.playOneShot(ramp(4));
    std::vector<float> out = left(pull(2));
    EXPECT_FLOAT_EQ(out[0], 0.51f);
    EXPECT_FLOAT_EQ(out[1], 0.52f);
    s.playOneShot(ramp(4));
    EXPECT_EQ(s.oneShotsPlaying(), 1) << "as of the last block; the second waits for the next";
    // The first one-shot goes on at its third frame, 0.03, while the second starts at its first,
    // 0.01. Two frames later the first has run out.
    out = left(pull(4));
    EXPECT_FLOAT_EQ(out[0], 0.5f + 0.03f + 0.01f) << "two one-shots and the clip";
    EXPECT_FLOAT_EQ(out[1], 0.5f + 0.04f + 0.02f);
    EXPECT_FLOAT_EQ(out[2], 0.5f + 0.03f) << "the first has ended";
    EXPECT_FLOAT_EQ(out[3], 0.5f + 0.04f);
    EXPECT_EQ(s.oneShotsPlaying(), 0) << "and the second with the last of its four frames";
    // Counts the one-shots started, not those sounding, so it stays at 2 after both have ended.
    EXPECT_EQ(s.oneShotCount(), 2u);
    EXPECT_FLOAT_EQ(pull(1)[0], 0.5f);
    EXPECT_TRUE(s.isPlaying()) << "the clip plays on";

    s.playOneShot(nullptr);
    EXPECT_EQ(s.oneShotCount(), 2u) << "no clip, no one-shot";
}

TEST_F(Mixing, OneShotsNeedNoClipFollowTheVolumeAndStopEndsThem) {
    AudioSource& sfx = source("SFX");
    sfx.volume = 0.5f;
    for (int i = 0; i < 3; ++i)
        sfx.playOneShot(constant(0.2f, 100));
    // 3 * 0.2 * 0.5 = 0.3. No clip is assigned to the source, so the one-shots are all there is to
    // hear.
    EXPECT_FLOAT_EQ(pull(1)[0], 0.3f) << "three at half volume";
    EXPECT_FALSE(sfx.isPlaying()) << "playing refers to the clip";
    sfx.stop();
    EXPECT_EQ(pull(1)[0], 0.0f);
    EXPECT_EQ(sfx.oneShotsPlaying(), 0);
}

TEST_F(Mixing, ANinthOneShotTakesTheOldestVoice) {
    AudioSource& sfx = source("SFX");
    sfx.playOneShot(constant(0.5f, 1000));  // the oldest, and the loudest
    for (int i = 1; i < engine::kOneShotVoices; ++i)
        sfx.playOneShot(constant(0.01f, 1000));
    // The seven quiet one-shots add 7 * 0.01 = 0.07, which fills the last of the eight voices.
    // Making the oldest much louder than the rest shows plainly which voice is taken next.
    EXPECT_FLOAT_EQ(pull(1)[0], 0.5f + 0.07f);
    EXPECT_EQ(sfx.oneShotsPlaying(), engine::kOneShotVoices);
    sfx.playOneShot(constant(0.02f, 1000));
    EXPECT_FLOAT_EQ(pull(1)[0], 0.07f + 0.02f) << "the first one-shot gave up its voice";
    EXPECT_EQ(sfx.oneShotsPlaying(), engine::kOneShotVoices);
}

TEST_F(Mixing, AOneShotOfALengthOnlyClipIsSilentAndEndsAtItsLength) {
    AudioSource& s = source();
    s.clip = constant(0.25f, 44100);
    s.play();
    s.playOneShot(AudioClip::lengthOnly("tick", 0.01f));  // 441 frames
    // One frame short of the 441 that 0.01 s lasts, so the one-shot is still counted here and gone
    // after the single frame below.
    const std::vector<float> out = left(pull(440));
    for (float v : out)
        ASSERT_EQ(v, 0.25f);
    EXPECT_EQ(s.oneShotsPlaying(), 1);
    pull(1);
    EXPECT_EQ(s.oneShotsPlaying(), 0);
}

// ----------------------------------------------------------------------------- lifetimes

TEST_F(Mixing, ARemovedSourceFallsSilentItsSlotAndClipsAreFreedOnTheGameThread) {
    // Watches the first clip without keeping it alive, so it expires only once the source, its
    // one-shot voice and the mixer have all let go.
    std::weak_ptr<AudioClip> watched;
    // Far more rounds than there are source slots, so the test passes only if removed sources give
    // theirs back.
    for (int round = 0; round < 3 * engine::kMaxAudioSources; ++round) {
        AudioSource& s = source();
        auto clip = constant(0.5f, 1000);
        if (round == 0) watched = clip;
        s.clip = clip;
        s.loop = true;
        s.play();
        // The same clip plays both ways, 0.5 + 0.5 = 1.0, so a reference held by either the source
        // or a one-shot voice is put to the test.
        s.playOneShot(clip);
        ASSERT_EQ(pull(1)[0], 1.0f) << "round " << round;
        e.destroy(s.gameObject());
        e.step(0.0f);  // the removal, at the end of the frame
        ASSERT_EQ(pull(1)[0], 0.0f) << "round " << round;
    }
    e.mixer().update();  // takes back what the render side let go of
    EXPECT_TRUE(watched.expired()) << "every slot was reused and the first clip freed";
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
}

// ----------------------------------------------------------------------------- headless

TEST(HeadlessAudio, RendersExactlyTheFramesTheClockCovers) {
    struct Case {
        int mixerRate;
        int clipRate;
    };
    for (const Case c : {Case{44100, 44100}, Case{48000, 44100}, Case{44100, 22050}}) {
        Engine e(quietOptions());
        e.mixer().setSampleRate(c.mixerRate);
        AudioSource& s = e.createObject("Track").addComponent<AudioSource>();
        s.clip = AudioClip::lengthOnly("song", 180.0f, c.clipRate);
        s.play();
        e.step(0.0f);
        // 3600 steps of 1/60 s make 60 s, well inside the 180 s clip. 1/60 has no exact float
        // value, so an error in rounding each step to whole frames would pile up over the run.
        for (int i = 0; i < 3600; ++i)
            e.step(1.0f / 60.0f);
        // 60 s to the sample: within half a frame of the clip.
        EXPECT_NEAR(s.time(), 60.0f, 0.5f / static_cast<float>(c.clipRate))
            << c.mixerRate << " Hz out, " << c.clipRate << " Hz clip";
        if (c.mixerRate == c.clipRate) {
            EXPECT_EQ(s.time(), 60.0f);
        }
    }
}

TEST(HeadlessAudio, TheMixerAdvancesInUnscaledTime) {
    Engine e(quietOptions());
    AudioSource& s = e.createObject("Track").addComponent<AudioSource>();
    s.clip = AudioClip::lengthOnly("song", 10.0f);
    s.play();
    e.clock().timeScale = 0.0f;  // the app out of focus
    for (int i = 0; i < 60; ++i)
        e.step(1.0f / 60.0f);
    // Sixty steps of 1/60 s move the track a full second although scaled time stands still.
    EXPECT_EQ(s.time(), 1.0f);
}

// Headless, no one hears the mix, but each source's output is still what its spectrum reads:
// the same as when a device pulls the same frames, for every source's volume, mute and
// one-shots.
TEST(HeadlessAudio, EachSourcesOutputIsKeptAsWhenADevicePulls) {
    // Both rigs are set up alike and differ only in who renders. The source pointers stay usable
    // because each rig's engine owns its objects and lives as long as the rig.
    struct Rig {
        Engine e{quietOptions()};
        std::vector<AudioSource*> sources;
        explicit Rig(bool deviceDriven) {
            e.mixer().setDeviceDriven(deviceDriven);
            for (const float volume : {1.0f, 0.5f, 0.25f, 0.0f}) {
                AudioSource& s = e.createObject("Source").addComponent<AudioSource>();
                s.clip = ramp(30000);
                s.volume = volume;
                s.loop = true;
                sources.push_back(&s);
            }
            sources[2]->mute = true;
            sources[1]->play();
            sources[2]->play();
            sources[3]->play();
            // Source 0 never plays its clip, so its output consists of one-shots alone. Source 2
            // is muted and source 3 has volume 0, which covers the silent paths.
            sources[0]->playOneShot(constant(0.3f, 5000, 2));
        }
    };
    Rig headless(false);
    Rig device(true);
    // 44100 / 60 = 735 frames, the amount one step covers headless, so both rigs stay in step.
    std::vector<float> block(2 * 735);
    for (int frame = 0; frame < 40; ++frame) {
        headless.e.step(1.0f / 60.0f);
        device.e.step(1.0f / 60.0f);
        device.e.mixer().render(block);
        // The first one-shot's 5000 frames ran out in the seventh block. This one starts with the
        // next block and lasts 20000 frames, more than the 19 * 735 = 13965 still to come, so it
        // is sounding when the spectra are read.
        if (frame == 20) {
            headless.sources[0]->playOneShot(constant(0.6f, 20000, 1));
            device.sources[0]->playOneShot(constant(0.6f, 20000, 1));
        }
    }
    std::vector<float> a(1024);
    std::vector<float> b(1024);
    for (std::size_t i = 0; i < headless.sources.size(); ++i)
        for (int channel = 0; channel < 2; ++channel) {
            ASSERT_TRUE(
                headless.sources[i]->getSpectrumData(a, channel, engine::FftWindow::Rectangular));
            ASSERT_TRUE(
                device.sources[i]->getSpectrumData(b, channel, engine::FftWindow::Rectangular));
            // Compared exactly, without a tolerance: both ways must keep the very same samples.
            EXPECT_EQ(a, b) << "source " << i << ", channel " << channel;
            // Only the two audible sources must show something. Without this check, two empty
            // spectra would count as equal.
            if (i < 2) {
                EXPECT_GT(*std::max_element(a.begin(), a.end()), 0.0f) << "source " << i;
            }
        }
}

// ----------------------------------------------------------------------------- threads

// The device's callback on its own thread pulls while the game thread plays, pauses, seeks,
// changes levels and fields, fires one-shots, reads positions and spectra, and adds and removes
// sources. Run under the sanitizers (and by hand under ThreadSanitizer) this shows no race.
TEST(AudioThreads, AnotherThreadPullsWhileTheGameChangesSources) {
    Engine e(quietOptions());
    e.mixer().setDeviceDriven(true);
    e.mixer().exposeParameter("Music Volume");
    const engine::MixerGroup music = *e.mixer().findGroup("Music Volume");
    AudioSource& track = e.createObject("Track").addComponent<AudioSource>();
    AudioSource& sfx = e.createObject("SFX").addComponent<AudioSource>();
    // 4410 frames last 0.1 s, which is the limit that track.time() is held to in the loop below.
    track.clip = constant(0.25f, 4410, 2);
    track.loop = true;
    track.outputGroup = music;
    const AudioClipRef click = constant(0.1f, 300);

    std::atomic<bool> done{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> outOfRange{false};
    // Lets the game thread stop waiting for blocks if the device thread has given up on its time
    // limit.
    std::atomic<bool> deviceDone{false};
    std::thread device([&] {
        std::vector<float> out(2 * 512);
        // Bounded in time even if the game thread stalls; not in blocks, since a busy machine
        // can keep the game thread waiting while this one renders hundreds of thousands.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done.load() && std::chrono::steady_clock::now() < giveUp) {
            e.mixer().render(out);
            for (float v : out)
                if (!(std::fabs(v) <= 0.25f + 0.1f * engine::kOneShotVoices + 0.5f))
                    outOfRange = true;
            blocks.fetch_add(1);
        }
        deviceDone = true;
    });

    std::vector<float> spectrum(256);
    AudioSource* extra = nullptr;
    for (int frame = 0; frame < 3000; ++frame) {
        switch (frame % 7) {
            case 0:
                track.play();
                break;
            case 1:
                track.pause();
                break;
            case 2:
                track.unPause();
                break;
            case 3:
                track.setTime(0.05f);
                break;
            case 4:
                track.volume = (frame % 3) * 0.5f;
                break;
            case 5:
                // Seven is odd, so the frames that land here alternate between even and odd and
                // the music is switched between silent and full.
                e.mixer().setFloat("Music Volume", frame % 2 ? -80.0f : 0.0f);
                break;
            default:
                sfx.playOneShot(click);
                break;
        }
        if (frame % 50 == 0) {
            // The old pointer must not be used after this; the next line replaces it at once. On
            // frame 0 there is nothing to destroy yet.
            if (extra) e.destroy(extra->gameObject());
            extra = &e.createObject("Extra").addComponent<AudioSource>();
            extra->clip = click;
            extra->play();
        }
        EXPECT_LE(track.time(), 0.1f);
        track.getSpectrumData(spectrum, 0, engine::FftWindow::BlackmanHarris);
        e.step(1.0f / 60.0f);  // update() only: the device renders
        // A frame of play lasts many device blocks; here frames come thousands of times faster,
        // so the game thread waits for the device to start and finish a block after this frame's
        // changes (two blocks) instead of filling the command queue whenever the device thread
        // is descheduled on a busy machine.
        for (const long seen = blocks.load(); blocks.load() < seen + 2 && !deviceDone.load();)
            std::this_thread::yield();
    }
    // Must be set before the join, or the device thread would go on until its time limit.
    done = true;
    device.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_FALSE(outOfRange.load());

    // Now this thread renders: everything asked for is in place.
    track.stop();
    sfx.stop();
    if (extra) extra->stop();
    // Passes the stops on to the render side. Calling render() from here is allowed only because
    // the device thread has been joined.
    e.mixer().update();
    // Filled with ones so that any sample the mixer fails to write breaks the check for silence.
    std::vector<float> out(2 * 64, 1.0f);
    e.mixer().render(out);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(track.time(), 0.0f);
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace enginetest
