// The keyboard as a hand on the same screen: which key does what, the order Tab walks (only what
// a finger could reach), Space on the focused or the main button, Esc on the topmost way back,
// and the arrow keys dragging the one pointer sideways without ever landing on a button.

#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <string>

#include "desktop/KeyboardControl.h"
#include "helpers/QuietEngine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TouchRouter.h"
#include "platform/engine/Ui.h"

namespace desktoptest {
namespace {

using desktop::KeyAction;
using desktop::KeyboardControl;
using engine::Vec2;

// Shift changes the action of Tab alone in this table: Left with Shift still steers. Keys without
// a job here, such as x and F11, must give None.
TEST(KeyActionTest, EachKeyDoesWhatADesktopPlayerExpects) {
    struct Case {
        int key;
        bool shift;
        KeyAction want;
    };
    const Case cases[] = {
        {SDLK_LEFT, false, KeyAction::SteerLeft},   {SDLK_a, false, KeyAction::SteerLeft},
        {SDLK_RIGHT, false, KeyAction::SteerRight}, {SDLK_d, false, KeyAction::SteerRight},
        {SDLK_SPACE, false, KeyAction::Press},      {SDLK_RETURN, false, KeyAction::Press},
        {SDLK_KP_ENTER, false, KeyAction::Press},   {SDLK_ESCAPE, false, KeyAction::Back},
        {SDLK_AC_BACK, false, KeyAction::Back},     {SDLK_TAB, false, KeyAction::FocusNext},
        {SDLK_TAB, true, KeyAction::FocusPrevious}, {SDLK_LEFT, true, KeyAction::SteerLeft},
        {SDLK_x, false, KeyAction::None},           {SDLK_F11, false, KeyAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop::keyAction(c.key, c.shift), c.want)
            << SDL_GetKeyName(c.key) << (c.shift ? " with Shift" : "");
}

// Each test gets a fresh fixture with its own engine and key state. Tests feed KeyActions straight
// to keys, so no SDL event or window is involved.
class KeyboardControlTest : public ::testing::Test {
  protected:
    KeyboardControlTest() : e(testhelp::quietOptions()) {}
    // A button centred at game (x, y) on the 540x960 screen.
    engine::GameObject& button(const std::string& name, float x, float y, Vec2 size = {120, 60}) {
        engine::GameObject& b = e.createObject(name);
        auto& r = b.addComponent<engine::UiRect>();
        // Positions are offsets from the screen's centre at (270, 480), so a button asked for at
        // (270, 800) is anchored at (0, 320).
        r.anchoredPosition = Vec2(x - 270.0f, y - 480.0f);
        r.size = size;
        // The name is captured by copy because the callback outlives this call and its reference
        // parameter.
        b.addComponent<engine::Button>().clicked.bind([this, name] { ++clicks[name]; });
        return b;
    }
    // A picture over (x, y): what a finger meets there instead.
    void picture(float x, float y) {
        engine::GameObject& p = e.createObject("Panel");
        auto& r = p.addComponent<engine::UiRect>();
        r.anchoredPosition = Vec2(x - 270.0f, y - 480.0f);
        r.size = Vec2(200.0f, 200.0f);
        // An Image without a Button takes the finger but has no click to count. Create it after
        // the buttons it should cover.
        p.addComponent<engine::Image>();
    }
    // Gives an empty string when there is no target, so a missing target fails a comparison and
    // doesn't crash.
    std::string targetName() {
        const engine::Button* b = keys.target(e);
        return b ? b->gameObject().name() : "";
    }
    void frame() { e.step(1.0f / 60.0f); }

    engine::Engine e;
    KeyboardControl keys;
    // Counts are kept by name, so names must be unique within a test. Reading a button that was
    // never clicked gives 0.
    std::map<std::string, int> clicks;
};

TEST_F(KeyboardControlTest, TabWalksOnlyTheControlsAFingerCouldReachAndWrapsAround) {
    button("Top", 270, 800);
    button("Hidden", 270, 600);  // under the picture below
    button("Middle", 270, 400);
    // At 120 wide it spans x 640 to 760, wholly past the 540 edge.
    button("Gone", 700, 400);  // beyond the screen's right edge
    button("Bottom", 270, 200);
    // Spans y 500 to 700, which hides all of Hidden (570 to 630) but stops short of Middle (370 to
    // 430).
    picture(270, 600);
    // keys has not seen the engine yet; this call is what fills the order read below.
    keys.target(e);
    std::string names;
    for (const engine::Button* b : keys.order())
        names += b->gameObject().name() + " ";
    EXPECT_EQ(names, "Top Middle Bottom ");

    // No main button here: Space would press the topmost control until Tab moves the focus.
    EXPECT_EQ(targetName(), "Bottom");
    // Bottom is last in the order, so the first Tab wraps to Top, and so does the fourth.
    const char* forward[] = {"Top", "Middle", "Bottom", "Top"};
    for (const char* want : forward) {
        keys.keyDown(KeyAction::FocusNext, e);
        EXPECT_EQ(targetName(), want);
    }
    keys.keyDown(KeyAction::FocusPrevious, e);
    EXPECT_EQ(targetName(), "Bottom");
    keys.keyDown(KeyAction::FocusPrevious, e);
    EXPECT_EQ(targetName(), "Middle");

    keys.keyDown(KeyAction::Press, e);
    EXPECT_EQ(clicks["Middle"], 1);
    EXPECT_EQ(clicks["Hidden"] + clicks["Gone"] + clicks["Top"] + clicks["Bottom"], 0);
}

TEST_F(KeyboardControlTest, SpacePressesTheMainButtonUntilTabChoosesAnotherAndAfterItGoes) {
    button("ShopButton", 100, 800);
    engine::GameObject& play = button("PlaySongButton", 270, 500);
    button("ExitButton", 400, 100);
    EXPECT_EQ(targetName(), "PlaySongButton") << "PLAY is the menu's main button";
    keys.keyDown(KeyAction::Press, e);
    EXPECT_EQ(clicks["PlaySongButton"], 1);

    keys.keyDown(KeyAction::FocusNext, e);
    EXPECT_EQ(targetName(), "ExitButton") << "Tab goes on from the main button";
    keys.keyDown(KeyAction::FocusNext, e);
    EXPECT_EQ(targetName(), "ShopButton");

    // The focused control is no longer reachable (its panel closed): back to the main button.
    keys.keyDown(KeyAction::FocusPrevious, e);
    // From ShopButton the first step back wraps to ExitButton, and this second one reaches
    // PlaySongButton.
    keys.keyDown(KeyAction::FocusPrevious, e);
    ASSERT_EQ(targetName(), "PlaySongButton");
    keys.keyDown(KeyAction::FocusNext, e);
    ASSERT_EQ(targetName(), "ExitButton");
    // No frame runs before the check, so the target must be worked out afresh on each call, not
    // remembered from the last Tab.
    engine::findButton(e, "ExitButton")->interactable = false;
    EXPECT_EQ(targetName(), "PlaySongButton");
    play.setActive(false);
    frame();
    // PlaySongButton is inactive and ExitButton not interactable, which leaves only this one.
    EXPECT_EQ(targetName(), "ShopButton");
}

TEST_F(KeyboardControlTest, EscTapsTheTopmostWayBackAndOnlyAReachableOne) {
    button("PlaySongButton", 270, 500);
    EXPECT_FALSE(keys.back(e)) << "nothing to close: Esc is left to pause";
    button("ShopBackButton", 100, 800);
    button("ModeCardClose0", 270, 300);
    EXPECT_TRUE(keys.back(e));
    EXPECT_EQ(clicks["ModeCardClose0"], 1);
    EXPECT_EQ(clicks["ShopBackButton"], 0);
    // The 200 by 200 picture covers the whole 120 by 60 close button and misses ShopBackButton at
    // (100, 800), so the next Esc falls through to that one.
    picture(270, 300);  // the card's close now lies under a picture
    EXPECT_TRUE(keys.back(e));
    EXPECT_EQ(clicks["ModeCardClose0"], 1);
    EXPECT_EQ(clicks["ShopBackButton"], 1);
    EXPECT_EQ(clicks["PlaySongButton"], 0);
}

TEST_F(KeyboardControlTest, ArrowKeysDragThePointerSidewaysAtTheirSpeedAndLiftIt) {
    keys.keyDown(KeyAction::SteerRight, e);
    ASSERT_TRUE(keys.steering());
    frame();
    // The press shows in the input only once a frame has stepped.
    ASSERT_TRUE(e.input().wentDown());
    const Vec2 start(270.0f, 960.0f * KeyboardControl::kSteerHeight);
    EXPECT_EQ(e.input().position(), start);
    // The drag moves by the time passed here, not by the length of the engine's own step.
    keys.beforeFrame(e, 0.25f);
    frame();
    EXPECT_FLOAT_EQ(e.input().position().x, 270.0f + 0.25f * KeyboardControl::kSteerSpeed);
    // Both held: they cancel. Left alone: back the other way, never beyond the screen's edge.
    keys.keyDown(KeyAction::SteerLeft, e);
    keys.beforeFrame(e, 0.25f);
    frame();
    EXPECT_FLOAT_EQ(e.input().position().x, 270.0f + 0.25f * KeyboardControl::kSteerSpeed);
    keys.keyUp(KeyAction::SteerRight, e);
    EXPECT_TRUE(keys.steering()) << "one key still holds the drag";
    // Five seconds is far more than the way left needs: unclamped, x would be 270 - 4.75 *
    // kSteerSpeed, below 0 for any speed over about 57.
    keys.beforeFrame(e, 5.0f);
    frame();
    EXPECT_FLOAT_EQ(e.input().position().x, 0.0f);
    // Reaching the edge stops the movement but does not lift the pointer; only releasing the last
    // key does.
    EXPECT_TRUE(e.input().isHeld());
    keys.keyUp(KeyAction::SteerLeft, e);
    frame();
    EXPECT_FALSE(keys.steering());
    EXPECT_TRUE(e.input().wentUp());
}

TEST_F(KeyboardControlTest, ADragBeginsOnTheTouchSurfaceButNeverOnAButton) {
    const float y = 960.0f * KeyboardControl::kSteerHeight;
    // Centred exactly where a steering drag would put the pointer down.
    engine::GameObject& buy = button("BuyButton", 270, y);
    keys.keyDown(KeyAction::SteerLeft, e);
    // Down and up at one spot would make a full tap, so the drag must be refused at key down,
    // before any pointer press is sent.
    keys.keyUp(KeyAction::SteerLeft, e);
    frame();
    EXPECT_FALSE(e.input().wentDown()) << "the key would have tapped the button under the drag";
    EXPECT_EQ(clicks["BuyButton"], 0);
    buy.setActive(false);
    engine::GameObject& surface = e.createObject("PlayTouchPanel");
    surface.addComponent<engine::UiRect>().stretch();
    // This is a Button too, yet a drag may start on it, so having a Button component cannot alone
    // be the reason to refuse.
    surface.addComponent<engine::Button>();
    frame();
    keys.keyDown(KeyAction::SteerLeft, e);
    frame();
    EXPECT_TRUE(e.input().wentDown());
    EXPECT_EQ(e.input().pressedControl(), surface.id()) << "the first touch that starts a run";
    // BuyButton is inactive by now, so the surface is the only control that could have been
    // listed.
    EXPECT_TRUE(keys.order().empty()) << "a touch surface takes no focus";
    EXPECT_EQ(targetName(), "PlayTouchPanel") << "but Space taps it as the main button";
}

}  // namespace
}  // namespace desktoptest
