// One finger through the touch router: each press goes to exactly one thing (a cover of the
// services, one control, or nothing of the interface), the game's pointer learns which control
// took it, and a release clicks only the control the press went to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/QuietEngine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TouchRouter.h"
#include "platform/engine/Ui.h"

namespace enginetest {
namespace {

using engine::Vec2;

// Covers placed by the test, as the services would report them.
class FixedCovers : public engine::ScreenCovers {
  public:
    void collect(Vec2, std::vector<engine::ScreenCover>& out) const override { out = covers; }
    std::vector<engine::ScreenCover> covers;
};

class TouchRouterTest : public ::testing::Test {
  protected:
    TouchRouterTest() : e(testhelp::quietOptions()) {
        // A full-screen touch surface beneath a canvas holding a play button (the run's layout
        // after a revive), and a card over both with its OK button.
        surface = &control("Surface", nullptr, Vec2(0), Vec2(0));
        surface->getComponent<engine::UiRect>()->stretch();
        surface->getComponent<engine::UiRect>()->sortOrder = -2;
        engine::GameObject& canvas = e.createObject("Canvas");
        auto& canvasRect = canvas.addComponent<engine::UiRect>();
        canvasRect.stretch();
        canvasRect.sortOrder = -1;
        control("Play", &canvas, Vec2(0, -300), Vec2(200, 100));  // (170,130)-(370,230)
        card = &e.createObject("Card");
        auto& cardRect = card->addComponent<engine::UiRect>();
        cardRect.anchoredPosition = Vec2(0, 200);  // (120,580)-(420,780)
        cardRect.size = Vec2(300, 200);
        cardRect.sortOrder = 1;
        card->addComponent<engine::Image>();
        control("Ok", card, Vec2(0, -60), Vec2(120, 60));  // centre (270,620)
        e.touch().setCovers(&covers);
    }
    engine::GameObject& control(const char* name, engine::GameObject* parent, Vec2 at, Vec2 size) {
        engine::GameObject& o = e.createObject(name, parent ? &parent->transform() : nullptr);
        auto& r = o.addComponent<engine::UiRect>();
        r.anchoredPosition = at;
        r.size = size;
        o.addComponent<engine::Button>().clicked.addListener(
            [this, name] { clicks.push_back(name); });
        return o;
    }
    std::string pressedName() {
        const engine::ObjectId id = e.input().pressedControl();
        const engine::GameObject* o = e.findById(id);
        return o ? o->name() : "";
    }
    void tap(Vec2 at) {
        e.touch().press(at);
        e.touch().release(at);
    }

    engine::Engine e;
    FixedCovers covers;
    engine::GameObject* surface = nullptr;
    engine::GameObject* card = nullptr;
    std::vector<std::string> clicks;
};

struct PressCase {
    const char* name;
    Vec2 at;
    const char* takenBy;  // "" when no control takes it
};

class PressLandsOn : public TouchRouterTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressLandsOn, ExactlyOneControlOrNothing) {
    const PressCase& c = GetParam();
    e.touch().press(c.at);
    e.step(1.0f / 60.0f);
    EXPECT_TRUE(e.input().wentDown());
    EXPECT_EQ(pressedName(), c.takenBy) << "what the game's pointer says took the press";
    e.touch().release(c.at);
    const std::vector<std::string> clicked =
        *c.takenBy ? std::vector<std::string>{c.takenBy} : std::vector<std::string>{};
    EXPECT_EQ(clicks, clicked) << "the release over the same control clicks it, once";
}

INSTANTIATE_TEST_SUITE_P(
    Layers, PressLandsOn,
    ::testing::Values(PressCase{"APlayButtonOverTheSurface", Vec2(270, 180), "Play"},
                      PressCase{"TheSurfaceElsewhere", Vec2(40, 900), "Surface"},
                      PressCase{"TheCardsButton", Vec2(270, 620), "Ok"},
                      // The card's picture catches it: nothing beneath it, the surface
                      // neither, takes the press.
                      PressCase{"TheCardsPicture", Vec2(150, 750), ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TouchRouterTest, ACoverTakesTheWholeTouchAndTheGameNeverSeesIt) {
    covers.covers = {engine::ScreenCover{"banner", engine::Rect{Vec2(110, 130), Vec2(320, 50)}}};
    const engine::TouchRouter::Target t = e.touch().press(Vec2(270, 150));  // on Play, under it
    EXPECT_EQ(t.cover, "banner");
    EXPECT_FALSE(t.fullScreen);
    e.step(1.0f / 60.0f);
    EXPECT_FALSE(e.input().wentDown());
    e.touch().release(Vec2(270, 150));
    e.step(1.0f / 60.0f);
    EXPECT_FALSE(e.input().wentUp());
    EXPECT_TRUE(clicks.empty());
    // Beside the banner the play button is there as before.
    tap(Vec2(270, 210));
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
}

TEST_F(TouchRouterTest, AReleaseClicksOnlyThePressedControlStillUnderTheFinger) {
    e.touch().press(Vec2(270, 180));
    ASSERT_NE(e.touch().pressedControl(), nullptr);
    EXPECT_EQ(e.touch().pressedControl()->gameObject().name(), "Play");
    EXPECT_FALSE(e.touch().release(Vec2(270, 620))) << "let go over another control";
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(e.touch().pressedControl(), nullptr);
    // The card goes between press and release: the release over the surface clicks nothing.
    e.touch().press(Vec2(270, 620));
    card->setActive(false);
    EXPECT_FALSE(e.touch().release(Vec2(270, 620)));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(TouchRouterTest, AControlCoveredAtItsCentreIsNotReached) {
    e.touch().refresh();
    const engine::UiItem* play = e.touch().tree().itemOf(*e.find("Play"));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(e.touch().reach(*play).kind, engine::TouchRouter::Reach::Kind::Reached);
    // The surface lifted over the canvas: it takes the play button's presses.
    surface->getComponent<engine::UiRect>()->sortOrder = 0;
    e.touch().refresh();
    play = e.touch().tree().itemOf(*e.find("Play"));
    const engine::TouchRouter::Reach r = e.touch().reach(*play);
    EXPECT_EQ(r.kind, engine::TouchRouter::Reach::Kind::Covered);
    EXPECT_EQ(r.coveredBy, "Surface");
    EXPECT_FLOAT_EQ(r.centre.x, 270.0f);
    EXPECT_FLOAT_EQ(r.centre.y, 180.0f);
    // Moved below the screen's edge, it is out of reach.
    e.find("Play")->getComponent<engine::UiRect>()->anchoredPosition = Vec2(0, -600);
    e.touch().refresh();
    play = e.touch().tree().itemOf(*e.find("Play"));
    EXPECT_EQ(e.touch().reach(*play).kind, engine::TouchRouter::Reach::Kind::OffScreen);
}

}  // namespace
}  // namespace enginetest
