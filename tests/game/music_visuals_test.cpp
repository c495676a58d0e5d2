/*
 * Checks three components that make a scene move with the music or vary with the seed: bars scaled
 * by the beat detector, a shared material recoloured, and a decoration switched on at creation.
 * The bars are driven through the detector's onSpectrum and onBeat events, raised by hand or by
 * playing a click track, and their scales are compared with values worked out here. For the two
 * random ones, a second generator with the same seed predicts the draw. Order matters: the bars
 * need their first frame before an event is raised, and the decorations must be listed before
 * their construction scope ends.
 */
#include <gtest/gtest.h>

#include "engine/AudioFiles.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "audio/AudioProcessor.h"
#include "audio/BeatBars.h"
#include "audio/ChangeMaterialColor.h"
#include "audio/RadomParticles.h"
#include "helpers/QuietEngine.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Renderer.h"

namespace {

// The length of 1024 samples at 44100 Hz, about 0.0232 s. While the music plays, a step of this
// length has to bring exactly one analysed frame.
float frame() {
    return 1024.0f / 44100.0f;
}

using audiotest::clickTrack;

// Level and text must both match in full, so a longer line that contains the text is not counted.
std::size_t linesSaying(const engine::Log& log, engine::LogLevel level, const std::string& text) {
    std::size_t n = 0;
    for (const auto& line : log.lines())
        if (line.level == level && line.text == text) ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// SpectrumEffects: a music object with the detector and a row of bars, as the game scene has.

class Bars : public ::testing::Test {
  protected:
    // Owns the objects made below. The pointers that follow just refer to them and are stale once
    // an object is destroyed.
    engine::Engine e{testhelp::quietOptions()};
    engine::AudioSource* source = nullptr;
    game::AudioProcessor* detector = nullptr;
    engine::GameObject* row = nullptr;
    game::SpectrumEffects* effects = nullptr;
    std::vector<engine::GameObject*> bars;

    // `barCount` bars under one row object; with a detector unless told otherwise. The first
    // frame runs the start hooks.
    void build(std::size_t barCount = 12, bool withDetector = true) {
        {
            // Holds back the creation hooks until the block closes, so the components have their
            // clip, sizes and bar list when the hooks run.
            engine::Engine::Construction scope(e);
            // Without a detector, source and detector stay null, so a test built that way must not
            // use them or call bands().
            if (withDetector) {
                engine::GameObject& music = e.createObject("Music");
                source = &music.addComponent<engine::AudioSource>();
                source->clip = clickTrack(120.0, 20.0);
                detector = &music.addComponent<game::AudioProcessor>();
            }
            row = &e.createObject("Spectrum");
            effects = &row->addComponent<game::SpectrumEffects>();
            effects->height = 10.0f;
            effects->width = 0.5f;
            for (std::size_t i = 0; i < barCount; ++i) {
                // The bars are children of the row, so destroying the row takes them along.
                bars.push_back(&e.createObject("Bar" + std::to_string(i), &row->transform()));
                effects->cubeList.emplace_back(bars.back());
            }
        }
        e.step(frame());
    }

    // Raises the detector's band event the way an analysed frame does.
    void bands(std::span<float> levels) { detector->onSpectrum.invoke(levels); }

    std::vector<engine::Vec3> scales() const {
        std::vector<engine::Vec3> out;
        for (auto* b : bars)
            out.push_back(b->transform().localScale());
        return out;
    }
};

TEST_F(Bars, MoveAFifthOfTheRemainingWayToTheirBandOnEveryAnalysedFrame) {
    build();
    // Levels times height 10: a rise from 0 to 10, a silent band, a band that shrinks a tall bar,
    // one that is already there, and uneven ones.
    std::array<float, 12> levels{1.0f,  0.0f,  0.25f, 0.5f,  0.0f,     2.0f,
                                 0.01f, 1e-6f, 3.7f,  0.33f, 1.0f / 3, 0.9f};
    const std::array<float, 12> start{0.0f, 5.0f, 7.0f, 5.0f, 0.0f, 0.1f,
                                      1.0f, 1.0f, 0.0f, 2.0f, 3.0f, 9.0f};
    // x and z start at 3, away from the width of 0.5, so the checks below show that the bars set
    // them too.
    for (std::size_t i = 0; i < 12; ++i)
        bars[i]->transform().setLocalScale(engine::Vec3(3.0f, start[i], 3.0f));

    std::array<float, 12> expected = start;
    for (int f = 1; f <= 3; ++f) {
        bands(levels);
        for (std::size_t i = 0; i < 12; ++i) {
            // The steps are worked out in the same order as in the component, because the exact
            // comparison below would fail on a difference in rounding.
            expected[i] = expected[i] + 0.2f * (levels[i] * 10.0f - expected[i]);
            const engine::Vec3 s = bars[i]->transform().localScale();
            ASSERT_EQ(s.y, expected[i]) << "bar " << i << ", frame " << f;
            ASSERT_EQ(s.x, 0.5f) << "bar " << i;
            ASSERT_EQ(s.z, 0.5f) << "bar " << i;
        }
    }
    // From 0 towards 10: 2, 3.6, 4.88; the silent band from 5: 4, 3.2, 2.56.
    EXPECT_FLOAT_EQ(bars[0]->transform().localScale().y, 4.88f);
    EXPECT_FLOAT_EQ(bars[1]->transform().localScale().y, 2.56f);
    EXPECT_EQ(bars[4]->transform().localScale().y, 0.0f) << "a silent bar at 0 stays at 0";

    // Each frame leaves 0.8 of the gap, and 0.8 to the power of 300 is about 1e-29. The bars have
    // then arrived as far as a float can tell, and an overshoot below 0 would have shown.
    for (int f = 0; f < 300; ++f)
        bands(levels);
    EXPECT_GE(bars[1]->transform().localScale().y, 0.0f) << "a silent band never goes below 0";
    EXPECT_LT(bars[1]->transform().localScale().y, 1e-6f);
    EXPECT_FLOAT_EQ(bars[0]->transform().localScale().y, 10.0f);
}

// Starts with one frame analysed by hand from a known spectrum, then plays the track and holds
// every bar against the detector's averages on each step. The listeners added here count beats and
// frames beside the bars' own.
TEST_F(Bars, FollowTheDetectorsFramesAndLogEveryBeatWhileTheMusicPlays) {
    build();
    int beats = 0;
    int analysed = 0;
    detector->onBeat.addListener([&] { ++beats; });
    detector->onSpectrum.addListener([&](std::span<float>) { ++analysed; });

    // One analysed frame of a flat spectrum gives every band 0.5: from scale 1 towards 5.
    std::fill(detector->spectrum.begin(), detector->spectrum.end(), 0.5f);
    detector->analyseSpectrum();
    // From 1 towards 5 this gives 1 + 0.2 * (5 - 1) = 1.8.
    for (std::size_t i = 0; i < 12; ++i)
        ASSERT_EQ(bars[i]->transform().localScale().y, 1.0f + 0.2f * (0.5f * 10.0f - 1.0f));

    source->play();
    // 15 s divided by the frame length is just under 646, so the cast leaves 645 frames.
    for (int f = 0; f < static_cast<int>(15.0f / frame()); ++f) {
        // Taken before the step, because the step overwrites the scales that the expected values
        // start from.
        const std::vector<engine::Vec3> before = scales();
        const int analysedBefore = analysed;
        e.step(frame());
        ASSERT_EQ(analysed, analysedBefore + 1);
        // Each bar moved a fifth of the way to this frame's band times the height.
        for (std::size_t i = 0; i < 12; ++i) {
            const float target = detector->averages[i] * 10.0f;
            ASSERT_EQ(bars[i]->transform().localScale().y,
                      before[i].y + 0.2f * (target - before[i].y))
                << "bar " << i << ", frame " << f;
        }
    }
    // Makes sure there were beats to log, since the comparison below would also hold for none.
    ASSERT_GT(beats, 10);
    EXPECT_EQ(linesSaying(e.log(), engine::LogLevel::Info, "Beat!!!"),
              static_cast<std::size_t>(beats));
}

// Runs through a pause and then a stop, playing again in between. In both states the scales and
// the number of beat lines have to stay exactly as they were.
TEST_F(Bars, KeepTheirLastScaleWhileTheDetectorRaisesNothing) {
    build();
    source->play();
    for (int f = 0; f < 200; ++f)
        e.step(frame());
    const std::size_t beatLines = linesSaying(e.log(), engine::LogLevel::Info, "Beat!!!");
    for (const char* how : {"paused", "stopped"}) {
        SCOPED_TRACE(how);
        if (std::string(how) == "paused")
            source->pause();
        else
            source->stop();
        const std::vector<engine::Vec3> held = scales();
        // Bars that had not left their starting scale of 1 would pass the check below for the
        // wrong reason.
        ASSERT_NE(held[11].y, 1.0f) << "the music moved the bars";
        for (int f = 0; f < 60; ++f)
            e.step(frame());
        EXPECT_EQ(scales(), held);
        EXPECT_EQ(linesSaying(e.log(), engine::LogLevel::Info, "Beat!!!"), beatLines);
        source->play();
        e.step(frame());
        EXPECT_NE(scales(), held) << "they follow the music again once it plays";
        // The one frame after resuming has to move the bars without logging a beat, so the count
        // taken before the loop still serves for the second pass.
        EXPECT_EQ(linesSaying(e.log(), engine::LogLevel::Info, "Beat!!!"), beatLines);
    }
}

// Raises the event by hand, so the number of lines does not depend on what the detector hears in a
// clip.
TEST_F(Bars, EachBeatWritesOneLogLine) {
    build();
    for (std::size_t n = 1; n <= 3; ++n) {
        detector->onBeat.invoke();
        EXPECT_EQ(linesSaying(e.log(), engine::LogLevel::Info, "Beat!!!"), n);
    }
    // Three beats make three lines in the whole log, so starting up with a detector writes nothing
    // either.
    EXPECT_EQ(e.log().lines().size(), 3u) << "the beat says nothing else";
}

TEST_F(Bars, WithoutADetectorNothingIsSubscribedAndTheBarsStayStill) {
    build(12, /*withDetector=*/false);
    EXPECT_EQ(e.log().count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Warning, "found no beat detector"));

    // A detector that turns up later is not looked for again: the bars stay where they are.
    engine::GameObject& music = e.createObject("Music");
    auto& late = music.addComponent<game::AudioProcessor>();
    for (int f = 0; f < 5; ++f)
        e.step(frame());
    std::array<float, 12> levels{};
    levels.fill(1.0f);
    late.onSpectrum.invoke(levels);
    late.onBeat.invoke();
    EXPECT_EQ(late.onSpectrum.listenerCount(), 0u);
    EXPECT_EQ(late.onBeat.listenerCount(), 0u);
    EXPECT_EQ(scales(), std::vector<engine::Vec3>(12, engine::Vec3(1, 1, 1)));
    EXPECT_FALSE(e.log().contains("Beat!!!"));
    // Searches for a part of the line, unlike linesSaying(), because the full wording is not given
    // here.
    std::size_t said = 0;
    for (const auto& line : e.log().lines())
        if (line.text.find("found no beat detector") != std::string::npos) ++said;
    EXPECT_EQ(said, 1u) << "said once, at start";
}

// A second subscription would move the bars two steps for each analysed frame and log each beat
// twice, so the counts are checked right after the start and again five frames later.
TEST_F(Bars, SubscribeOnceWhenStarted) {
    build();
    EXPECT_EQ(detector->onSpectrum.listenerCount(), 1u);
    EXPECT_EQ(detector->onBeat.listenerCount(), 1u);
    for (int f = 0; f < 5; ++f)
        e.step(frame());
    EXPECT_EQ(detector->onSpectrum.listenerCount(), 1u);
    EXPECT_EQ(detector->onBeat.listenerCount(), 1u);
    EXPECT_EQ(e.log().count(engine::LogLevel::Warning), 0u);
}

// Scene faults: the bars present still move, and the fault is said once, not every frame.
struct FaultCase {
    const char* name;
    std::size_t barCount;
    int removedBar;  // -1: none
    // A part of the warning is enough, since the log is searched for it.
    const char* message;
};

class BarFaults : public Bars, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(BarFaults, UpdateTheBarsPresentAndSayItOnce) {
    const FaultCase c = GetParam();
    build(c.barCount);
    if (c.removedBar >= 0) {
        e.destroy(*bars[static_cast<std::size_t>(c.removedBar)]);
        // Drops the pointer so that the checks below do not read a destroyed object. The
        // component's own list keeps its entry, and that dead entry is the fault this case needs.
        bars.erase(bars.begin() + c.removedBar);
        // One frame passes between the removal and the first band event, so the bars meet an
        // object that is already gone.
        e.step(frame());
    }
    // Taken after the scene is built, so the + 1 below stands for the four band frames together
    // and leaves out warnings from building.
    const std::size_t warningsBefore = e.log().count(engine::LogLevel::Warning);
    std::array<float, 12> levels{};
    levels.fill(1.0f);
    for (int f = 0; f < 4; ++f)
        bands(levels);
    float expected = 1.0f;
    // From 1 towards 10 the four frames give 2.8, 4.24, 5.392 and 6.3136.
    for (int f = 0; f < 4; ++f)
        expected = expected + 0.2f * (10.0f - expected);
    // Bars after a removed one must be reached too, so one dead entry may not end the update. With
    // no bars the loop checks nothing and the warning is all that counts.
    for (auto* b : bars)
        EXPECT_EQ(b->transform().localScale().y, expected) << b->name();
    EXPECT_EQ(e.log().count(engine::LogLevel::Warning), warningsBefore + 1);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Warning, c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, BarFaults,
    ::testing::Values(FaultCase{"TenBarsForTwelveBands", 10, -1,
                                "has 10 bars for 12 bands: the bands without a bar are not shown"},
                      FaultCase{"NoBars", 0, -1, "has 0 bars for 12 bands"},
                      FaultCase{"ARemovedBar", 12, 3,
                                "bar 3 of \"Spectrum\" is missing or removed"}),
    [](const ::testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

// Bars 12 and 13 have no band and keep their scale of 1. Unlike too few bars, too many bring no
// warning.
TEST_F(Bars, MoreBarsThanBandsLeaveTheExtraBarsAlone) {
    build(14);
    std::array<float, 12> levels{};
    levels.fill(1.0f);
    bands(levels);
    EXPECT_EQ(bars[11]->transform().localScale().y, 1.0f + 0.2f * (10.0f - 1.0f));
    EXPECT_EQ(bars[12]->transform().localScale(), engine::Vec3(1, 1, 1));
    EXPECT_EQ(bars[13]->transform().localScale(), engine::Vec3(1, 1, 1));
    EXPECT_EQ(e.log().count(engine::LogLevel::Warning), 0u);
}

// The detector sits on another object and goes on raising events after the row is gone, so the
// removal has to end both subscriptions.
TEST_F(Bars, RemovedBarsLeaveTheDetectorsEventsSafeToRaise) {
    build();
    source->play();
    for (int f = 0; f < 20; ++f)
        e.step(frame());
    // Takes the bars and the effects component along, so the fixture's pointers to them are not
    // used after this line.
    e.destroy(*row);
    e.step(frame());
    EXPECT_EQ(detector->onSpectrum.listenerCount(), 0u);
    EXPECT_EQ(detector->onBeat.listenerCount(), 0u);
    // Frames of play and beats after the removal call nothing that is gone.
    const std::size_t beatLines = linesSaying(e.log(), engine::LogLevel::Info, "Beat!!!");
    int analysed = 0;
    detector->onSpectrum.addListener([&](std::span<float>) { ++analysed; });
    for (int f = 0; f < 200; ++f)
        e.step(frame());
    detector->onBeat.invoke();
    EXPECT_EQ(analysed, 200) << "the detector goes on analysing";
    EXPECT_EQ(linesSaying(e.log(), engine::LogLevel::Info, "Beat!!!"), beatLines);
}

// ---------------------------------------------------------------------------------------------
// ChangeMaterialColor: one material shared by several renderers.

const std::vector<engine::Vec4> kPalette{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1},
                                         {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}};

// Three renderers share one material and the floor has its own, so a colour that reaches too far
// shows on the floor. It is a plain struct and not a fixture because some tests need several
// scenes with different seeds.
struct Recolour {
    engine::Engine e;
    engine::MaterialRef shared = engine::makeMaterial("Glow", engine::Vec4(0.5f, 0.5f, 0.5f, 1));
    engine::MaterialRef other = engine::makeMaterial("Floor", engine::Vec4(0.2f, 0.2f, 0.2f, 1));
    std::vector<engine::MeshRenderer*> glowing;
    engine::MeshRenderer* floor = nullptr;
    game::ChangeMaterialColor* changer = nullptr;

