// UI widgets as data: rectangles in their parents, image fill, buttons, scroll bars, grids, and
// clicking a button by its object's name.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Recorder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"

namespace enginetest {
namespace {

using engine::Button;
using engine::ClickResult;
using engine::Engine;
using engine::GameObject;
using engine::Rect;
using engine::UiRect;
using engine::Vec2;

// Sets up UI components directly through their fields and setters, then checks the rectangles,
// values, click results and listener calls that come back. Tests that need an engine build their
// own, so objects and listeners do not carry over; the two scene structs pair a fresh engine with
// one widget and a listener that records what it hears. Y grows upwards, so a rectangle's min is
// its lower-left corner and offsets down from a top edge are negative. Order matters in the
// removal tests: destroy() takes effect at the next step(), while setActive() and loadNow() act at
// once.
void expectRect(const Rect& r, Vec2 min, Vec2 size) {
    EXPECT_FLOAT_EQ(r.min.x, min.x);
    EXPECT_FLOAT_EQ(r.min.y, min.y);
    EXPECT_FLOAT_EQ(r.size.x, size.x);
    EXPECT_FLOAT_EQ(r.size.y, size.y);
}

// ------------------------------------------------------------------------------ rectangles

struct PlaceCase {
    // Shown through SCOPED_TRACE when a case fails, since the generated test name carries only an
    // index.
    const char* what;
    // Anchors and pivot are fractions, of the parent and of the rectangle itself; position and
    // size are in pixels. Size is added to the span between the anchors, so it is the whole size
    // when they coincide and a margin when they differ.
    Vec2 anchorMin, anchorMax, pivot, position, size;
    // For "centred", the anchor point is 100 + 0.5 * 400 = 300 across and 50 + 0.5 * 200 = 150 up.
    // Taking off half of 100 x 40 for the pivot gives min (250, 130).
    Vec2 expectMin, expectSize;
};

// Holds no state: the test body builds a new engine for each case.
class Placement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, InAParentRectangle) {
    const PlaceCase& c = GetParam();
    // The engine is here only because a UiRect lives on an object. placeIn() gets the parent
    // rectangle as an argument, so the screen size plays no part in the result.
    Engine e(quietOptions());
    UiRect& r = e.createObject("r").addComponent<UiRect>();
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.anchoredPosition = c.position;
    r.size = c.size;
    // A parent that does not start at the origin, so offsets from it are checked too.
    const Rect parent{Vec2(100.0f, 50.0f), Vec2(400.0f, 200.0f)};
    // expectRect() reports failures at its own lines, so the trace is what tells which case went
    // wrong.
    SCOPED_TRACE(c.what);
    expectRect(r.placeIn(parent), c.expectMin, c.expectSize);
}

// With anchors apart, the size is relative: the 10-pixel margin case spans 400 x 200, and adding
// (-20, -20) leaves 380 x 180, centred at (300, 150), so min is (110, 60). With both anchors at
// the top-left, the point is (100, 250); moving by (8, -8) and dropping the full height of 30 for
// a pivot at the top gives (108, 212). Tests are named by index because the descriptions hold
// spaces and commas, which test names may not.
INSTANTIATE_TEST_SUITE_P(Cases, Placement,
                         ::testing::Values(PlaceCase{"centred",
                                                     {0.5f, 0.5f},
                                                     {0.5f, 0.5f},
                                                     {0.5f, 0.5f},
                                                     {0, 0},
                                                     {100, 40},
                                                     {250, 130},
                                                     {100, 40}},
                                           PlaceCase{"centred, moved",
                                                     {0.5f, 0.5f},
                                                     {0.5f, 0.5f},
                                                     {0.5f, 0.5f},
                                                     {10, -20},
                                                     {100, 40},
                                                     {260, 110},
                                                     {100, 40}},
                                           PlaceCase{"top-left corner, pivot top-left",
                                                     {0, 1},
                                                     {0, 1},
                                                     {0, 1},
                                                     {8, -8},
                                                     {60, 30},
                                                     {108, 212},
                                                     {60, 30}},
                                           PlaceCase{"bottom-right, pivot bottom-right",
                                                     {1, 0},
                                                     {1, 0},
                                                     {1, 0},
                                                     {0, 0},
                                                     {60, 30},
                                                     {440, 50},
                                                     {60, 30}},
                                           PlaceCase{"stretched with a 10-pixel margin",
                                                     {0, 0},
                                                     {1, 1},
                                                     {0.5f, 0.5f},
                                                     {0, 0},
                                                     {-20, -20},
                                                     {110, 60},
                                                     {380, 180}},
                                           PlaceCase{"stretched across, fixed height at the bottom",
                                                     {0, 0},
                                                     {1, 0},
                                                     {0.5f, 0},
                                                     {0, 5},
                                                     {0, 40},
                                                     {100, 55},
                                                     {400, 40}},
                                           PlaceCase{"anchored at fractions",
                                                     {0.25f, 0.5f},
                                                     {0.75f, 0.5f},
                                                     {0, 0},
                                                     {0, 0},
                                                     {0, 10},
                                                     {200, 150},
                                                     {200, 10}}),
                         [](const auto& p) { return "case" + std::to_string(p.index); });

TEST(UiRect, OnScreenThroughItsParentsSkippingObjectsWithoutARectangle) {
    Engine e(quietOptions());  // 540 x 960
    GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<UiRect>().stretch();
    UiRect& panel = e.createObject("Panel", &canvas.transform()).addComponent<UiRect>();
    // Anchors and pivot all sit at the top-left, so the panel's top-left corner is at (0, 960) +
    // (20, -20) = (20, 940) and its min lies 100 lower, at 840.
    panel.anchorMin = panel.anchorMax = panel.pivot = Vec2(0.0f, 1.0f);
    panel.anchoredPosition = Vec2(20.0f, -20.0f);
    panel.size = Vec2(200.0f, 100.0f);
    GameObject& group = e.createObject("Group", &panel.transform());  // no rectangle of its own
    UiRect& button = e.createObject("Button", &group.transform()).addComponent<UiRect>();
    // Anchors and pivot keep their defaults, which centre the button. The group in between is
    // passed over, so the parent is the panel, whose centre is (120, 890); half of 50 x 20 off
    // that gives (95, 880).
    button.size = Vec2(50.0f, 20.0f);

    expectRect(canvas.getComponent<UiRect>()->screenRect(), {0, 0}, {540, 960});
    expectRect(panel.screenRect(), {20, 840}, {200, 100});
    expectRect(button.screenRect(), {95, 880}, {50, 20});
    EXPECT_TRUE(button.screenRect().contains(Vec2(100.0f, 890.0f)));
    // One pixel left of the button's edge at 95, at a height that is inside it, so only x can
    // decide.
    EXPECT_FALSE(button.screenRect().contains(Vec2(94.0f, 890.0f)));

    e.screen().width = 1080;  // the screen changes: stretched parents follow
    // The panel is fixed to the left edge by its anchors, so a wider screen leaves it in place
    // while the canvas grows. No call is made between the change and the query: the next
    // screenRect() already sees the new width.
    expectRect(panel.screenRect(), {20, 840}, {200, 100});
    expectRect(canvas.getComponent<UiRect>()->screenRect(), {0, 0}, {1080, 960});
}

// ------------------------------------------------------------------------------ image

TEST(Image, FillAmountIsClampedToZeroOne) {
    Engine e(quietOptions());
    auto& image = e.createObject("bar").addComponent<engine::Image>();
    EXPECT_EQ(image.fillAmount(), 1.0f) << "a new image is full";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Pairs of value set and value read back. NaN needs its own case because it fails every
    // ordinary comparison, so a plain clamp could let it through; it has to read as empty. 0.999
    // must not be rounded up to full.
    const std::vector<std::pair<float, float>> cases = {
        {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {-0.5f, 0.0f},   {1.7f, 1.0f},
        {inf, 1.0f},  {-inf, 0.0f}, {nan, 0.0f},  {0.999f, 0.999f}};
    for (auto [in, out] : cases) {
        image.setFillAmount(in);
        EXPECT_EQ(image.fillAmount(), out) << "set " << in;
    }
}

TEST(Image, FilledPartGrowsFromTheEdgeOfItsDirection) {
    Engine e(quietOptions());
    auto& image = e.createObject("bar").addComponent<engine::Image>();
    image.setFillAmount(0.25f);
    const Rect full{Vec2(10.0f, 20.0f), Vec2(200.0f, 40.0f)};
    image.fillDirection = engine::FillDirection::LeftToRight;
    expectRect(image.filledPart(full), {10, 20}, {50, 40});
    image.fillDirection = engine::FillDirection::RightToLeft;
    // The filled part keeps the far edge: 10 + 200 - 50 = 160, where 50 is a quarter of the width.
    expectRect(image.filledPart(full), {160, 20}, {50, 40});
    image.fillDirection = engine::FillDirection::BottomToTop;
    expectRect(image.filledPart(full), {10, 20}, {200, 10});
    image.fillDirection = engine::FillDirection::TopToBottom;
    // Filling from the top keeps the upper edge at 20 + 40 = 60, so a quarter of the height, 10,
    // starts at 50.
    expectRect(image.filledPart(full), {10, 50}, {200, 10});
    image.setFillAmount(0.0f);
    // The direction is still TopToBottom, so only the height shrinks to nothing.
    EXPECT_EQ(image.filledPart(full).size.y, 0.0f);
}

// ------------------------------------------------------------------------------ buttons

struct ButtonScene {
    // Must stay the first member: the references below are initialised from it in declaration
    // order, and it is destroyed after the rest.
    Engine e{quietOptions()};
    GameObject& menu = e.createObject("Menu");
    GameObject& play = e.createObject("Play", &menu.transform());
    Button& button = play.addComponent<Button>();
    int clicks = 0;

    ButtonScene() {
        // The listener holds a pointer to this scene, so a scene has to stay where it was built; a
        // copy's button would go on counting in the original.
        button.clicked.addListener([this] { ++clicks; });
    }
};

TEST(Button, ClicksOnlyWhenInteractableAndActiveInTheHierarchy) {
    struct Case {
        const char* what;
        bool interactable, selfActive, parentActive, fires;
    };
    for (const Case& c : {Case{"usable", true, true, true, true},
                          Case{"not interactable", false, true, true, false},
                          Case{"own object inactive", true, false, true, false},
                          Case{"parent inactive", true, true, false, false},
                          Case{"neither", false, false, false, false}}) {
        // A new scene for each case keeps the click count starting at 0.
        ButtonScene s;
        s.button.interactable = c.interactable;
        s.play.setActive(c.selfActive);
        s.menu.setActive(c.parentActive);
        EXPECT_EQ(s.button.click(), c.fires) << c.what;
        // The return value alone could be right while the listener still ran, so the count is
        // checked as well.
        EXPECT_EQ(s.clicks, c.fires ? 1 : 0) << c.what;
    }
}

TEST(Button, BoundAndAddedListenersBothHearTheClick) {
    ButtonScene s;
    int bound = 0;
    // bind() adds to what addListener() registered and does not replace it: two clicks give two
    // calls on each side.
    s.button.clicked.bind([&] { ++bound; });
    EXPECT_TRUE(s.button.click());
    EXPECT_TRUE(s.button.click());
    EXPECT_EQ(bound, 2);
    EXPECT_EQ(s.clicks, 2);
}

TEST(ClickByName, FindsTheFirstActiveObjectWithThatNameThatHasAButton) {
    ButtonScene s;
    EXPECT_EQ(engine::clickButton(s.e, "Play"), ClickResult::Clicked);
    EXPECT_EQ(s.clicks, 1);

    EXPECT_EQ(engine::clickButton(s.e, "Nothing"), ClickResult::NoSuchButton);
    // An object that exists without a button gives the same result as a name that nothing has.
    EXPECT_EQ(engine::clickButton(s.e, "Menu"), ClickResult::NoSuchButton) << "no button there";
    EXPECT_EQ(s.clicks, 1);

    s.button.interactable = false;
    // The button is found but refuses, which is a different result from not finding one.
    EXPECT_EQ(engine::clickButton(s.e, "Play"), ClickResult::NotInteractable);
    EXPECT_EQ(s.clicks, 1);
    // Put back so that the next failure can come only from the inactive parent.
    s.button.interactable = true;

    // Only the parent is switched off; the button's own object stays active itself, so the lookup
    // has to judge by the whole hierarchy.
    s.menu.setActive(false);
    EXPECT_EQ(engine::clickButton(s.e, "Play"), ClickResult::NoSuchButton)
        << "an inactive button is not found";
    EXPECT_EQ(s.clicks, 1);
}

TEST(ClickByName, PassesOverSameNamedObjectsWithoutAButtonOrInactive) {
    Engine e(quietOptions());
    e.createObject("Ok");  // first, but no button
    GameObject& hidden = e.createObject("Ok");
    int hiddenClicks = 0;
    hidden.addComponent<Button>().clicked.addListener([&] { ++hiddenClicks; });
    // The second object fails only by being inactive, the first only by lacking a button, so each
    // reason for passing over is needed to reach the third.
    hidden.setActive(false);
    GameObject& shown = e.createObject("Ok");
    int shownClicks = 0;
    shown.addComponent<Button>().clicked.addListener([&] { ++shownClicks; });

    EXPECT_EQ(engine::clickButton(e, "Ok"), ClickResult::Clicked);
    EXPECT_EQ(shownClicks, 1);
    EXPECT_EQ(hiddenClicks, 0);

    // Another engine's button of the same name is never clicked from this one.
    Engine other(quietOptions());
    int otherClicks = 0;
    other.createObject("Ok").addComponent<Button>().clicked.addListener([&] { ++otherClicks; });
    EXPECT_EQ(engine::clickButton(e, "Ok"), ClickResult::Clicked);
    EXPECT_EQ(otherClicks, 0);
    // The second click lands on the same button as the first, which shows the other engine did not
    // disturb the lookup.
    EXPECT_EQ(shownClicks, 2);
}

TEST(ClickByName, ARemovedButtonIsGone) {
    Engine e(quietOptions());
    GameObject& o = e.createObject("Retry");
    int clicks = 0;
    o.addComponent<Button>().clicked.addListener([&] { ++clicks; });
    e.destroy(o);
    // destroy() only marks the object, so its button still answers and its listener still runs
    // until step() ends the frame.
    EXPECT_EQ(engine::clickButton(e, "Retry"), ClickResult::Clicked)
        << "removal takes effect at the end of the frame";
    e.step(0.016f);
    EXPECT_EQ(engine::clickButton(e, "Retry"), ClickResult::NoSuchButton);
    // Only the click between destroy() and step() was heard.
    EXPECT_EQ(clicks, 1);

    // A scene load removes buttons too.
    e.scenes().registerScene(0, "Menu",
                             [](Engine& en) { en.createObject("Retry").addComponent<Button>(); });
    // This scene creates nothing, so the button can vanish only because loading cleared the
    // objects of the scene before.
    e.scenes().registerScene(1, "Empty", [](Engine&) {});
    e.scenes().loadNow(0);
    EXPECT_EQ(engine::clickButton(e, "Retry"), ClickResult::Clicked);
    // No step() is needed here, unlike after destroy(): loadNow() has replaced the objects when it
    // returns.
    e.scenes().loadNow(1);
    EXPECT_EQ(engine::clickButton(e, "Retry"), ClickResult::NoSuchButton);
}

TEST(ClickByName, AClickMayRemoveOrDeactivateTheButtonItself) {
    Engine e(quietOptions());
    GameObject& o = e.createObject("Close");
    Button& b = o.addComponent<Button>();
    // The listener runs inside the button's own click, so the button must survive until the click
    // returns. That holds because destroy() is put off to the end of the frame, and the result is
    // still Clicked although the object is inactive by then.
    b.clicked.addListener([&] {
        o.setActive(false);
        e.destroy(o);
    });
    EXPECT_EQ(engine::clickButton(e, "Close"), ClickResult::Clicked);
    // Not found now because the object is inactive; after step() below, because it no longer
    // exists. The references o and b must not be used past that step.
    EXPECT_EQ(engine::clickButton(e, "Close"), ClickResult::NoSuchButton);
    e.step(0.016f);
    EXPECT_EQ(engine::clickButton(e, "Close"), ClickResult::NoSuchButton);
}

TEST(ClickByName, ResultsDescribeThemselves) {
    EXPECT_STREQ(engine::describe(ClickResult::Clicked), "clicked");
    // One side is made a std::string so that the texts are compared; two char pointers would
    // compare addresses.
    EXPECT_NE(std::string(engine::describe(ClickResult::NoSuchButton)),
              engine::describe(ClickResult::NotInteractable));
}

// ------------------------------------------------------------------------------ scroll bars

struct BarScene {
    Engine e{quietOptions()};
    engine::ScrollBar& bar = e.createObject("Scroll").addComponent<engine::ScrollBar>();
    // Values in the order the listener got them, so tests can check both what was reported and how
    // often.
    std::vector<float> heard;
    BarScene() {
        bar.valueChanged.addListener([this](float v) { heard.push_back(v); });
    }
};

TEST(ScrollBar, ValueIsClampedAndReportedOnlyWhenItChanges) {
    BarScene s;
    EXPECT_EQ(s.bar.value(), 0.0f);
    s.bar.setValue(0.4f);
    s.bar.setValue(0.4f);  // same: no report
    s.bar.setValue(1.5f);
    s.bar.setValue(2.0f);  // still 1 after clamping: no report
    s.bar.setValue(-3.0f);
    s.bar.setValue(std::numeric_limits<float>::quiet_NaN());  // 0 already: no report
    // Clamping comes before the comparison with the old value: 1.5 becomes 1 and is reported, 2.0
    // also becomes 1 and is not, and -3 becomes 0. NaN counts as 0, which the bar already holds.
    EXPECT_EQ(s.heard, (std::vector<float>{0.4f, 1.0f, 0.0f}));

    s.bar.setValueWithoutNotify(0.7f);
    EXPECT_EQ(s.bar.value(), 0.7f);
    // The value has moved from 0 to 0.7, yet the count of reports stays at three.
    EXPECT_EQ(s.heard.size(), 3u);
}

TEST(ScrollBar, StepsSnapTheValue) {
    struct Case {
        int steps;
        float in, out;
    };
    // With n steps the allowed values are i / (n - 1). For 5 they lie 0.25 apart: 0.6 * 4 = 2.4
    // rounds to 2, giving 0.5, and 0.9 * 4 = 3.6 rounds to 4, giving 1. Counts below 2 leave the
    // value free, as a single step would have no interval to divide by.
    for (const Case& c :
         {Case{0, 0.37f, 0.37f}, Case{1, 0.37f, 0.37f}, Case{2, 0.37f, 0.0f}, Case{2, 0.6f, 1.0f},
          Case{3, 0.3f, 0.5f}, Case{3, 0.2f, 0.0f}, Case{5, 0.6f, 0.5f}, Case{5, 0.9f, 1.0f},
          Case{5, 1.4f, 1.0f}, Case{-4, 0.37f, 0.37f}}) {
        BarScene s;
        s.bar.setNumberOfSteps(c.steps);
        s.bar.setValue(c.in);
        EXPECT_FLOAT_EQ(s.bar.value(), c.out) << c.steps << " steps, set " << c.in;
        // A negative count must not be readable back, whatever was set.
        EXPECT_GE(s.bar.numberOfSteps(), 0);
    }
}

TEST(ScrollBar, ChangingTheStepsSnapsTheCurrentValueAndReportsIt) {
    BarScene s;
    s.bar.setValue(0.3f);
    s.bar.setNumberOfSteps(3);
    EXPECT_FLOAT_EQ(s.bar.value(), 0.5f);
    // Fatal on failure, because back() on an empty vector is undefined.
    ASSERT_EQ(s.heard.size(), 2u);
    EXPECT_FLOAT_EQ(s.heard.back(), 0.5f);
    s.bar.setNumberOfSteps(5);  // 0.5 is a step of five too: nothing moves
    EXPECT_EQ(s.heard.size(), 2u);
}

TEST(ScrollBar, HandleSizeIsClamped) {
    BarScene s;
    // Clamped like the value, with NaN again becoming 0.
    for (auto [in, out] : std::vector<std::pair<float, float>>{
             {0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {std::nanf(""), 0.0f}}) {
        s.bar.setHandleSize(in);
        EXPECT_EQ(s.bar.handleSize(), out) << in;
    }
}

// ------------------------------------------------------------------------------ grid

TEST(GridLayout, PlacesActiveChildrenWithRectanglesRowByRow) {
    Engine e(quietOptions());
    GameObject& gridObj = e.createObject("Grid");
    gridObj.addComponent<UiRect>();
    auto& grid = gridObj.addComponent<engine::GridLayout>();
    grid.cellSize = Vec2(80.0f, 60.0f);
    grid.spacing = Vec2(10.0f, 5.0f);
    grid.columns = 3;

    std::vector<UiRect*> cells;
    for (int i = 0; i < 6; ++i)
        cells.push_back(&e.createObject("Cell", &gridObj.transform()).addComponent<UiRect>());
    // Has to come before arrange(), which looks at which children are active when it is called.
    cells[1]->gameObject().setActive(false);        // skipped: takes no cell
    e.createObject("Label", &gridObj.transform());  // no rectangle: skipped
    grid.arrange();

    // Pairs of index in cells and expected offset. Skipped children do not use up a place, so cell
    // 4 is the fourth one placed, index 3: column 3 % 3 = 0, row 3 / 3 = 1. Columns are 80 + 10 =
    // 90 apart and rows 60 + 5 = 65, giving (0, -65).
    const std::vector<std::pair<int, Vec2>> placed = {
        {0, {0, 0}}, {2, {90, 0}}, {3, {180, 0}}, {4, {0, -65}}, {5, {90, -65}}};
    for (auto [cell, at] : placed) {
        const UiRect& r = *cells[static_cast<std::size_t>(cell)];
        EXPECT_EQ(r.anchoredPosition, at) << "cell " << cell;
        EXPECT_EQ(r.size, grid.cellSize);
        // arrange() also overwrites anchors and pivot. The offsets are measured from the grid's
        // top-left corner, so they would mean something else with the centred defaults.
        EXPECT_EQ(r.anchorMin, Vec2(0.0f, 1.0f));
        EXPECT_EQ(r.anchorMax, Vec2(0.0f, 1.0f));
        EXPECT_EQ(r.pivot, Vec2(0.0f, 1.0f));
    }
    // On screen, the first cell hugs the grid's top-left corner.
    const Rect g = gridObj.getComponent<UiRect>()->screenRect();
    // min is the lower corner, so a cell touching the top edge starts one cell height, 60, below
    // it.
    expectRect(cells[0]->screenRect(), {g.min.x, g.max().y - 60.0f}, {80, 60});
}

TEST(GridLayout, FewerThanOneColumnCountsAsOne) {
    Engine e(quietOptions());
    auto& grid = e.createObject("Grid").addComponent<engine::GridLayout>();
    grid.cellSize = Vec2(10.0f, 10.0f);
    grid.columns = 0;
    // cellOffset() works from an index alone, so no children are needed. Zero columns would mean
    // dividing by zero; taken as one column, index 2 falls in row 2, 2 * 10 down with no spacing
    // set.
    EXPECT_EQ(grid.cellOffset(2), Vec2(0.0f, -20.0f));
    grid.columns = -3;
    EXPECT_EQ(grid.cellOffset(1), Vec2(0.0f, -10.0f));
}

}  // namespace
}  // namespace enginetest
