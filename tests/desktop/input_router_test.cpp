// The mouse and a finger as the game's pointer: every press, drag and release reaches the
// engine's pointer input at game-screen coordinates, a press and release over the same button
// clicks it, and only one pointer at a time counts (a second finger, or the mouse events SDL makes
// from touches, do not).

#include <gtest/gtest.h>

#include <SDL.h>

#include "desktop/InputRouter.h"
#include "desktop/ScreenMapping.h"
#include "helpers/QuietEngine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TouchRouter.h"
#include "platform/engine/Ui.h"

namespace desktoptest {
namespace {

using engine::Vec2;

SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event ev{};
    ev.type = type;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.which = which;
    ev.button.x = x;
    ev.button.y = y;
    return ev;
}

SDL_Event mouseMove(int x, int y) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.x = x;
    ev.motion.y = y;
    return ev;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    return ev;
}

class InputRouterTest : public ::testing::Test {
  protected:
    InputRouterTest() : e(testhelp::quietOptions()) {
        // A window twice the game's size: window points are halved into the game's screen.
        mapping = desktop::ScreenMapping{1080, 1920, 1080, 1920};
        engine::GameObject& b = e.createObject("Play");
        auto& r = b.addComponent<engine::UiRect>();
        r.anchoredPosition = Vec2(0.0f, -300.0f);  // centred at (270, 180) in the game
        r.size = Vec2(200.0f, 100.0f);
        b.addComponent<engine::Button>().clicked.bind([this] { ++clicks; });
    }
    void send(const SDL_Event& ev) { router.handle(ev, mapping, e, nullptr); }
    void frame() { e.step(1.0f / 60.0f); }

    engine::Engine e;
    desktop::ScreenMapping mapping;
    desktop::InputRouter router;
    int clicks = 0;
};

TEST_F(InputRouterTest, AMouseDragReachesThePointerInGameCoordinates) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 1800));
    frame();
    EXPECT_TRUE(e.input().wentDown());
    EXPECT_FLOAT_EQ(e.input().position().x, 50.0f);
    EXPECT_FLOAT_EQ(e.input().position().y, 960.0f - 900.0f);
    send(mouseMove(300, 1800));
    frame();
    EXPECT_TRUE(e.input().isHeld());
    EXPECT_FLOAT_EQ(e.input().position().x, 150.0f);
    send(mouseButton(SDL_MOUSEBUTTONUP, 300, 1800));
    frame();
    EXPECT_TRUE(e.input().wentUp());
    EXPECT_EQ(clicks, 0) << "the drag began and ended off the button";
}

TEST_F(InputRouterTest, ATapOnAButtonClicksItOnceOnRelease) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 540, 1560));  // game (270, 180)
    ASSERT_NE(e.touch().pressedControl(), nullptr);
    EXPECT_EQ(e.touch().pressedControl()->gameObject().name(), "Play");
    EXPECT_EQ(clicks, 0) << "a press alone does not click";
    send(mouseButton(SDL_MOUSEBUTTONUP, 560, 1570));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(e.touch().pressedControl(), nullptr);
}

TEST_F(InputRouterTest, SlidingOffTheButtonBeforeLettingGoDoesNotClick) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 540, 1560));
    send(mouseButton(SDL_MOUSEBUTTONUP, 540, 600));
    EXPECT_EQ(clicks, 0);
}

TEST_F(InputRouterTest, TheFirstFingerIsThePointerAndOthersAreIgnored) {
    send(finger(SDL_FINGERDOWN, 7, 0.5f, 0.8125f));  // game (270, 180): on the button
    send(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));     // a second finger
    send(finger(SDL_FINGERMOTION, 8, 0.9f, 0.9f));
    frame();
    EXPECT_TRUE(e.input().isHeld());
    EXPECT_FLOAT_EQ(e.input().position().x, 270.0f);
    send(finger(SDL_FINGERUP, 8, 0.9f, 0.9f));
    frame();
    EXPECT_TRUE(e.input().isHeld()) << "the second finger's lift is not the pointer's";
    send(finger(SDL_FINGERUP, 7, 0.5f, 0.8125f));
    frame();
    EXPECT_FALSE(e.input().isHeld());
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputRouterTest, MouseEventsMadeFromTouchesDoNotCountTwice) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 540, 1560, SDL_TOUCH_MOUSEID));
    send(mouseButton(SDL_MOUSEBUTTONUP, 540, 1560, SDL_TOUCH_MOUSEID));
    frame();
    EXPECT_FALSE(e.input().wentDown());
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace desktoptest