    explicit Recolour(std::uint64_t seed, std::vector<engine::Vec4> colors = kPalette)
        : e(testhelp::quietOptions(seed)) {
        const engine::PrimitiveShape shapes[] = {engine::PrimitiveShape::Box,
                                                 engine::PrimitiveShape::Sphere,
                                                 engine::PrimitiveShape::Cone};
        for (auto shape : shapes) {
            auto& r = e.createObject("Deco").addComponent<engine::MeshRenderer>();
            r.shape = shape;
            r.material = shared;
            glowing.push_back(&r);
        }
        floor = &e.createObject("Floor").addComponent<engine::MeshRenderer>();
        floor->material = other;
        changer = &e.createObject("Colours").addComponent<game::ChangeMaterialColor>();
        changer->targetMaterial = shared;
        changer->colors = std::move(colors);
        // This first frame must not draw from the generator: the tests expect the first
        // ChangeColor() to take the seed's first draw.
        e.step(frame());
    }

    // Copies the colour after each call, so the result outlives the scene it came from.
    std::vector<engine::Vec4> draws(int n) {
        std::vector<engine::Vec4> out;
        for (int i = 0; i < n; ++i) {
            changer->ChangeColor();
            out.push_back(shared->color);
        }
        return out;
    }
};

TEST(ChangeMaterialColor, RecoloursEveryRendererSharingTheMaterialWithADrawOfTheRunsGenerator) {
    Recolour scene(42);
    // Stays in step with the scene's generator as long as ChangeColor() draws exactly once per
    // call. range(0, 8) has to leave out its upper end, since the palette's indexes run from 0 to
    // 7.
    engine::Random reference(42);
    for (int call = 0; call < 30; ++call) {
        scene.changer->ChangeColor();
        const auto index = static_cast<std::size_t>(reference.range(0, 8));
        for (auto* r : scene.glowing)
            ASSERT_EQ(r->material->color, kPalette[index]) << "call " << call;
        ASSERT_EQ(scene.floor->material->color, engine::Vec4(0.2f, 0.2f, 0.2f, 1))
            << "another material keeps its colour";
    }
    EXPECT_EQ(scene.e.log().count(engine::LogLevel::Warning), 0u);
}

TEST(ChangeMaterialColor, TheSameSeedRepeatsTheColoursAndAnotherChangesThem) {
    // The scene is a temporary that ends with this line, so each comparison below starts again
    // from its seed.
    const auto first = Recolour(7).draws(40);
    EXPECT_EQ(Recolour(7).draws(40), first);
    EXPECT_NE(Recolour(8).draws(40), first);
    // Every colour of the list turns up: the draw covers the whole list, the last one included.
    for (const auto& c : kPalette)
        EXPECT_NE(std::find(first.begin(), first.end(), c), first.end());
}

TEST(ChangeMaterialColor, WithOneColourAlwaysSetsThatColour) {
    for (std::uint64_t seed : {1u, 2u, 99u, 12345u}) {
        Recolour scene(seed, {engine::Vec4(0.1f, 0.2f, 0.3f, 1)});
        for (const auto& c : scene.draws(10))
            EXPECT_EQ(c, engine::Vec4(0.1f, 0.2f, 0.3f, 1)) << "seed " << seed;
    }
}

struct MaterialFault {
    const char* name;
    bool material;
    bool colours;
    const char* message;
};

class ChangeMaterialColorFaults : public ::testing::TestWithParam<MaterialFault> {};

// The five calls all meet the fault, but it is logged once. A refused call must not draw either,
// as that would shift every later random choice of the run.
TEST_P(ChangeMaterialColorFaults, LeaveTheMaterialAndTheGeneratorAloneAndSayItOnce) {
    const MaterialFault c = GetParam();
    Recolour scene(5, c.colours ? kPalette : std::vector<engine::Vec4>{});
    // Taken away after the first frame, so the fault is met in ChangeColor() and not at the start.
    if (!c.material) scene.changer->targetMaterial = nullptr;
    for (int i = 0; i < 5; ++i)
        scene.changer->ChangeColor();
    EXPECT_EQ(scene.shared->color, engine::Vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(scene.e.log().count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(scene.e.log().contains(engine::LogLevel::Warning, c.message));
    // Nothing was drawn: the run's next draw is still its first.
    EXPECT_EQ(scene.e.random().nextUInt(), engine::Random(5).nextUInt());
}

// With both missing, the message names the material, so that check has to come before the one for
// the colours.
INSTANTIATE_TEST_SUITE_P(
    Scenes, ChangeMaterialColorFaults,
    ::testing::Values(MaterialFault{"NoColours", true, false, "\"Colours\" has no colors"},
                      MaterialFault{"NoMaterial", false, true, "has no target material"},
                      MaterialFault{"Neither", false, false, "has no target material"}),
    [](const ::testing::TestParamInfo<MaterialFault>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// RadomParticles: one decoration of a list switched on at creation.

struct Decorations {
    engine::Engine e;
    std::vector<engine::GameObject*> gos;
    game::RadomParticles* chooser = nullptr;

    // `active` gives each decoration's state as the scene sets it.
    Decorations(std::uint64_t seed, const std::vector<bool>& active)
        : e(testhelp::quietOptions(seed)) {
        // The component chooses when its creation hook runs, without a step. The scope delays the
        // hook to the end of this constructor, when the list is full and the scene's own states
        // are set.
        engine::Engine::Construction scope(e);
        auto& holder = e.createObject("Particles");
        chooser = &holder.addComponent<game::RadomParticles>();
        for (std::size_t i = 0; i < active.size(); ++i) {
            auto& g = e.createObject("Variant" + std::to_string(i), &holder.transform());
            g.setActive(active[i]);
            gos.push_back(&g);
            chooser->gos.emplace_back(&g);
        }
    }
};

// Variant 2 is on from the start and has to stay on, whichever one is drawn: the choice switches
// one on and switches none off. A seed that draws 2 therefore changes nothing.
TEST(RadomParticles, SwitchesOnTheVariantTheRunsGeneratorDrawsAndLeavesTheOthers) {
    const std::vector<bool> given{false, false, true, false, false, false};
    std::vector<bool> chosenEver(given.size(), false);
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        std::vector<bool> after;
        {
            // The states are copied out, and the inner block ends this scene before the next one
            // with the same seed is built.
            Decorations scene(seed, given);
            for (auto* g : scene.gos)
                after.push_back(g->activeSelf());
        }
        // The prediction is the first draw of a fresh generator, an index from 0 to 5.
        const auto index = static_cast<std::size_t>(engine::Random(seed).range(0, 6));
        chosenEver[index] = true;
        for (std::size_t i = 0; i < given.size(); ++i)
            ASSERT_EQ(after[i], given[i] || i == index) << "seed " << seed << ", variant " << i;
        // The same seed picks the same variant again.
        Decorations again(seed, given);
        ASSERT_TRUE(again.gos[index]->activeSelf()) << "seed " << seed;
    }
    for (std::size_t i = 0; i < given.size(); ++i)
        EXPECT_TRUE(chosenEver[i]) << "variant " << i << " is never drawn";
}

// A list of one leaves 0 as the sole index, so the seed makes no difference.
TEST(RadomParticles, WithOneDecorationAlwaysSwitchesItOn) {
    for (std::uint64_t seed : {1u, 3u, 77u, 2024u}) {
        Decorations scene(seed, {false});
        EXPECT_TRUE(scene.gos[0]->activeSelf()) << "seed " << seed;
    }
}

TEST(RadomParticles, AnEmptyListOrARemovedDecorationIsSaidAndNothingElseChanges) {
    {
        Decorations scene(1, {});
        EXPECT_TRUE(scene.e.log().contains(engine::LogLevel::Warning,
                                           "\"Particles\" has no decorations to choose from"));
    }
    {
        // Make the entry that seed 1 draws from a two-entry list a removed object.
        const auto index = static_cast<std::size_t>(engine::Random(1).range(0, 2));
        // Built by hand and not through Decorations, because the entry has to be dead before the
        // chooser is created.
        engine::Engine e(testhelp::quietOptions(1));
        auto& gone = e.createObject("Gone");
        auto& kept = e.createObject("Kept");
        kept.setActive(false);
        std::vector<engine::ObjectRef> gos(2);
        gos[index] = engine::ObjectRef(&gone);
        // 1 - index is the other of the two entries, so the live object sits where seed 1 does not
        // draw.
        gos[1 - index] = engine::ObjectRef(&kept);
        e.destroy(gone);
        // Completes the removal, so the ref in the list is already dead when the choice is made.
        e.step(frame());
        // Puts the generator back to the start of seed 1, so the choice draws the index worked out
        // above whatever was drawn before.
        e.random().reseed(1);
        {
            engine::Engine::Construction scope(e);
            auto& holder = e.createObject("Particles");
            holder.addComponent<game::RadomParticles>().gos = gos;
        }
        EXPECT_FALSE(kept.activeSelf()) << "no other variant takes the removed one's place";
        EXPECT_TRUE(e.log().contains(engine::LogLevel::Warning, "is missing or removed"));
    }
}

}  // namespace
