/*
 * Drives the ground controller frame by frame in a small scene and checks the strip of pieces it
 * keeps around its holder. build sets up the camera, the holder and pieces already laid; the tests
 * then step the engine and read currentRooms, the controller's live list. The camera's size sets
 * how far the controller looks each way: it lays a piece while none begins past the limit ahead
 * and destroys pieces that end before the limit behind. Checks run every quarter second of game
 * time, so frame counts translate directly into checks.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "track/GroudController.h"

namespace {

using engine::Vec3;

constexpr float kFrame = 1.0f / 64.0f;  // exact in binary: a check every 16 frames at scale 1

// A ground piece: a root with a "floor" child whose local z scale is the piece's length.
engine::TemplateRef room(const std::string& name, float length, const char* floorName = "floor") {
    // The builder keeps the floorName pointer, not a copy of the text, and can run after room has
    // returned, so the name must outlive the template; the callers pass string literals. The floor
    // is given no offset from the root, so the root's position is the middle of the piece.
    return engine::makeTemplate(name, [length, floorName](engine::GameObject& root) {
        engine::GameObject& floor = root.engine().createObject(floorName, &root.transform());
        floor.transform().setLocalScale(Vec3(8.0f, 0.2f, length));
    });
}

float lengthOf(const engine::GameObject& piece) {
    // Dereferences the result of find, so it may be called only for a piece that has a "floor"
    // child.
    return piece.transform().find("floor")->localScale().z;
}
float startOf(const engine::GameObject& piece) {
    return piece.transform().position().z - 0.5f * lengthOf(piece);
}
float endOf(const engine::GameObject& piece) {
    return startOf(piece) + lengthOf(piece);
}

class GroundStrip : public ::testing::Test {
  protected:
    engine::Engine e{[] {
        engine::EngineOptions o;
        // The fixed seed makes the random choice of templates repeat from run to run, which the
        // test that expects both kinds of piece relies on.
        o.seed = 2024;
        o.echoLog = false;
        o.screen = engine::Screen{1000, 1000};  // aspect 1: the look distance is 2 x the size
        return o;
    }()};
    game::GroudController* ground = nullptr;

    // A main camera of the given orthographic size (none for 0), a holder at z with the
    // controller, and pieces already in the scene at the given centres.
    void build(float orthographicSize, float holderZ, std::vector<engine::TemplateRef> rooms,
               const std::vector<float>& laidCentres = {}, float laidLength = 4.0f) {
        engine::Engine::Construction scope(e);
        if (orthographicSize > 0.0f) {
            engine::GameObject& cam = e.createObject("Main Camera");
            cam.setTag("MainCamera");
            auto& camera = cam.addComponent<engine::Camera>();
            camera.orthographic = true;
            camera.orthographicSize = orthographicSize;
        }
        std::vector<engine::ObjectRef> laid;
        for (float centre : laidCentres)
            laid.emplace_back(e.instantiate(*room("Laid", laidLength), Vec3(0.0f, 0.0f, centre),
                                            engine::Quat(1, 0, 0, 0)));
        engine::GameObject& holder = e.createObject("GroundHolder");
        holder.transform().setPosition(Vec3(0.0f, 0.0f, holderZ));
        ground = &holder.addComponent<game::GroudController>();
        ground->availableRooms = std::move(rooms);
        ground->currentRooms = std::move(laid);
    }

    // The pieces must join end to end from `from`, each at x = y = 0.
    void expectEndToEnd(float from) const {
        float end = from;
        for (const engine::ObjectRef& piece : ground->currentRooms) {
            ASSERT_TRUE(piece);
            EXPECT_EQ(startOf(*piece), end);
            EXPECT_EQ(piece->transform().position().x, 0.0f);
            EXPECT_EQ(piece->transform().position().y, 0.0f);
            end = endOf(*piece);
        }
    }
    std::size_t logged(const std::string& text) {
        std::size_t n = 0;
        for (const engine::LogLine& line : e.log().lines())
            if (line.text.find(text) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(GroundStrip, LaysOnePieceAQuarterSecondEndToEndFromZeroUntilTheLookAheadIsCovered) {
    build(5.0f, 0.0f, {room("Short", 3.0f), room("Long", 5.0f)});  // looks 10 units each way
    std::vector<int> layFrames;
    // 300 frames hold 19 checks, far more than are needed: with pieces of 3 and 5 the fourth or
    // fifth is the first that can begin past 10 (5 + 5 is exactly 10, which is not past it, and 3
    // + 3 + 3 is 9).
    for (int frame = 1; frame <= 300; ++frame) {
        const std::size_t before = ground->currentRooms.size();
        e.step(kFrame);
        const std::size_t after = ground->currentRooms.size();
        ASSERT_LE(after, before + 1) << "at most one piece per check";
        if (after > before) layFrames.push_back(frame);
    }
    EXPECT_EQ(ground->screenWidthInPoints, 10.0f);
    ASSERT_GE(layFrames.size(), 3u);
    for (std::size_t i = 0; i < layFrames.size(); ++i)
        EXPECT_EQ(layFrames[i], 1 + 16 * static_cast<int>(i)) << "one check per 0.25 s";

    expectEndToEnd(0.0f);
    const auto& rooms = ground->currentRooms;
    EXPECT_GT(startOf(*rooms.back()), 10.0f) << "it stops once a piece begins past the limit";
    for (std::size_t i = 0; i + 1 < rooms.size(); ++i)
        EXPECT_LE(startOf(*rooms[i]), 10.0f) << "and not before";
    bool sawShort = false, sawLong = false;
    for (const engine::ObjectRef& piece : rooms) {
        sawShort = sawShort || piece->name() == "Short";
        sawLong = sawLong || piece->name() == "Long";
    }
    EXPECT_TRUE(sawShort && sawLong) << "templates are drawn at random";
}

struct ScaleCase {
    float timeScale;
    int expectedPieces;  // after three seconds of real time
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << "time scale " << c.timeScale;
}

class GroundTimeScale : public GroundStrip, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(GroundTimeScale, ChecksRunInGameTime) {
    const ScaleCase c = GetParam();
    build(50.0f, 0.0f, {room("Piece", 2.0f)});  // room for 50 pieces: the clock alone limits
    e.clock().timeScale = c.timeScale;
    // 192 frames are 3 s. At scale 1 the checks fall on frames 1, 17 and so on to 177, which is
    // the twelfth; the next would be 193.
    for (int i = 0; i < 3 * 64; ++i)
        e.step(kFrame);
    EXPECT_EQ(ground->currentRooms.size(), static_cast<std::size_t>(c.expectedPieces));
    expectEndToEnd(0.0f);
}

// At 1: a check at once and every 16 frames. At 0.3: 0.9 s of game time, so four checks. At 0:
// only the check made when the routine starts.
INSTANTIATE_TEST_SUITE_P(Scales, GroundTimeScale,
                         ::testing::Values(ScaleCase{1.0f, 12}, ScaleCase{0.3f, 4},
                                           ScaleCase{0.0f, 1}));

TEST_F(GroundStrip, DestroysOnlyPiecesThatEndBeforeTheRemoveLimit) {
    // Holder at 100, looking 10 each way: keep pieces ending at 90 or later.
    build(5.0f, 100.0f, {room("Piece", 4.0f)}, {87.0f, 88.5f, 88.0f, 200.0f});
    // The references are copied before the step because removal shifts the list's indices. An
    // ObjectRef turns false once its object is destroyed, which is how the checks below tell a
    // destroyed piece from one merely dropped from the list.
    const engine::ObjectRef behind = ground->currentRooms[0];       // ends at 89
    const engine::ObjectRef overlapping = ground->currentRooms[1];  // 86.5 .. 90.5
    const engine::ObjectRef touching = ground->currentRooms[2];     // ends exactly at 90
    const engine::ObjectRef ahead = ground->currentRooms[3];        // begins past the add limit

    e.step(kFrame);  // the first check
    EXPECT_FALSE(behind);
    ASSERT_EQ(ground->currentRooms.size(), 3u) << "nothing added: a piece begins past 110";
    EXPECT_EQ(ground->currentRooms[0], overlapping);
    EXPECT_EQ(ground->currentRooms[1], touching);
    EXPECT_EQ(ground->currentRooms[2], ahead);
    EXPECT_TRUE(overlapping && touching && ahead);
}

TEST_F(GroundStrip, RidesAlongWithItsHolderWithoutGapsOrPileUp) {
    build(5.0f, 0.0f, {room("Short", 3.0f), room("Long", 5.0f)});
    engine::Transform& holder = ground->transform();
    const std::size_t objectsAtStart = e.objectCount();
    std::size_t most = 0;
    for (int i = 0; i < 64 * 30; ++i) {  // 30 s at 10 units a second
        // The holder moves 10/64 = 0.15625 units before each step, so it gains 2.5 units between
        // checks; that is the slack allowed below.
        holder.setPosition(holder.position() + Vec3(0.0f, 0.0f, 10.0f * kFrame));
        e.step(kFrame);
        most = std::max(most, ground->currentRooms.size());
    }
    const float z = holder.position().z;
    const auto& rooms = ground->currentRooms;
    ASSERT_FALSE(rooms.empty());
    expectEndToEnd(startOf(*rooms.front()));
    // Kept: nothing ending more than a check's travel (2.5) before the remove limit, and the
    // look-ahead covered up to a check's travel.
    EXPECT_GE(endOf(*rooms.front()), z - 10.0f - 2.5f);
    EXPECT_GE(endOf(*rooms.back()), z + 10.0f - 2.5f);
    EXPECT_LE(most, 9u) << "about 25 units of pieces at least 3 long";
    EXPECT_LE(e.objectCount(), objectsAtStart + 2 * most) << "pieces left behind are removed";
}

struct BehindCase {
    float holderZ;
    std::vector<float> laidCentres;  // 4 long
};

void PrintTo(const BehindCase& c, std::ostream* os) {
    *os << "holder at " << c.holderZ << " with " << c.laidCentres.size() << " pieces laid";
}

class GroundBehindOrigin : public GroundStrip, public ::testing::WithParamInterface<BehindCase> {};

// With the holder at -100 the limits are -110 and -90. The laid pieces run from -105 to -97, so
// they stay, yet the new piece begins at 0, not at -97. Since 0 is past -90, no later check adds
// another.
TEST_P(GroundBehindOrigin, NeverLaysAtNegativeZ) {
    const BehindCase c = GetParam();
    build(5.0f, c.holderZ, {room("Piece", 4.0f)}, c.laidCentres);
    for (int i = 0; i < 64; ++i)
        e.step(kFrame);
    const auto& rooms = ground->currentRooms;
    ASSERT_EQ(rooms.size(), c.laidCentres.size() + 1) << "one piece, then it begins past the limit";
    EXPECT_EQ(startOf(*rooms.back()), 0.0f);
    EXPECT_EQ(rooms.back()->name(), "Piece");
}

INSTANTIATE_TEST_SUITE_P(Cases, GroundBehindOrigin,
                         ::testing::Values(BehindCase{-100.0f, {}},
                                           BehindCase{-100.0f, {-103.0f, -99.0f}}));

struct BrokenCase {
    const char* what;
    engine::TemplateRef broken;
    const char* message;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.what;
}

class GroundBrokenTemplate : public GroundStrip,
                             public ::testing::WithParamInterface<BrokenCase> {};

// The bad template is the only one, so the check that picks it reports it and takes it out, and
// later checks find the list empty. Four checks run in 64 frames, so a count of 1 shows that
// neither message repeats. A good template added afterwards must be used, which proves that the
// routine is still running.
TEST_P(GroundBrokenTemplate, IsReportedOnceAndLeftOutAndTheStripCarriesOn) {
    const BrokenCase c = GetParam();
    build(5.0f, 0.0f, {c.broken});
    const std::size_t objectsAtStart = e.objectCount();
    for (int i = 0; i < 64; ++i)
        e.step(kFrame);
    EXPECT_TRUE(ground->currentRooms.empty()) << c.what;
    EXPECT_TRUE(ground->availableRooms.empty()) << c.what;
    EXPECT_EQ(logged(c.message), 1u) << c.what;
    EXPECT_EQ(logged("availableRooms is empty"), 1u) << "said once, not every check";
    EXPECT_EQ(e.objectCount(), objectsAtStart) << "no half-made piece is left behind";

    ground->availableRooms.push_back(room("Piece", 4.0f));
    for (int i = 0; i < 64; ++i)
        e.step(kFrame);
    EXPECT_FALSE(ground->currentRooms.empty());
    expectEndToEnd(0.0f);
}

// The first template names its child "Floor", so the lookup must tell upper from lower case. A
// floor of zero length gets the same message as a missing one; laying such pieces would never move
// the strip's end forward.
INSTANTIATE_TEST_SUITE_P(Templates, GroundBrokenTemplate,
                         ::testing::Values(BrokenCase{"no floor child", room("Bare", 4.0f, "Floor"),
                                                      "\"Bare\" has no child \"floor\""},
                                           BrokenCase{"a floor of no length", room("Flat", 0.0f),
                                                      "\"Flat\" has no child \"floor\""},
                                           BrokenCase{"an empty entry", nullptr,
                                                      "an empty entry in availableRooms"}));

TEST_F(GroundStrip, WithoutAMainCameraItSaysSoAndLooksAsFarAsTheDefaultCamera) {
    build(0.0f, 0.0f, {room("Piece", 4.0f)});
    e.step(kFrame);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Error, "[GroudController] no main camera"));
    EXPECT_EQ(ground->screenWidthInPoints, 10.0f);  // 2 x 5 x aspect 1
    EXPECT_EQ(ground->currentRooms.size(), 1u);
}

TEST_F(GroundStrip, ALaidPieceWithoutAFloorIsLetGoButNotRemoved) {
    build(5.0f, 0.0f, {room("Piece", 4.0f)});
    engine::GameObject& stray = e.instantiate(*room("Stray", 4.0f, "Floor"),
                                              Vec3(0.0f, 0.0f, 50.0f), engine::Quat(1, 0, 0, 0));
    // The stray sits at 50, past the add limit of 10, and its child is named "Floor", so it has no
    // length to measure. It must leave the list without being destroyed, and the strip then starts
    // from 0 as if it had not been there.
    ground->currentRooms.emplace_back(stray);
    for (int i = 0; i < 64; ++i)
        e.step(kFrame);
    EXPECT_EQ(logged("\"Stray\" has no child \"floor\""), 1u);
    EXPECT_TRUE(engine::ObjectRef(stray)) << "it stays in the scene";
    for (const engine::ObjectRef& piece : ground->currentRooms)
        EXPECT_NE(piece.get(), &stray);
    expectEndToEnd(0.0f);
}

}  // namespace
